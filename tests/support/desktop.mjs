// A desktop for the real window: a window manager and a system tray host on
// the test's X display, and the helpers that reach the tray icon as a user
// does (clicks, the menu by keyboard).
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function until(check, what, timeoutMs = 30000) {
  return (async () => {
    for (const deadline = Date.now() + timeoutMs; ;) {
      const value = check();
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`${what} did not happen within ${timeoutMs} ms`);
      await sleep(100);
    }
  })();
}

function run(cmd, args) {
  try {
    return execFileSync(cmd, args, { encoding: 'utf8', timeout: 15000 }).trim();
  } catch {
    return '';
  }
}

// Starts openbox and trayer (a tray at the top right); stop() ends both.
export async function startDesktop() {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  await until(() => run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']).includes('window id'), 'the window manager');
  const tray = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'pixel', '--width', '120',
    '--heighttype', 'pixel', '--height', '32', '--SetDockType', 'true', '--transparent', 'false'], { stdio: 'ignore' });
  await until(() => run('xdotool', ['search', '--onlyvisible', '--classname', 'panel']), 'the tray host');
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

// The centre of the program's tray icon: the right end of the tray host.
export async function trayIcon() {
  const panel = await until(() => run('xdotool', ['search', '--onlyvisible', '--classname', 'panel']).split('\n')[0],
    'the tray host');
  // The icon is embedded once the program has built it: a child window named by the product.
  await until(() => run('xwininfo', ['-id', panel, '-tree']).includes('"Murlo Varnek"'), 'the tray icon');
  const g = Object.fromEntries(run('xdotool', ['getwindowgeometry', '--shell', panel]).split('\n')
    .map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));
  return { x: g.X + g.WIDTH - 16, y: g.Y + 16 };
}

export async function clickTray(button) {
  const { x, y } = await trayIcon();
  execFileSync('xdotool', ['mousemove', String(x), String(y), 'click', String(button)], { timeout: 15000 });
}

// Opens the tray menu and clicks its `index`th item of `count` (0 is the first).
export async function chooseTrayItem(index, count) {
  await clickTray(3);
  // The menu: a small window of the shell's own near the tray.
  const menu = await until(() => run('xwininfo', ['-root', '-tree']).split('\n')
    .map((l) => /^\s*(0x[0-9a-f]+) "norv_probe_shell".*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(\d+)\+(\d+)/.exec(l))
    .filter(Boolean).map((m) => ({ id: m[1], w: +m[2], h: +m[3], x: +m[4], y: +m[5] }))
    .find((w) => w.w > 40 && w.w < 400 && w.h > 20 * count && w.h < 60 * count
      && run('xwininfo', ['-id', w.id]).includes('IsViewable')), 'the tray menu');
  const row = (menu.h - 8) / count;
  execFileSync('xdotool', ['mousemove', String(menu.x + Math.round(menu.w / 2)),
    String(menu.y + 4 + Math.round(row * (index + 0.5))), 'click', '1'], { timeout: 15000 });
}

// A norv.json for the probe shell: the embedded one with `edit` applied.
export function configFile(home, edit) {
  const doc = JSON.parse(readFileSync(join(process.env.NORV_SOURCE_DIR ?? '.', 'norv.json'), 'utf8'));
  edit(doc, doc.windows[0]);
  const file = join(home, 'norv.json');
  writeFileSync(file, JSON.stringify(doc));
  return file;
}
