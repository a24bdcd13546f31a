// A desktop for the real window: a window manager and a system tray host on
// the test's X display, and the helpers that reach the tray icon as a user
// does, with the mouse.
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { until } from './wait.mjs';

function run(cmd, args) {
  try {
    return execFileSync(cmd, args, { encoding: 'utf8', timeout: 15000, stdio: ['ignore', 'pipe', 'ignore'] }).trim();
  } catch {
    return '';
  }
}

// Starts openbox and trayer (a tray at the top right; none with `tray`
// false); stop() ends both.
export async function startDesktop({ tray: withTray = true } = {}) {
  // A window manager that ends before it has taken the screen (as one did
  // once on a loaded machine, its words lost) is started again, and what it
  // said is kept whole: its exit can come before the last of its output.
  let wmErrors = '';
  let wmEnded;
  const startWm = () => {
    const child = spawn('openbox', ['--sm-disable'], { stdio: ['ignore', 'ignore', 'pipe'] });
    child.stderr.setEncoding('utf8').on('data', (text) => { wmErrors += text; });
    wmEnded = new Promise((resolve) => child.on('close', (code, signal) => resolve(`${code ?? signal}`)));
    return child;
  };
  let wm = startWm();
  for (let starts = 1; ; starts += 1) {
    await until(() => wm.exitCode !== null || wm.signalCode !== null
      || run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).includes('window id'), 'the window manager', 90000);
    if (wm.exitCode === null && wm.signalCode === null) break;
    const ended = await wmEnded;
    if (starts === 3) throw new Error(`the window manager ended three times, last with ${ended}: ${wmErrors.trim() || 'nothing said'}`);
    wm = startWm();
  }
  if (!withTray) return { async stop() { if (wm.exitCode === null) wm.kill('SIGTERM'); } };
  // A tray host that ends before its panel shows (as it can on a loaded
  // machine, while the window manager settles), or that runs on and shows
  // none (once, on a full run, for 90 s), is started again.
  const SILENT_TRAY_MS = 40000;
  let trayStartedAt = Date.now();
  const startTray = () => {
    const child = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '120',
      '--heighttype', 'pixel', '--height', '32', '--SetDockType', 'true', '--transparent', 'false'],
    { stdio: ['ignore', 'ignore', 'pipe'] });
    child.stderr.setEncoding('utf8').on('data', (text) => { trayErrors += text; });
    return child;
  };
  let trayErrors = '';
  let tray = startTray();
  let trayStarts = 1;
  await until(() => {
    const panel = run('xdotool', ['search', '--onlyvisible', '--classname', 'panel']);
    if (panel) return panel;
    const ended = tray.exitCode !== null || tray.signalCode !== null;
    if (ended || Date.now() - trayStartedAt > SILENT_TRAY_MS) {
      if (trayStarts === 3) throw new Error(`the tray host ${ended ? 'ended' : 'showed no panel'} three times: ${trayErrors}`);
      if (!ended) tray.kill('SIGKILL');
      tray = startTray();
      trayStartedAt = Date.now();
      trayStarts += 1;
    }
    return '';
  }, 'the tray host', 3 * SILENT_TRAY_MS + 30000).catch((error) => {
    tray.kill('SIGTERM');
    wm.kill('SIGTERM');
    throw new Error(`${error.message} (started ${trayStarts} times; it said: ${trayErrors.trim() || 'nothing'})`);
  });
  return {
    async stop() {
      for (const child of [tray, wm]) if (child.exitCode === null) child.kill('SIGTERM');
    },
  };
}

// The visible windows titled exactly `title`.
export function windowsTitled(title) {
  return run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).split('\n').filter(Boolean);
}

// The main window (a visible "Murlo Varnek" window larger than a tray icon), or ''.
export function visibleMainWindow(title = 'Murlo Varnek') {
  for (const id of run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).split('\n').filter(Boolean)) {
    const g = run('xdotool', ['getwindowgeometry', '--shell', id]);
    if (Number(/WIDTH=(\d+)/.exec(g)?.[1] ?? 0) > 100) return id;
  }
  return '';
}

export const waitFor = until;

// The centre of the program's own tray icon, once setup has put it in place
// of the one the shell starts with (the first page load starts after setup).
export async function trayIcon(shell) {
  await shell.waitForLine(/^load started norv /);
  const icon = await until(() => {
    const icons = windowsOf(shell.child.pid).filter((w) => w.name === 'Murlo Varnek' && w.width <= 64 && w.height <= 64);
    return icons.length === 1 && icons[0];
  }, 'the tray icon');
  const g = Object.fromEntries(run('xdotool', ['getwindowgeometry', '--shell', icon.id]).split('\n')
    .map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));
  return { x: g.X + Math.round(g.WIDTH / 2), y: g.Y + Math.round(g.HEIGHT / 2) };
}

export async function clickTray(shell, button) {
  const { x, y } = await trayIcon(shell);
  execFileSync('xdotool', ['mousemove', String(x), String(y), 'click', String(button)], { timeout: 15000 });
}

// The window's name as it stands (white space at its ends included), or ''.
function windowName(id) {
  try {
    return execFileSync('xdotool', ['getwindowname', id], { encoding: 'utf8', timeout: 15000, stdio: ['ignore', 'pipe', 'ignore'] })
      .replace(/\n$/, '');
  } catch {
    return '';
  }
}

// The visible windows of the process `pid`, with their names and sizes.
export function windowsOf(pid) {
  return run('xdotool', ['search', '--onlyvisible', '--pid', String(pid)]).split('\n').filter(Boolean).map((id) => {
    const g = run('xdotool', ['getwindowgeometry', '--shell', id]);
    return { id, name: windowName(id), width: Number(/WIDTH=(\d+)/.exec(g)?.[1] ?? 0),
      height: Number(/HEIGHT=(\d+)/.exec(g)?.[1] ?? 0) };
  });
}

// Opens the program's tray menu with a right click and clicks its `index`th
// item of `count` (0 is the first). The mouse, not the keyboard: a key held
// down by a slow machine would repeat and move past the item.
export async function chooseTrayItem(shell, index, count) {
  const pid = shell.child.pid;
  const isMenu = (w) => w.name !== 'Murlo Varnek' && w.width > 40 && w.width < 400
    && w.height > 20 * count && w.height < 60 * count;
  await clickTray(shell, 3);
  // The menu: a small unnamed window of the program's, a row per item
  // between a few pixels of padding.
  const menu = await until(() => windowsOf(pid).find(isMenu), 'the tray menu');
  const g = Object.fromEntries(run('xdotool', ['getwindowgeometry', '--shell', menu.id]).split('\n')
    .map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));
  const row = (g.HEIGHT - 8) / count;
  execFileSync('xdotool', ['mousemove', String(g.X + Math.round(g.WIDTH / 2)),
    String(g.Y + 4 + Math.round(row * (index + 0.5))), 'click', '1'], { timeout: 15000 });
  await until(() => !windowsOf(pid).some(isMenu), 'the menu closing');
}

// A norv.json for the probe shell: the embedded one with `edit` applied.
export function configFile(home, edit) {
  const doc = JSON.parse(readFileSync(join(process.env.NORV_SOURCE_DIR ?? '.', 'norv.json'), 'utf8'));
  edit(doc, doc.windows[0]);
  const file = join(home, 'norv.json');
  writeFileSync(file, JSON.stringify(doc));
  return file;
}
