// The Gear panel by the keyboard in the real window (WebKitGTK under Xvfb),
// with the keys as the window sends them (xdotool): its item list is drawn
// afresh on every change, and the keyboard stays on the control in use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startShell, findWindow, pageErrors, keyPresser, reportOf, gameKeysProbe } from '../support/shell.mjs';

// On the game page: names the first profile Ann, opens the Gear panel and
// leaves the focus nowhere; then, after every key a player releases,
// reports the focused control (its text and the tab row it sits in, none
// for an item), whether it counts as the keyboard's focus, the worn body
// item, the tab that is on and whether the page has the keyboard at all.
const PROBE = gameKeysProbe({
  state: String.raw`const el = document.activeElement;
    return {
      keys, label: el === document.body ? '' : el.getAttribute('aria-label') || (el.querySelector('b')?.textContent ?? el.textContent),
      row: el.parentElement?.id === 'gll' ? '' : el.parentElement?.id ?? '', visible: el.matches(':focus-visible'),
      pageHasKeys: document.hasFocus(),
      worn: byId('gll')?.querySelector('.sel b')?.textContent ?? '', tab: byId('gtabs')?.querySelector('.on')?.textContent ?? '',
    };`,
  setUp: `for (const id of ['bT', 'bS']) byId(id).click();`,
});

test('the Gear panel keeps the keyboard: Enter on an item wears it and on a tab opens it, and Tab goes on from there',
  { timeout: 300000 }, async () => {
    const shell = startShell({ probe: PROBE });
    try {
      const id = findWindow('Murlo Varnek');
      const ready = reportOf(await shell.waitForLine(/ready \{"keys"/, 180000));
      assert.deepEqual([ready.tab, ready.worn], ['Accessories', 'No Scarf']);
      execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
      const press = keyPresser(shell);
      // Tab on to the control `label` in `row`, the page keeping the
      // keyboard at each stop.
      const tabTo = async (label, row) => {
        for (let i = 0; i < 40; i += 1) {
          const now = await press('Tab');
          assert.ok(now.pageHasKeys && now.label && now.visible,
            `Tab ${i + 1} toward ${label}: ${JSON.stringify(now)}`);
          if (now.label === label && now.row === row) return now;
        }
        throw new Error(`Tab never reached ${label}`);
      };
      const kept = (now, label, row, what) => assert.deepEqual([now.label, now.row, now.visible, now.pageHasKeys],
        [label, row, true, true], what);

      // [control, its row, what Enter made of it, the control the next Tab reaches]
      const cases = [
        ['Camera', '', (now) => assert.equal(now.worn, 'Camera'), 'Dog Tags'],
        ['Skis', 'gtabs', (now) => assert.equal(now.tab, 'Skis'), 'Hat'],
      ];
      for (const [label, row, pressed, next] of cases) {
        await tabTo(label, row);
        const now = await press('Return');
        pressed(now);
        kept(now, label, row, `Enter on ${label}`);
        const after = await press('Tab');
        assert.equal(after.label, next, `the Tab after ${label}`);
      }
      assert.deepEqual(pageErrors(shell), []);
    } finally {
      await shell.stop();
    }
  });
