// A Wayland session for the real window: weston's headless backend, in a
// runtime folder of its own under a socket name of its own, so that several
// run at once and none meets a desktop's own compositor. The shell reaches it
// by the socket's full path, with no X display at all.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts the compositor with one output of `width` x `height`; `env` is what
// a client needs to reach it, stop() ends it and removes its folder.
export async function startCompositor({ width = 1600, height = 1000 } = {}) {
  const runtime = mkdtempSync(join(tmpdir(), 'norv-wayland-'));  // mode 0700, as the protocol asks
  const socket = join(runtime, 'wayland-norv');
  const vars = { ...process.env, XDG_RUNTIME_DIR: runtime };
  delete vars.DISPLAY;
  delete vars.WAYLAND_DISPLAY;
  const child = spawn('weston', ['--backend=headless-backend.so', '--socket=wayland-norv', '--no-config',
    '--idle-time=0', `--width=${width}`, `--height=${height}`], { env: vars, stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  for (const stream of [child.stdout, child.stderr]) stream.setEncoding('utf8').on('data', (text) => { said += text; });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
    await exited.finally(() => clearTimeout(timer));
    rmSync(runtime, { recursive: true, force: true });
  };
  // The socket is there once the compositor listens on it.
  for (const deadline = Date.now() + 20000; !existsSync(socket);) {
    if (child.exitCode !== null || child.signalCode !== null || Date.now() > deadline) {
      await stop();
      throw new Error(`the compositor did not start: ${said.trim() || 'it said nothing'}`);
    }
    await sleep(20);
  }
  return {
    // The shell under it: GTK's Wayland backend, and no X display to fall back on.
    env: { WAYLAND_DISPLAY: socket, GDK_BACKEND: 'wayland', DISPLAY: undefined },
    stop,
  };
}

// The critical lines a program wrote, less those a compositor without a
// keyboard causes (a desktop session always has one): GTK asks the seat for
// its keyboard and headless weston has none.
export function criticalLines(shell) {
  return shell.lines.map((l) => l.text).filter((text) => /CRITICAL/.test(text) && !/gdk_seat_get_keyboard/.test(text));
}
