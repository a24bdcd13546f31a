// The Achievements list and the Flag panel by the keyboard in the real
// window (WebKitGTK under Xvfb), with the keys as the window sends them
// (xdotool): the list, text alone, takes the focus and scrolls by the keys,
// and every flag reached by Tab comes to rest whole, the last one clear of
// the HUD's buttons. Pictures go to build/artifacts/real-window.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pageErrors } from '../support/shell.mjs';
import { savePicture } from '../support/screen.mjs';
import { settingsByKeys } from '../support/settings_keys.mjs';

test('at 800 x 600 the Achievements list takes the focus and scrolls by the keys, and every flag reached by Tab comes to rest whole',
  { timeout: 600000 }, async () => {
    const { shell, id, pictures, place, press, tabTo, focusOn } = await settingsByKeys();
    try {
      // At 800 x 600 the list is the Achievements panel's first stop, and
      // scrolls it.
      await place(800, 600);
      await tabTo('bA');
      await press('Return');
      let now = await press('Tab');
      focusOn(now, 'achl', 'the list takes the focus');
      assert.ok(now.end > now.scrolled && now.scrolled === 0, `a list longer than its panel, seen from its top: ${JSON.stringify(now)}`);
      const from = now.scrolled;
      now = await press('Down');
      assert.ok(now.scrolled > from && now.scrolled < from + 60, `Down: ${now.scrolled}`);
      savePicture(id, join(pictures, 'keys-achievements-list.png'));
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
        if (now.id === 'Vatican City') savePicture(id, join(pictures, 'keys-last-flag.png'));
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
