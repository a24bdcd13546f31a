// The keyboard focus against what lies beside it, at every Tab stop of the
// title, the result, Settings and Themes in each of the six themes, with a
// picture of each kind of control focused (build/artifacts/focus). The
// panels of cards and lists: focus_contrast_panels.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { gameSuite, THEMES } from '../support/game_page.mjs';
import { focusGame, walkFocus } from '../support/focus.mjs';

const { open } = gameSuite();
const dir = resolve('build/artifacts/focus');

// Each screen: how to reach it from the title, and the kinds of control that
// must be among its stops. Each is reached in a game of its own: muted, or
// over the result, the others would be other screens.
const SCREENS = [
  ['title, muted', async (page) => { await page.click('#bM'); }, ['selected', 'pressed', 'plain']],
  ['result', async (page, read) => {
    await page.keyboard.press('Space');
    await page.clock.runFor(500);
    await read(() => window.__murloTest.over('crash'));
  }, ['selected', 'plain']],
  ['Settings', async (page) => { await page.click('#bT'); }, ['pressed', 'plain']],
  ['Themes', async (page) => { await page.click('#bT'); await page.click('#bTh'); }, ['selected', 'plain']],
];

for (const theme of THEMES) {
  test(`${theme}: every Tab stop of the title, the result, Settings and Themes shows its focus at 3:1 against what lies beside it, on selected and pressed controls too`, async () => {
    mkdirSync(dir, { recursive: true });
    const faults = [];
    for (const screen of SCREENS) {
      const game = await focusGame(open, theme);
      await walkFocus(game, theme, screen, dir, faults);
      assert.deepEqual(game.errors, []);
      await game.close();
    }
    assert.deepEqual(faults, []);
  });
}
