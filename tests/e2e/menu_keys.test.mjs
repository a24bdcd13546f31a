// The keys under the game's menus in the real window (WebKitGTK under Xvfb),
// as the window sends them (xdotool): under Run Settings and Themes no key
// starts a run and Enter presses the focused button alone; Tab and Shift+Tab
// go round the page in the theme's focus, the page keeping the keyboard; on
// the title Enter after a click on a difficulty starts the run in it.
// Pictures go to build/artifacts/real-window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startShell, findWindow, pageErrors, placeWindow, keyPresser, reportOf, STILL_SCRIPT } from '../support/shell.mjs';
import { savePicture } from '../support/screen.mjs';

// On the game page: walks through `stages`, one a press of F8 (each a list of
// controls clicked, "NAME" answering the welcome dialog, with the focus then
// dropped), and reports each once painted, with where the difficulty buttons
// are, and each click of the mouse; after every key a player releases (Shift
// aside) it reports what shows, the cog's look, the run's clock, the focused
// control and its outline, whether the page has the keyboard at all and the
// difficulty chosen, once the page stands still.
const keysProbe = (stages) => String.raw`(() => {
  if (location.pathname !== '/game.html') return 'not the game';
  const byId = (id) => document.getElementById(id);
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  let next = () => {};
  const asked = () => new Promise((r) => { next = r; });
  const shown = (id) => !!byId(id) && byId(id).getClientRects().length > 0;
  let keys = 0;
  const state = () => {
    const active = document.activeElement;
    const style = getComputedStyle(active);
    return {
      keys, overlay: getComputedStyle(byId('ov')).display !== 'none',
      shown: ['wlc', 'col', 'stp', 'rsp', 'thp'].filter(shown), cog: byId('bT').classList.contains('on'),
      clock: byId('hT').textContent, theme: document.body.className, fog: byId('tF').textContent,
      focus: active === document.body ? '' : active.id, focusVisible: active.matches(':focus-visible'),
      outline: style.outlineStyle + ' ' + style.outlineWidth, pageHasKeys: document.hasFocus(),
      difficulty: ['dB', 'dP'].filter((id) => byId(id).classList.contains('sel')).join(),
    };
  };
  ${STILL_SCRIPT}
  // Where the difficulty buttons are drawn, in the window.
  const boxes = () => Object.fromEntries(['dB', 'dP'].map((id) => {
    const r = byId(id).getBoundingClientRect();
    return [id, [r.left, r.top, r.width, r.height].map(Math.round)];
  }));
  // A click of the mouse, once the page has it.
  addEventListener('click', (e) => { if (e.detail > 0) console.log('clicked ' + e.target.id); }, true);
  addEventListener('keyup', (e) => {
    if (e.key === 'Shift') return;
    if (e.key === 'F8') {
      next();
      return;
    }
    keys += 1;
    whenStill(state, (json) => console.log('keys ' + json));
  }, true);
  (async () => {
    while (byId('fadeIn')) await wait(100);
    for (const [stage, ids] of ${JSON.stringify(stages)}.entries()) {
      for (const id of ids) {
        if (id === 'NAME') {
          byId('wnm').value = 'Ann';
          byId('wOk').click();
        } else byId(id).click();
      }
      document.activeElement.blur();
      await painted();
      await wait(500);
      console.log('stage ' + JSON.stringify({ stage, ...state(), boxes: boxes() }));
      await asked();
    }
  })();
  return 'driving';
})()`;

// The shell run with `keysProbe(stages)`: its window, a real key press into
// it and the page's report after it, and each stage's report once the
// window has the size asked for and the keyboard.
function keysShell(stages) {
  const shell = startShell({ probe: keysProbe(stages) });
  let id;
  const window = () => (id ??= findWindow('Murlo Varnek'));
  const press = keyPresser(shell);
  const stage = async (n, size) => {
    if (n > 0) execFileSync('xdotool', ['key', 'F8'], { timeout: 15000 });
    const line = await shell.waitForLine(new RegExp(`stage \\{"stage":${n},`), 120000);
    await placeWindow(window(), { x: 0, y: 0, ...size });
    execFileSync('xdotool', ['windowfocus', '--sync', window()], { timeout: 15000 });
    return reportOf(line);
  };
  return { shell, window, press, stage };
}

// Run Settings and Themes opened by the cog over a first start's welcome
// dialog; the welcome answered, the theme Windows 10 (Light) chosen and Run
// Settings opened on the title; Themes; Settings.
const KEYS_STAGES = [['bT', 'bRS'], ['bRSB', 'bTh'], ['bThB', 'bSB', 'NAME', 'bT', 'bTh', 'thW', 'bThB', 'bRS'],
  ['bRSB', 'bTh'], ['bThB']];

test('keys under Run Settings and Themes start no run, Enter presses the focused button alone, Tab stays on the page',
  { timeout: 300000 }, async () => {
    const dir = resolve('build/artifacts/real-window');
    mkdirSync(dir, { recursive: true });
    const { shell, window, press, stage } = keysShell(KEYS_STAGES);
    try {
      const id = window();
      // Space, Enter and Down leave the panel open over the title and no clock running.
      const noStart = async (where, panel) => {
        for (const key of ['space', 'Return', 'Down']) {
          const now = await press(key);
          assert.equal(now.overlay, true, `${where}: ${key} keeps the overlay`);
          assert.deepEqual(now.shown, [panel], `${where}: ${key}`);
          assert.equal(now.cog, true, `${where}: ${key}: the cog stays pressed for the panel`);
          assert.equal(now.clock, '0:00.00', `${where}: ${key}: no run`);
        }
      };
      const small = { width: 800, height: 600 };
      const large = { width: 1280, height: 800 };

      assert.deepEqual((await stage(0, small)).shown, ['rsp']);
      await noStart('Run Settings over the welcome dialog', 'rsp');
      assert.deepEqual((await stage(1, small)).shown, ['thp']);
      await noStart('Themes over the welcome dialog', 'thp');

      const title = await stage(2, large);
      assert.deepEqual([title.shown, title.theme], [['rsp'], 'modern light w10']);
      await noStart('Run Settings on the title', 'rsp');
      // The first Tab reaches Fog; Enter presses it and nothing else.
      let now = await press('Tab');
      assert.deepEqual([now.focus, now.focusVisible, now.outline], ['tF', true, 'dotted 1px']);
      now = await press('Return');
      assert.deepEqual([now.fog, now.shown, now.clock], ['Fog: On', ['rsp'], '0:00.00'], 'Enter on Fog');
      savePicture(id, join(dir, 'keys-run-settings.png'));

      assert.deepEqual((await stage(3, large)).shown, ['thp']);
      await noStart('Themes on the title', 'thp');
      for (const key of ['Tab', 'Tab', 'Tab']) now = await press(key);
      assert.equal(now.focus, 'thWD');
      now = await press('Return');
      assert.deepEqual([now.theme, now.shown, now.clock], ['modern w10 w10d', ['thp'], '0:00.00'], 'Enter on a theme');

      // Settings at the small size: round its controls twice, each stop in
      // the theme's focus style, the page keeping the keyboard throughout.
      assert.deepEqual((await stage(4, small)).shown, ['stp']);
      const stops = [];
      for (let i = 0; i < 40; i += 1) {
        now = await press('Tab');
        // The interface scale zooms the outline with the panel.
        assert.ok(now.pageHasKeys && now.focus && now.focusVisible && /^dotted (?!0px)[\d.]+px$/.test(now.outline),
          `Tab ${i + 1}: ${JSON.stringify(now)}`);
        stops.push(now.focus);
        if (now.focus === 'bM') savePicture(id, join(dir, 'keys-settings-focus.png'));
      }
      assert.equal(stops[stops.indexOf('bM') + 1], 'bPr', 'from Sound straight to Switch profile');
      assert.deepEqual(pageErrors(shell), []);
    } finally {
      await shell.stop();
    }
  });

// A first start's welcome dialog in GNOME (Gray); the welcome answered, the
// theme Classic chosen and Settings open.
const SHIFT_TAB_STAGES = [[], ['NAME', 'bT', 'bTh', 'thC', 'bThB']];

test("Shift+Tab from the first control goes round to the last in the theme's focus, the page keeping the keyboard",
  { timeout: 300000 }, async () => {
    const { shell, press, stage } = keysShell(SHIFT_TAB_STAGES);
    try {
      for (const [n, where, first, outline] of [[0, 'the welcome dialog', 'wnm', 'solid 2px'],
        [1, 'Settings', 'bPr', 'dashed 2px']]) {
        await stage(n, { width: 1280, height: 800 });
        // Tab to the first control; Shift+Tab (which the window hands over
        // as no key the engine names) to the last, Sound, and back one
        // more; Tab forth again and over the end to the first.
        const walk = [['Tab', first], ['shift+Tab', 'bM'], ['shift+Tab', 'bF'], ['Tab', 'bM'], ['Tab', first]];
        for (const [step, [key, focus]] of walk.entries()) {
          const now = await press(key);
          assert.deepEqual([now.focus, now.focusVisible, now.outline, now.pageHasKeys], [focus, true, outline, true],
            `${where}: key ${step + 1}, ${key}: ${JSON.stringify(now)}`);
        }
      }
      assert.deepEqual(pageErrors(shell), []);
    } finally {
      await shell.stop();
    }
  });

test('on the title Enter after a click on a difficulty starts the run in it, and Tab in its pause menu shows where it went; Enter on the cog opens Settings alone',
  { timeout: 300000 }, async () => {
    const { shell, window, press, stage } = keysShell([['NAME'], ['bSB']]);
    try {
      const title = await stage(0, { width: 1280, height: 800 });
      assert.deepEqual([title.shown, title.difficulty], [['col'], 'dB']);
      // Back round the page's controls to the cog.
      let now;
      for (const key of ['shift+Tab', 'shift+Tab', 'shift+Tab']) now = await press(key);
      assert.equal(now.focus, 'bT');
      now = await press('Return');
      assert.deepEqual([now.shown, now.clock], [['stp'], '0:00.00'], 'Enter on the cog');

      const { boxes } = await stage(1, { width: 1280, height: 800 });
      const [x, y, w, h] = boxes.dP;
      execFileSync('xdotool', ['mousemove', '--window', window(), Math.round(x + w / 2), Math.round(y + h / 2), 'click', '1'],
        { timeout: 15000 });
      await shell.waitForLine(/ clicked dP$/, 15000);
      now = await press('Return');
      assert.equal(now.difficulty, 'dP', 'Professional chosen');
      assert.equal(now.overlay, false, `Enter after the click starts the run: ${JSON.stringify(now)}`);
      // Paused, the clicked button gone with the title: Tab shows where it
      // went, though the last focus came from the mouse.
      now = await press('Escape');
      assert.deepEqual(now.shown, ['stp'], 'paused');
      now = await press('Tab');
      assert.deepEqual([now.focus, now.focusVisible, now.outline, now.pageHasKeys], ['bPr', true, 'solid 2px', true],
        `Tab in the pause menu: ${JSON.stringify(now)}`);
      assert.deepEqual(pageErrors(shell), []);
    } finally {
      await shell.stop();
    }
  });
