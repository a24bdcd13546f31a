// The Settings panel by the keyboard in the real window (WebKitGTK under
// Xvfb), with the keys as the window sends them (xdotool), for the tests of
// its panels' keys.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { startShell, findWindow, keyPresser, reportOf, gameKeysProbe, placeWindow, WINDOW_RECT_SCRIPT } from './shell.mjs';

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
    addEventListener('mouseup', () => whenStill(state, (json) => console.log('clicked ' + json)), true);`,
});

// GNOME (Gray)'s focus, the default theme: 2 px solid, zoomed with the
// panel (the Gear panel has a scale of its own).
const isFocus = (outline) => /^solid (?!0px)[\d.]+px$/.test(outline);

// Starts the shell, which is ready with Settings open and the focus
// nowhere; returns the shell, its window, the folder for its pictures
// (build/artifacts/real-window), and ways to set the window's size (which
// gives it the keyboard), to press a key and read the page's report after
// it, to Tab on to a control and to check a report's focus.
export async function settingsByKeys() {
  const pictures = resolve('build/artifacts/real-window');
  mkdirSync(pictures, { recursive: true });
  const shell = startShell({ probe: PROBE });
  try {
    const id = findWindow('Murlo Varnek');
    const ready = reportOf(await shell.waitForLine(/ready \{"keys"/, 180000));
    assert.deepEqual([ready.open, ready.id], [['stp'], ''], 'ready with Settings open, the focus nowhere');
    const place = async (width, height) => {
      await placeWindow(id, { x: 0, y: 0, width, height });
      execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
    };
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
    return { shell, id, pictures, place, press, tabTo, focusOn };
  } catch (e) {
    await shell.stop();
    throw e;
  }
}
