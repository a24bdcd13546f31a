// The keyboard focus at every Tab stop of Settings and of the Profiles
// panel in each of the six themes: the theme's outline, and the order of the
// stops round the page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite, THEMES } from '../support/game_page.mjs';
import { FOCUS } from '../support/focus.mjs';

const { open } = gameSuite();

test('with Settings open every Tab stop shows the theme\'s focus, and Tab goes round the page', async () => {
  for (const theme of THEMES) {
    const { page, errors, read, close } = await open({ storage: { 'murloski-theme': theme } });
    await page.clock.runFor(200);
    await page.click('#bT');
    await read(() => document.activeElement?.blur());
    const focused = () => read(() => {
      const el = document.activeElement;
      const style = getComputedStyle(el);
      return { id: el.id || el.tagName, visible: el.matches(':focus-visible'),
        outline: `${style.outlineStyle} ${style.outlineWidth}` };
    });
    const walk = async (key, count) => {
      const ids = [];
      for (let i = 0; i < count; i += 1) {
        await page.keyboard.press(key);
        const at = await focused();
        assert.ok(at.visible && at.outline === FOCUS[theme], `${theme}: ${key} stop ${i + 1} at ${at.id} shows ${at.outline}`);
        ids.push(at.id);
      }
      return ids;
    };
    // Settings, its Quit box, then the cog, Fast and Sound.
    const round = ['bPr', 'bS', 'bFl', 'bA', 'bHS', 'bCh', 'bRS', 'bTh', 'vV', 'vS', 'vM', 'cdi', 'cdb',
      'bC', 'bSB', 'bQt', 'bT', 'bF', 'bM'];
    // Twice round forwards: from Sound straight back to Switch profile.
    assert.deepEqual(await walk('Tab', 2 * round.length), [...round, ...round], theme);
    // And backwards from Sound, round to Sound again.
    assert.deepEqual(await walk('Shift+Tab', round.length), [...round].reverse().slice(1).concat('bM'), theme);
    assert.deepEqual(errors, []);
    await close();
  }
});

test("every Tab stop of the Profiles panel, its flag drop-down and date field included, shows the theme's focus", async () => {
  for (const theme of THEMES) {
    const { page, errors, read, close } = await open({ storage: { 'murloski-theme': theme } });
    await page.clock.runFor(200);
    await page.click('#bT');
    await page.click('#bPr');
    await read(() => document.activeElement?.blur());
    // Once round the page's controls: the panel's, then the cog, Fast and Sound.
    const stops = [];
    for (let i = 0; i < 30; i += 1) {
      await page.keyboard.press('Tab');
      const at = await read(() => {
        const el = document.activeElement;
        const style = getComputedStyle(el);
        return { name: el.id || el.getAttribute('aria-label') || el.textContent, outline: `${style.outlineStyle} ${style.outlineWidth}` };
      });
      if (stops[0] === at.name && stops.at(-1) !== at.name) break;
      assert.equal(at.outline, FOCUS[theme], `${theme}: Tab ${i + 1} at ${at.name}`);
      stops.push(at.name);
    }
    const names = [...new Set(stops)];
    assert.deepEqual(names, ['Mr. Murloton', 'Flag for Mr. Murloton', 'Birthday for Mr. Murloton', 'Hide', 'pnm', 'Create',
      'bPB', 'bT', 'bF', 'bM'], theme);
    assert.deepEqual(errors, []);
    await close();
  }
});
