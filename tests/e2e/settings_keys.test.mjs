// The Settings panel and the panels it opens, by the keyboard in the real
// window (WebKitGTK under Xvfb), with the keys as the window sends them
// (xdotool): leaving a panel hands the keyboard back to the button that
// opened it, the Achievements list, text alone, scrolls by the keys, and the
// last flag comes to rest clear of the HUD's buttons. Pictures go to
// build/artifacts/real-window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startShell, findWindow, pageErrors, keyPresser, reportOf, gameKeysProbe, placeWindow,
  WINDOW_RECT_SCRIPT } from '../support/shell.mjs';
import { savePicture } from '../support/screen.mjs';

// On the game page: names the first profile Ann, opens Settings and leaves
// the focus nowhere; then, after every key a player releases (and every
// mouse button, as `clicked`), reports the focused control (its id, name or
// text), whether it shows as the keyboard's focus and its outline, whether
// it is seen whole (points all over it show it, and no HUD button lies over
// the corners of its ring), the open panels, where the Achievements
// panel is scrolled to of how far it goes, and the screen rectangle of the
// open panel's Back.
const PROBE = gameKeysProbe({
  state: String.raw`const el = document.activeElement;
    const style = getComputedStyle(el);
    const ach = byId('achp');
    ${WINDOW_RECT_SCRIPT}
    const r = windowRect(el);
    // A quarter in: the overlay scroll bar, unseen until the pointer comes
    // near, takes the pointer a few pixels into the panel's right column.
    const ix = (r.right - r.left) / 4, iy = (r.bottom - r.top) / 4;
    const inside = [[r.left + ix, r.top + iy], [r.right - ix, r.top + iy], [r.left + ix, r.bottom - iy], [r.right - ix, r.bottom - iy],
      [(r.left + r.right) / 2, (r.top + r.bottom) / 2]];
    const ring = [[r.left - 3, r.top - 3], [r.right + 3, r.top - 3], [r.left - 3, r.bottom + 3], [r.right + 3, r.bottom + 3]];
    const open = ['stp', 'prp', 'scp', 'flp', 'achp', 'hsp', 'rsp', 'thp'].filter((p) => byId(p).style.display === 'block');
    const back = open.length === 1 ? document.querySelector('#' + open[0] + ' .back') : null;
    return {
      keys, id: el === document.body ? '' : el.id || el.getAttribute('aria-label') || el.textContent.trim(),
      visible: el.matches(':focus-visible'),
      outline: style.outlineStyle + ' ' + style.outlineWidth, pageHasKeys: document.hasFocus(),
      whole: inside.every(([x, y]) => el.contains(document.elementFromPoint(x, y)))
        && !ring.some(([x, y]) => document.elementFromPoint(x, y)?.closest('#pad, #bT')),
      open, scrolled: Math.round(ach.scrollTop), end: Math.round(ach.scrollHeight - ach.clientHeight),
      back: back && windowRect(back),
    };`,
  setUp: String.raw`byId('bT').click();
    addEventListener('mouseup', () => setTimeout(() => console.log('clicked ' + JSON.stringify(state())), 400), true);`,
});

// GNOME (Gray)'s focus, the default theme: 2 px solid, zoomed with the
// panel (the Gear panel has a scale of its own).
const isFocus = (outline) => /^solid (?!0px)[\d.]+px$/.test(outline);
// The Settings panel's Tab stops in order.
const SETTINGS_STOPS = ['bPr', 'bS', 'bFl', 'bA', 'bHS', 'bCh', 'bRS', 'bTh', 'vV', 'vS', 'vM', 'cdi', 'cdb', 'bC', 'bSB'];
// [the Settings button, its panel, its Back, whether Escape leaves it on the title]
// (Flag, whose Back lies past forty flags, is left at the end.)
const PANELS = [['bA', 'achp', 'bB', true], ['bS', 'scp', 'bB2', true], ['bTh', 'thp', 'bThB', false], ['bRS', 'rsp', 'bRSB', false], ['bPr', 'prp', 'bPB', false], ['bHS', 'hsp', 'bHB', false]];

test('leaving a panel of Settings by Back or Escape hands the keyboard back to its button; the Achievements list scrolls by the keys',
  { timeout: 600000 }, async () => {
    const dir = resolve('build/artifacts/real-window');
    mkdirSync(dir, { recursive: true });
    const shell = startShell({ probe: PROBE });
    try {
      const id = findWindow('Murlo Varnek');
      const ready = reportOf(await shell.waitForLine(/ready \{"keys"/, 180000));
      assert.deepEqual([ready.open, ready.id], [['stp'], '']);
      const place = async (width, height) => {
        await placeWindow(id, { x: 0, y: 0, width, height });
        execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
      };
      await place(1280, 800);
      const press = keyPresser(shell);
      // Tab on to the control `to`, the page keeping the keyboard at each
      // stop in the theme's focus (a date field's parts take it in turn).
      const tabTo = async (to) => {
        for (let i = 0; i < 60; i += 1) {
          const now = await press('Tab');
          assert.ok(now.pageHasKeys && now.id && isFocus(now.outline),
            `Tab ${i + 1} toward ${to}: ${JSON.stringify(now)}`);
          if (now.id === to) return now;
        }
        throw new Error(`Tab never reached ${to}`);
      };
      const focusOn = (now, to, what) => assert.deepEqual([now.id, now.visible, isFocus(now.outline), now.pageHasKeys],
        [to, true, true, true], what);

      for (const [opener, panel, back, escapes] of PANELS) {
        for (const way of escapes ? ['Back', 'Escape'] : ['Back']) {
          await tabTo(opener);
          let now = await press('Return');
          assert.deepEqual(now.open, [panel], `Enter on ${opener}`);
          if (way === 'Back') {
            await tabTo(back);
            now = await press('Return');
          } else {
            now = await press('Escape');
          }
          assert.deepEqual(now.open, ['stp'], `${panel} left by ${way}`);
          focusOn(now, opener, `${panel} left by ${way}`);
          if (panel === 'achp' && way === 'Back') savePicture(id, join(dir, 'keys-back-to-achievements.png'));
          // Tab goes on from there, and Shift+Tab comes back.
          focusOn(await press('Tab'), SETTINGS_STOPS[SETTINGS_STOPS.indexOf(opener) + 1], `the Tab after ${panel}`);
          focusOn(await press('shift+Tab'), opener, `the Shift+Tab after ${panel}`);
        }
      }
      // A click on Back gives the focus back too, not drawn as the keyboard's.
      let now = await press('Return');
      assert.deepEqual(now.open, ['hsp']);
      const { left, top, right, bottom } = now.back;
      execFileSync('xdotool', ['mousemove', '--window', id, String(Math.round((left + right) / 2)),
        String(Math.round((top + bottom) / 2)), 'click', '1'], { timeout: 15000 });
      const clicked = reportOf(await shell.waitForLine(/clicked \{"keys"/, 15000));
      assert.deepEqual([clicked.open, clicked.id, clicked.visible], [['stp'], 'bHS', false], 'Back clicked');

      // At 800 x 600 the list is the Achievements panel's first stop, and
      // scrolls it.
      await place(800, 600);
      await tabTo('bA');
      await press('Return');
      now = await press('Tab');
      focusOn(now, 'achl', 'the list takes the focus');
      assert.ok(now.end > now.scrolled && now.scrolled === 0, `a list longer than its panel, seen from its top: ${JSON.stringify(now)}`);
      const from = now.scrolled;
      now = await press('Down');
      assert.ok(now.scrolled > from && now.scrolled < from + 60, `Down: ${now.scrolled}`);
      savePicture(id, join(dir, 'keys-achievements-list.png'));
      const line = now.scrolled - from;
      const before = now.scrolled;
      now = await press('Next');
      assert.ok(now.scrolled > before + 4 * line, `Page Down: ${now.scrolled}`);
      now = await press('End');
      // The zoomed panel may stop a pixel or two short of its whole height.
      assert.ok(now.end - now.scrolled < 3, `End: ${now.scrolled} of ${now.end}`);
      now = await press('Prior');
      assert.ok(now.scrolled < now.end, `Page Up: ${now.scrolled}`);
      now = await press('Home');
      assert.equal(now.scrolled, 0, 'Home');
      now = await press('Up');
      focusOn(now, 'achl', 'the list keeps the focus');
      assert.equal(now.scrolled, 0, 'Up at the start');
      now = await press('Escape');
      focusOn(now, 'bA', 'Escape from the list');

      // Every flag reached by Tab comes to rest wholly in sight, the last
      // one too, clear of "Fast (F)".
      await tabTo('bFl');
      await press('Return');
      const hidden = [];
      for (let i = 0; i < 60; i += 1) {
        now = await press('Tab');
        if (!now.whole) hidden.push(now.id);
        if (now.id === 'Vatican City') savePicture(id, join(dir, 'keys-last-flag.png'));
        if (now.id === 'bFB') break;
      }
      assert.deepEqual([now.id, hidden], ['bFB', []], 'every stop of the Flag panel seen whole');
      now = await press('Return');
      assert.deepEqual(now.open, ['stp'], 'the Flag panel left by Back');
      focusOn(now, 'bFl', 'the Flag panel left by Back');
      assert.deepEqual(pageErrors(shell), []);
    } finally {
      await shell.stop();
    }
  });
