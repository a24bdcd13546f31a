// The program in a Wayland session, the one most desktops start: under a
// compositor of its own (weston, headless) with GTK's Wayland backend and no
// X display. It starts, plays, hands a second launch over and ends as under
// X11, and says nothing a player would take for a fault: no GTK critical,
// and one line for the tray icon it cannot show there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, shellExecutable, freshHome, savedWindowState, instanceSocket, reportScript, pageResults, pageErrors }
  from '../support/shell.mjs';
import { configFile } from '../support/desktop.mjs';
import { startCompositor, criticalLines } from '../support/wayland.mjs';
import { until } from '../support/wait.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const said = (shell) => shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text);

const stateFile = (home) => join(home, 'config', 'com.norv.a1b4b90', '.window-state.json');

test('the shipped executable starts with no critical, hands a second launch over with 0, and ends on SIGTERM with 0, its window state written', async () => {
  const compositor = await startCompositor();
  const home = freshHome();
  const shell = startShell({ executable: shellExecutable, home, env: compositor.env });
  let second;
  try {
    await until(() => existsSync(instanceSocket(home)) || shell.child.exitCode !== null, 'the instance socket');
    second = startShell({ executable: shellExecutable, home, env: compositor.env });
    assert.deepEqual(await second.exitedWithin(30000), { code: 0, signal: null });
    assert.equal(shell.child.exitCode, null, 'the first instance runs on');
    // The hand-over showed the window; give it a moment on screen.
    await sleep(1000);
    shell.child.kill('SIGTERM');
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
  } finally {
    await shell.stop();
    await compositor.stop();
  }
  for (const launch of [shell, second]) {
    assert.deepEqual(criticalLines(launch), []);
    assert.deepEqual(said(launch), [], 'a start with the embedded configuration has nothing to report');
  }
  const saved = savedWindowState(home).norv;
  assert.deepEqual([saved.width, saved.height, saved.maximized], [1280, 800, false]);
});

test('the intro hands over to the game page, which draws frames at the size stored, with no critical and no page error', async () => {
  const compositor = await startCompositor();
  const probe = `${reportScript}
    if (location.pathname === '/game.html') {
      let frames = 0;
      const count = () => { frames += 1; requestAnimationFrame(count); };
      requestAnimationFrame(count);
      setTimeout(() => {
        // The game's own picture: the largest canvas, read back.
        const canvas = [...document.querySelectorAll('canvas')].sort((a, b) => b.width * b.height - a.width * a.height)[0];
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const colours = new Set();
        for (let i = 0; i < pixels.length && colours.size < 50; i += 4 * 97) colours.add(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
        report('drawn', { frames, colours: colours.size, width: innerWidth, height: innerHeight });
      }, 2000);
    }
    1`;
  // A size stored by an earlier session comes back (the place is the
  // compositor's to choose).
  const home = freshHome();
  mkdirSync(join(home, 'config', 'com.norv.a1b4b90'), { recursive: true });
  writeFileSync(stateFile(home),
    JSON.stringify({ norv: { width: 1000, height: 700, x: 120, y: 90, maximized: false, decorations: true } }));
  const shell = startShell({ home, probe, env: compositor.env });
  try {
    await shell.waitForLine(/^load finished norv norv:\/\/localhost\/game\.html /);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"drawn"/);
  } finally {
    await shell.stop();
    await compositor.stop();
  }
  const { drawn } = pageResults(shell);
  // The frame rate is the machine's (the picture is painted on the CPU, and
  // a loaded machine gives it little): a page whose frames keep coming draws
  // several times in two seconds, one stuck after its first frame does not.
  assert.ok(drawn.frames >= 5, `${drawn.frames} frames in 2 s`);
  assert.ok(drawn.colours > 1, 'the game drew a picture');
  assert.deepEqual([drawn.width, drawn.height], [1000, 700]);
  assert.deepEqual(pageErrors(shell), []);
  assert.deepEqual(criticalLines(shell), []);
});

test('with the tray asked for, no tray icon is built: one line says so, with no critical, and the program runs on', async () => {
  const compositor = await startCompositor();
  const home = freshHome();
  const config = configFile(home, (doc) => { doc.system_tray.windows = true; });
  const shell = startShell({ home, probe: '1', env: { ...compositor.env, NORV_PROBE_CONFIG: config } });
  try {
    await shell.waitForLine(/^load finished norv norv:\/\/localhost\/index\.html /);
    shell.child.kill('SIGTERM');
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
  } finally {
    await shell.stop();
    await compositor.stop();
  }
  assert.deepEqual(criticalLines(shell), []);
  assert.deepEqual(said(shell), ['[Norv] Failed to build tray icon: a tray icon needs an X11 display, and this one '
    + 'is not (Wayland has no system tray for it); continuing without it.']);
});
