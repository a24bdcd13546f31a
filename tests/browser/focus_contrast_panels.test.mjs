// The keyboard focus against what lies beside it, at every Tab stop of the
// Gear, Flag and Achievements panels in each of the six themes, with a
// picture of each kind of control focused (build/artifacts/focus): worn,
// locked and plain cards, the active tab and the Achievements list.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { resolve } from 'node:path';
import { gameSuite, THEMES } from '../support/game_page.mjs';
import { focusGame, walkFocus } from '../support/focus.mjs';

const { open } = gameSuite();
const dir = resolve('build/artifacts/focus');

// Each screen: how to reach it from the one before (the first from the
// title), and the kinds of control that must be among its stops.
const SCREENS = [
  ['Gear', async (page) => { await page.click('#bT'); await page.click('#bS'); },
    ['active tab', 'worn card', 'card', 'locked card']],
  ['Gear, Skis', async (page) => { await page.click('#gtabs [data-tab="ski"]'); }, ['active tab', 'worn card', 'card']],
  ['Flag', async (page) => { await page.click('#bB2'); await page.click('#bFl'); }, ['worn card', 'card']],
  ['Achievements', async (page) => { await page.click('#bFB'); await page.click('#bA'); }, ['list', 'plain']],
];

for (const theme of THEMES) {
  test(`${theme}: every Tab stop of the Gear, Flag and Achievements panels shows its focus at 3:1 against what lies beside it, on worn cards and the active tab too`, async () => {
    mkdirSync(dir, { recursive: true });
    const faults = [];
    const game = await focusGame(open, theme);
    for (const screen of SCREENS) await walkFocus(game, theme, screen, dir, faults);
    assert.deepEqual(game.errors, []);
    await game.close();
    assert.deepEqual(faults, []);
  });
}
