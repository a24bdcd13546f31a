// Checks the shell's includes: they run one way between the rooms of src, and
// GTK, GLib and WebKit are included only in shell/gtk.
//   node src/check_rooms.mjs [DIR]   (DIR defaults to src)
// Prints every offending include and exits 1 when there is one.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { againstRooms } from '../tools/rooms.mjs';

// Which rooms each room may include (besides itself), from the bottom up. A
// file at the top of the tree (main.cpp) may include anything, and nothing
// in a room may include it.
export const ROOMS = {
  util: [],
  config: ['util'],
  inject: ['util'],
  assets: ['util'],
  permissions: ['assets', 'config', 'util'],
  shell: ['permissions', 'assets', 'inject', 'config', 'util'],
  'shell/gtk': ['shell', 'permissions', 'assets', 'inject', 'config', 'util'],
  state: ['shell', 'permissions', 'assets', 'inject', 'config', 'util'],
  downloads: ['state', 'shell', 'permissions', 'assets', 'inject', 'config', 'util'],
  windows: ['downloads', 'state', 'shell', 'permissions', 'assets', 'inject', 'config', 'util'],
  commands: ['windows', 'downloads', 'state', 'shell', 'permissions', 'assets', 'inject', 'config', 'util'],
  startup: ['commands', 'windows', 'downloads', 'state', 'shell', 'permissions', 'assets', 'inject', 'config', 'util'],
};
const TOP = '(top)';

// The system headers of GTK and what it stands on: the compiler sees their
// paths only when it builds shell/gtk, and a header of another room that
// names one would bring them into every room that includes it.
const TOOLKIT_HEADER = /^(gtk|gdk|gdk-pixbuf|glib|glib-object|gio|gobject|webkit2|jsc|libsoup|X11|cairo|pango)[/.]/;

function sourcesUnder(dir, root = dir, out = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) sourcesUnder(path, root, out);
    else if (/\.(cpp|h)$/.test(entry.name)) out.push(relative(root, path).split(sep).join('/'));
  }
  return out.sort();
}

// The room of a file path relative to src: its folder (shell/gtk is a room of its own).
export function roomOf(path) {
  const folder = path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '';
  return folder === '' ? TOP : folder;
}

// The includes of each file: [file, name, quoted], quoted for "..." includes.
export function includes(dir) {
  const found = [];
  for (const file of sourcesUnder(dir)) {
    const text = readFileSync(join(dir, file), 'utf8');
    for (const match of text.matchAll(/^\s*#\s*include\s*([<"])([^>"]+)[>"]/gm)) {
      found.push([file, match[2], match[1] === '"']);
    }
  }
  return found;
}

// Every include against the direction of the rooms, as a readable line.
export function problemsOf(found) {
  const problems = [];
  const edges = [];
  for (const [file, name, quoted] of found) {
    if (!quoted) {
      if (TOOLKIT_HEADER.test(name) && roomOf(file) !== 'shell/gtk') {
        problems.push(`${file} includes <${name}>: GTK, GLib and WebKit only in shell/gtk`);
      }
    } else if (!name.endsWith('.inc')) {
      // Generated constants (the capability, the identity) belong to the room that includes them.
      edges.push([file, name]);
    }
  }
  const words = { verb: 'includes', base: 'include', topFiles: 'the top-level files' };
  return [...new Set([...problems, ...againstRooms(edges, ROOMS, roomOf, TOP, words)])].sort();
}

export function checkRooms(dir) {
  return problemsOf(includes(dir));
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const here = dirname(fileURLToPath(import.meta.url));
  const dir = process.argv[2] ?? here;
  const problems = checkRooms(dir);
  for (const p of problems) console.error(p);
  if (problems.length) process.exit(1);
  console.log(`rooms of ${relative(process.cwd(), dir) || '.'}: includes run one way`);
}
