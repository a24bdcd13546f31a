// The installed program, as a packager and then a user meet it: `cmake
// --install` into a staging folder gives the executable, the desktop entry,
// the icons at their sizes and the metainfo, all named by the application
// identifier; the entry and the metainfo pass the desktop's own validators;
// and the installed executable opens its window under a window manager, with
// the class the entry names, keeps its folders where a Linux user expects
// them, and ends when the user closes the window.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { startShell, freshHome, windowIconSize, screenshotSpread } from '../support/shell.mjs';
import { startDesktop, visibleMainWindow, waitFor } from '../support/desktop.mjs';

const sourceDir = process.env.NORV_SOURCE_DIR ?? '.';
const binaryDir = process.env.NORV_BINARY_DIR ?? 'build';
const appConfig = JSON.parse(readFileSync(join(sourceDir, 'app-config.json'), 'utf8'));
const id = appConfig.identifier;
const binary = appConfig.main_binary_name;
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256];

let staging;
let desktop;

before(() => {
  staging = mkdtempSync(join(tmpdir(), 'norv-install-'));
  execFileSync(process.env.NORV_CMAKE ?? 'cmake', ['--install', binaryDir, '--prefix', '/usr'],
    { env: { ...process.env, DESTDIR: staging }, stdio: ['ignore', 'pipe', 'pipe'], timeout: 120000 });
});

after(async () => {
  await desktop?.stop();
  rmSync(staging, { recursive: true, force: true });
});

const staged = (path) => join(staging, 'usr', path);

function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    return entry.isDirectory() ? filesUnder(path) : [path];
  });
}

// The keys of a desktop entry's main group.
function desktopEntry(path) {
  const lines = readFileSync(path, 'utf8').split('\n');
  assert.equal(lines[0], '[Desktop Entry]');
  return Object.fromEntries(lines.slice(1).filter((l) => l.includes('=')).map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));
}

// Width and height from a PNG's header.
function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', `${path} is a PNG`);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

// The validator's exit code and everything it said.
function validate(command, args) {
  const run = spawnSync(command, args, { encoding: 'utf8', timeout: 60000 });
  if (run.error) throw run.error;
  return { code: run.status, said: `${run.stdout}${run.stderr}`.trim() };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Closes the window with the window manager's Alt+F4 once the manager holds
// it as the active window (before that the keys would reach the window
// itself); a busy machine gets another press after 10 s.
async function closeAsUser(window, shell) {
  const active = () => spawnSync('xdotool', ['getactivewindow'], { encoding: 'utf8', timeout: 15000 }).stdout.trim();
  for (let press = 1; ; press += 1) {
    await waitFor(() => {
      spawnSync('xdotool', ['windowactivate', window], { timeout: 15000 });
      return active() === window;
    }, 'the window becoming active', 30000);
    execFileSync('xdotool', ['key', '--clearmodifiers', 'alt+F4'], { timeout: 15000 });
    const ended = await Promise.race([shell.exited, sleep(10000)]);
    if (ended) return ended;
    if (press === 3) return shell.exitedWithin(1);
  }
}

test('the install puts the executable, the entry, the icons and the metainfo in place under one id', () => {
  const expected = [
    `bin/${binary}`,
    `share/applications/${id}.desktop`,
    `share/metainfo/${id}.metainfo.xml`,
    ...ICON_SIZES.map((size) => `share/icons/hicolor/${size}x${size}/apps/${id}.png`),
  ].sort();
  assert.deepEqual(filesUnder(staging).map((path) => relative(join(staging, 'usr'), path)).sort(), expected);
  assert.ok(statSync(staged(`bin/${binary}`)).mode & 0o111, 'the program is executable');

  for (const size of ICON_SIZES) {
    assert.deepEqual(pngSize(staged(`share/icons/hicolor/${size}x${size}/apps/${id}.png`)), [size, size]);
  }

  const entry = desktopEntry(staged(`share/applications/${id}.desktop`));
  assert.equal(entry.Type, 'Application');
  assert.equal(entry.Name, appConfig.product_name);
  assert.equal(entry.Exec, binary);
  assert.equal(entry.Icon, id);
  assert.equal(entry.StartupWMClass, id);

  const metainfo = readFileSync(staged(`share/metainfo/${id}.metainfo.xml`), 'utf8');
  assert.match(metainfo, new RegExp(`<id>${id.replaceAll('.', '\\.')}</id>`));
  assert.match(metainfo, new RegExp(`<launchable type="desktop-id">${id.replaceAll('.', '\\.')}\\.desktop</launchable>`));
  assert.match(metainfo, new RegExp(`<binary>${binary}</binary>`));
});

test('the desktop entry and the metainfo pass their validators without a remark', () => {
  const entry = validate('desktop-file-validate', [staged(`share/applications/${id}.desktop`)]);
  assert.deepEqual(entry, { code: 0, said: '' });
  const metainfo = validate('appstreamcli', ['validate', '--no-net', '--strict', staged(`share/metainfo/${id}.metainfo.xml`)]);
  assert.equal(metainfo.code, 0, metainfo.said);
});

test('the installed program opens its window with the entry\'s class, keeps its folders apart and ends when closed', async () => {
  desktop = await startDesktop({ tray: false });
  const home = freshHome();
  const shell = startShell({ executable: staged(`bin/${binary}`), home });
  try {
    // The main window (with a tray host, not the tray icon the shell shows until setup).
    const window = await waitFor(() => visibleMainWindow(appConfig.product_name), 'the main window', 60000);
    const wmClass = execFileSync('xprop', ['-id', window, 'WM_CLASS'], { encoding: 'utf8', timeout: 15000 });
    assert.equal(wmClass.trim(), `WM_CLASS(STRING) = "${id}", "${id}"`);
    // The icon comes just after the first show.
    await waitFor(() => windowIconSize(window) === 256, 'the window icon, largest image first', 30000);
    await waitFor(() => screenshotSpread(window) > 0.05, 'the intro page on screen', 60000);

    assert.equal((await closeAsUser(window, shell)).code, 0);
  } finally {
    await shell.stop();
  }
  assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv]')), [], 'nothing failed');

  // The web view's data (its local storage, cookies) in the configuration
  // folder, named by the product; its caches under the cache folder, by the
  // same name; the program's own files in the folder named by the id.
  const data = join(home, 'config', appConfig.product_name);
  const cache = join(home, 'cache', appConfig.product_name);
  assert.ok(existsSync(join(data, 'storage')), 'local storage in the data folder');
  assert.ok(existsSync(join(cache, 'WebKitCache')), 'the engine\'s cache in the cache folder');
  assert.deepEqual(readdirSync(data).filter((name) => /cache/i.test(name)), [], 'no cache beside the saved data');
  assert.ok(existsSync(join(home, 'config', id, '.window-state.json')), 'the window state in the program\'s folder');
});
