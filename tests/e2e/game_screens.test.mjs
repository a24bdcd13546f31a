// The game's welcome, title, pause and result screens in the real window (WebKitGTK
// under Xvfb), where players see them: the probe drives the game page with
// the keys a player presses and says when each screen stands; the test takes
// a picture of the window then (build/artifacts/real-window). And the
// profile's flag drop-down in each theme, read from the window's pixels.
// The keys under the menus: menu_keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startShell, findWindow, screenshotSpread, pageErrors } from '../support/shell.mjs';
import { windowRegion, colourAt, sameColour, savePicture } from '../support/screen.mjs';

// On the game page: waits for the fade, reports the welcome dialog of a
// first start and answers it with a name; switches Turbo Mode on in Run
// Settings (so the run reaches its first obstacle sooner) and closes the
// panels again, reports the title; starts a run with Space and pauses it with
// Escape; leaves the pause and lets the skier run straight down until it
// crashes (the classic world has trees in the way).
// Each report names what is displayed, once it has been painted, and the
// screen then stands while the test takes its picture, until the test
// presses F8, a key the game leaves alone (the pointer, moved, would steer
// the run).
const PROBE = String.raw`(() => {
  if (location.pathname !== '/game.html') return 'not the game';
  const byId = (id) => document.getElementById(id);
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const shown = (id) => !!byId(id) && byId(id).getClientRects().length > 0;
  const press = (key, code) => window.dispatchEvent(new KeyboardEvent('keydown', { key, code, bubbles: true }));
  // Two frames on, the screen has been painted at least once.
  const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const asked = () => new Promise((r) => addEventListener('keyup', function next(e) {
    if (e.key !== 'F8') return;
    removeEventListener('keyup', next, true);
    r();
  }, true));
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
    await asked();
    byId('wnm').value = 'Ann';
    byId('wOk').click();
    for (const id of ['bT', 'bRS', 'tTu', 'bT']) byId(id).click();
    await painted();
    await wait(1000);
    report('title');
    await asked();
    press(' ', 'Space');
    await wait(2000);
    press('Escape', 'Escape');
    await painted();
    await wait(1000);
    report('pause');
    await asked();
    byId('bSB').click();
    while (!shown('sts')) await wait(200);
    await painted();
    await wait(1000);
    report('result');
  })();
  return 'driving';
})()`;

test('the welcome, title, pause and result screens in the real window', { timeout: 300000 }, async () => {
  const dir = resolve('build/artifacts/real-window');
  mkdirSync(dir, { recursive: true });
  const shell = startShell({ probe: PROBE });
  try {
    const id = findWindow('Murlo Varnek');
    execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
    const screens = {};
    for (const screen of ['welcome', 'title', 'pause', 'result']) {
      const line = await shell.waitForLine(new RegExp(`screen \\{"screen":"${screen}"`), 180000);
      screens[screen] = JSON.parse(line.slice(line.indexOf('{')));
      savePicture(id, join(dir, `${screen}.png`));
      assert.ok(screenshotSpread(id) > 0.02, `${screen}: the window shows a picture`);
      // The next screen.
      execFileSync('xdotool', ['key', 'F8'], { timeout: 15000 });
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

// On the game page: answers the welcome dialog, then in each theme opens the
// Profiles panel and reports where the flag drop-down and the new profile's
// name field (a text field of the same panel) are drawn, once painted; the
// next theme follows when the pointer moves.
const THEMES = ['thC', 'thW', 'thWD', 'thG', 'thGD', 'thGG'];
const FIELDS_PROBE = String.raw`(() => {
  if (location.pathname !== '/game.html') return 'not the game';
  const byId = (id) => document.getElementById(id);
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const moved = () => new Promise((r) => addEventListener('mousemove', r, { once: true }));
  // The rectangle on the screen of an element inside the zoomed panel.
  const box = (el) => {
    const probe = document.createElement('div');
    probe.style.cssText = 'position:fixed;width:100px;height:1px;zoom:0.5;visibility:hidden';
    document.body.append(probe);
    const zoom = probe.getBoundingClientRect().width > 75 ? parseFloat(getComputedStyle(byId('prp')).zoom) : 1;
    probe.remove();
    const r = el.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * zoom));
  };
  (async () => {
    while (byId('fadeIn')) await wait(100);
    byId('wnm').value = 'Ann';
    byId('wOk').click();
    for (const theme of ${JSON.stringify(THEMES)}) {
      for (const id of ['bT', 'bTh', theme, 'bThB', 'bPr']) byId(id).click();
      await painted();
      await wait(500);
      console.log('fields ' + JSON.stringify({ theme, select: box(document.querySelector('#prl select')), field: box(byId('pnm')) }));
      await moved();
      for (const id of ['bPB', 'bSB']) byId(id).click();
    }
  })();
  return 'driving';
})()`;

test("the profile's flag drop-down is drawn in the theme's field colours in every theme", { timeout: 300000 }, async () => {
  const dir = resolve('build/artifacts/real-window');
  mkdirSync(dir, { recursive: true });
  const shell = startShell({ probe: FIELDS_PROBE });
  try {
    const id = findWindow('Murlo Varnek');
    const wrong = [];
    for (const [i, theme] of THEMES.entries()) {
      const line = await shell.waitForLine(new RegExp(`fields \\{"theme":"${theme}"`), 120000);
      const { select, field } = JSON.parse(line.slice(line.indexOf('{')));
      savePicture(id, join(dir, `profiles-${theme}.png`));
      // The name field's face, right of its placeholder; the drop-down's
      // face is its commonest colour, inside its frame.
      const [fx, fy, fw, fh] = field;
      const face = colourAt(windowRegion(id, { x: fx, y: fy, width: fw, height: fh }), fx + fw - 8, fy + fh / 2);
      const [x, y, w, h] = select;
      const inside = windowRegion(id, { x: x + 3, y: y + 3, width: w - 6, height: h - 6 });
      const counts = new Map();
      for (let p = 0; p < inside.rgb.length; p += 3) {
        const key = inside.rgb.subarray(p, p + 3).join(',');
        counts.set(key, (counts.get(key) ?? 0) + 1);
      }
      const common = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
      if (!sameColour(common, face)) wrong.push(`${theme}: the drop-down's face is ${common}, the text field's ${face}`);
      // Its text and arrow stand out from the face.
      let marks = 0;
      for (let p = 0; p < inside.rgb.length; p += 3) {
        if (common.some((v, c) => Math.abs(v - inside.rgb[p + c]) > 96)) marks += 1;
      }
      if (marks / (inside.rgb.length / 3) < 0.03) wrong.push(`${theme}: the drop-down's text does not stand out`);
      // The next theme.
      execFileSync('xdotool', ['mousemove', '--window', id, 5 + (i % 2), 5]);
    }
    assert.deepEqual(wrong, []);
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
  }
});
