// The game's welcome, title, pause and result screens in the real window (WebKitGTK
// under Xvfb), where players see them: the probe drives the game page with
// the keys a player presses and says when each screen stands; the test takes
// a picture of the window then (build/artifacts/real-window).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startShell, findWindow, screenshotSpread, pageErrors } from '../support/shell.mjs';

// On the game page: waits for the fade, reports the welcome dialog of a
// first start and answers it with a name; switches Turbo Mode on in Run
// Settings (so the run reaches its first obstacle sooner) and closes the
// panels again, reports the title; starts a run with Space and pauses it with
// Escape; leaves the pause and lets the skier run straight down until it
// crashes (the classic world has trees in the way).
// Each report names what is displayed, once it has been painted, and the
// screen then stands for ten seconds while the test takes its picture.
const PROBE = String.raw`(() => {
  if (location.pathname !== '/game.html') return 'not the game';
  const byId = (id) => document.getElementById(id);
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const shown = (id) => !!byId(id) && byId(id).getClientRects().length > 0;
  const press = (key, code) => window.dispatchEvent(new KeyboardEvent('keydown', { key, code, bubbles: true }));
  // Two frames on, the screen has been painted at least once.
  const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const report = (screen) => console.log('screen ' + JSON.stringify({
    screen,
    shown: ['wlc', 'col', 'go', 'stp', 'bRs', 'qtw', 'sts', 'hud', 'bT'].filter(shown),
    heading: byId('ovH').textContent,
    font: getComputedStyle(document.body).fontFamily,
  }));
  (async () => {
    while (byId('fadeIn')) await wait(100);
    await painted();
    await wait(1000);
    report('welcome');
    await wait(10000);
    byId('wnm').value = 'Ann';
    byId('wOk').click();
    for (const id of ['bT', 'bRS', 'tTu', 'bT']) byId(id).click();
    await painted();
    await wait(1000);
    report('title');
    await wait(10000);
    press(' ', 'Space');
    await wait(2000);
    press('Escape', 'Escape');
    await painted();
    await wait(1000);
    report('pause');
    await wait(10000);
    byId('bSB').click();
    while (!shown('sts')) await wait(200);
    await painted();
    await wait(1000);
    report('result');
  })();
  return 'driving';
})()`;

function windowPicture(id, path) {
  execFileSync('import', ['-window', id, path], { timeout: 15000, killSignal: 'SIGKILL' });
}

test('the welcome, title, pause and result screens in the real window', { timeout: 300000 }, async () => {
  const dir = resolve('build/artifacts/real-window');
  mkdirSync(dir, { recursive: true });
  const shell = startShell({ probe: PROBE });
  try {
    const id = findWindow('Murlo Varnek');
    const screens = {};
    for (const screen of ['welcome', 'title', 'pause', 'result']) {
      const line = await shell.waitForLine(new RegExp(`screen \\{"screen":"${screen}"`), 180000);
      screens[screen] = JSON.parse(line.slice(line.indexOf('{')));
      windowPicture(id, join(dir, `${screen}.png`));
      assert.ok(screenshotSpread(id) > 0.02, `${screen}: the window shows a picture`);
    }
    assert.deepEqual(screens.welcome.shown, ['wlc', 'hud', 'bT']);
    assert.deepEqual(screens.title.shown, ['col', 'go', 'hud', 'bT']);
    assert.equal(screens.title.heading, 'Welcome Back!');
    assert.deepEqual(screens.pause.shown, ['stp', 'bRs', 'qtw', 'hud', 'bT']);
    assert.deepEqual(screens.result.shown, ['col', 'go', 'sts', 'hud', 'bT']);
    assert.equal(screens.result.heading, 'Wipeout!');
    // GNOME (Gray), the default theme, names its fonts; the system's
    // sans-serif stands in where none of them is installed.
    assert.match(screens.title.font, /^Cantarell, .*sans-serif$/);
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
  }
});
