// The Settings panel and the panels it opens, by the keyboard in the real
// window (WebKitGTK under Xvfb), with the keys as the window sends them
// (xdotool): leaving a panel by Back or Escape hands the keyboard back to
// the button that opened it, and a click on Back does too. Pictures go to
// build/artifacts/real-window. The Achievements list and the Flag panel
// by the keys: scroll_keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { pageErrors, reportOf } from '../support/shell.mjs';
import { savePicture } from '../support/screen.mjs';
import { settingsByKeys } from '../support/settings_keys.mjs';

// The Settings panel's Tab stops in order.
const SETTINGS_STOPS = ['bPr', 'bS', 'bFl', 'bA', 'bHS', 'bCh', 'bRS', 'bTh', 'vV', 'vS', 'vM', 'cdi', 'cdb', 'bC', 'bSB'];
// [the Settings button, its panel, its Back, whether Escape leaves it on the title]
// (Flag, whose Back lies past forty flags, is left at the end.)
const PANELS = [['bA', 'achp', 'bB', true], ['bS', 'scp', 'bB2', true], ['bTh', 'thp', 'bThB', false], ['bRS', 'rsp', 'bRSB', false], ['bPr', 'prp', 'bPB', false], ['bHS', 'hsp', 'bHB', false]];

test('leaving a panel of Settings by Back or Escape hands the keyboard back to its button, and a click on Back does too',
  { timeout: 600000 }, async () => {
    const { shell, id, pictures, place, press, tabTo, focusOn } = await settingsByKeys();
    try {
      await place(1280, 800);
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
          if (panel === 'achp' && way === 'Back') savePicture(id, join(pictures, 'keys-back-to-achievements.png'));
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
      assert.deepEqual(pageErrors(shell), []);
    } finally {
      await shell.stop();
    }
  });
