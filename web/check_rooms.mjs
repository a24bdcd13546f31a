// Checks the game's module graph: imports run one way between the rooms of
// web/game, no modules import each other in a circle, and no module passes on
// what another defines (a relay): each imports from where a thing is defined.
//   node web/check_rooms.mjs [DIR]   (DIR defaults to web/game)
// Prints every offending edge, circle and relay and exits 1 when there is one.
import { build } from 'esbuild';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { againstRooms } from '../tools/rooms.mjs';

// Which rooms each room may import (besides itself). A module at the top of
// the tree (main.js and the other wiring) may import anything, and nothing in
// a room may import it.
export const ROOMS = {
  core: [],
  world: ['core'],
  play: ['core', 'world'],
  picture: ['core', 'world', 'play'],
  units: ['core', 'world', 'play', 'picture'],
  sound: ['core', 'world', 'play'],
  progress: ['core', 'world', 'play', 'picture'],
  ui: ['core', 'world', 'play', 'picture', 'units', 'sound', 'progress'],
};
const TOP = '(top)';

function modulesUnder(dir, out = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) modulesUnder(path, out);
    else if (entry.name.endsWith('.js') || entry.name.endsWith('.mjs')) out.push(path);
  }
  return out;
}

// The room of a module path relative to the game folder.
export function roomOf(path) {
  const parts = path.split(/[\\/]/);
  return parts.length > 1 ? parts[0] : TOP;
}

// The import edges [from, to] between modules of dir, paths relative to dir.
export async function importEdges(dir) {
  // The bundler reads every import, multi-line ones and re-exports included.
  const result = await build({
    entryPoints: modulesUnder(dir),
    absWorkingDir: dir,
    bundle: true,
    write: false,
    metafile: true,
    format: 'esm',
    outdir: 'out',
    logLevel: 'silent',
    define: { __TEST_BUILD__: 'false' },
  });
  const edges = [];
  for (const [from, input] of Object.entries(result.metafile.inputs)) {
    for (const imported of input.imports) {
      if (imported.external || imported.path.startsWith('<')) continue;
      edges.push([from, imported.path].map((p) => relative(dir, join(dir, p)).split(sep).join('/')));
    }
  }
  return edges;
}

// Import circles as lists of modules, each starting and ending with the same
// one (Tarjan's strongly connected components, one circle shown per
// component).
export function circles(edges) {
  const next = new Map();
  for (const [a, b] of edges) {
    if (!next.has(a)) next.set(a, []);
    if (!next.has(b)) next.set(b, []);
    next.get(a).push(b);
  }
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const found = [];
  let counter = 0;
  function visit(v) {
    index.set(v, counter);
    low.set(v, counter++);
    stack.push(v);
    onStack.add(v);
    for (const w of next.get(v)) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v), low.get(w)));
      } else if (onStack.has(w)) low.set(v, Math.min(low.get(v), index.get(w)));
    }
    if (low.get(v) !== index.get(v)) return;
    const component = new Set();
    let w;
    do {
      w = stack.pop();
      onStack.delete(w);
      component.add(w);
    } while (w !== v);
    if (component.size > 1 || next.get(v).includes(v)) found.push(pathWithin(component, v, next));
  }
  for (const v of [...next.keys()].sort()) if (!index.has(v)) visit(v);
  return found;
}

// One circle through start inside a strongly connected component.
function pathWithin(component, start, next) {
  const from = new Map([[start, null]]);
  const queue = [start];
  while (queue.length) {
    const v = queue.shift();
    for (const w of next.get(v)) {
      if (!component.has(w)) continue;
      if (w === start) {
        const path = [start];
        for (let u = v; u !== start; u = from.get(u)) path.splice(1, 0, u);
        return [...path, start];
      }
      if (!from.has(w)) {
        from.set(w, v);
        queue.push(w);
      }
    }
  }
  return [start, start];
}

// Every edge against the direction of the rooms, as a readable line.
export function upwardImports(edges) {
  return againstRooms(edges, ROOMS, roomOf, TOP, { verb: 'imports', base: 'import', topFiles: 'the top-level wiring' });
}

// The names a module's import statements bind.
function importedNames(source) {
  const names = new Set();
  for (const [, clause] of source.matchAll(/\bimport\s+([^'";]+?)\s+from\s*['"]/g)) {
    const braces = /\{([^}]*)\}/.exec(clause);
    for (const part of braces ? braces[1].split(',') : []) {
      const name = part.trim().split(/\s+as\s+/).pop();
      if (name) names.add(name);
    }
    const rest = clause.replace(/\{[^}]*\}/, '');
    for (const part of rest.split(',')) {
      const name = part.trim().replace(/^\*\s+as\s+/, '');
      if (/^[\w$]+$/.test(name)) names.add(name);
    }
  }
  return names;
}

// Every export of source that passes on something imported: `export ...
// from`, an imported name in an export list, or a constant that only names
// an imported binding. Returns the names (or the module) as readable text.
export function relaysIn(source) {
  const found = [];
  for (const [statement] of source.matchAll(/\bexport\s+(?:\*[^;]*|\{[^}]*\})\s*from\s*['"][^'"]+['"]/g)) {
    found.push(statement.replace(/\s+/g, ' '));
  }
  const imported = importedNames(source);
  for (const [, list] of source.matchAll(/\bexport\s*\{([^}]*)\}(?!\s*from)/g)) {
    for (const part of list.split(',')) {
      const name = part.trim().split(/\s+as\s+/)[0];
      if (imported.has(name)) found.push(`export { ${name} }`);
    }
  }
  for (const [, name, value] of source.matchAll(/\bexport\s+(?:const|let|var)\s+([\w$]+)\s*=\s*([\w$]+)\s*;/g)) {
    if (imported.has(value)) found.push(`export const ${name} = ${value}`);
  }
  return found;
}

export function relays(dir) {
  const problems = [];
  for (const path of modulesUnder(dir)) {
    const file = relative(dir, path).split(sep).join('/');
    for (const relay of relaysIn(readFileSync(path, 'utf8'))) {
      problems.push(`${file} passes on what another module defines (${relay}): import it from where it is defined`);
    }
  }
  return problems.sort();
}

export async function checkRooms(dir) {
  const edges = await importEdges(dir);
  return [
    ...upwardImports(edges),
    ...circles(edges).map((c) => `import circle: ${c.join(' -> ')}`),
    ...relays(dir),
  ];
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const here = dirname(fileURLToPath(import.meta.url));
  const dir = process.argv[2] ?? join(here, 'game');
  let problems;
  try {
    problems = await checkRooms(dir);
  } catch (error) {
    // A module that does not resolve: the bundler has already said which.
    problems = [`the modules of ${dir} do not build: ${error.message}`];
  }
  for (const p of problems) console.error(p);
  if (problems.length) process.exit(1);
  console.log(`rooms of ${relative(process.cwd(), dir) || '.'}: imports run one way, no circles, no relays`);
}
