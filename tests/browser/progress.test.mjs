// Achievements, gear, flags and scores as a player meets them: the reset
// buttons, the secret word row, the Flag Collector, the Gear panel and the
// High Scores panel, on the test build with Playwright's installed clock.
// Pictures of the panels go to build/artifacts/progress for people to look
// at. Profiles: profiles; the panels by the keyboard: panel_keys.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { THEMES } from '../support/game_page.mjs';
import { progressSuite, openPanel, reload, stored, storedJSON, profileOf, toastText } from '../support/progress_page.mjs';

const { open } = progressSuite();

// Holds the primary button on an element for `ms` of game clock.
async function hold(page, selector, ms) {
  await page.locator(selector).scrollIntoViewIfNeeded();
  const box = await page.locator(selector).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.clock.runFor(ms);
  await page.mouse.up();
}

test('reset buttons confirm only after 10 s of holding; Reset Achievements keeps secret items, character, flag and birthday', async () => {
  const g = await open({
    'murloski-slots': '["Ann"]', 'murloski-name': 'Ann',
    'murloski-best': '{"dist":900,"style":1200,"name":"Ann"}',
    'murloski-best-normal': '{"dist":400,"style":500,"name":"Ann"}',
    'murloski-seedbest': '{"normal|Daily 2026-03-01":{"dist":9,"pts":10,"name":"Ann"}}',
    'murloski-profiles': JSON.stringify({ ann: { ach: { dingo: 1, legend: 1 }, stat: { tricks: 3 }, char: 'fox', flag: 'japan',
      bday: '1990-07-04', codes: { cone: 1 }, hat: 'cone', scarf: 'red' } }),
  });
  const { page } = g;
  await openPanel(page, '#bHS');
  await hold(page, '#bRH', 9900);
  assert.equal(await page.textContent('#bRH'), 'Reset High Scores');
  assert.equal((await storedJSON(page, 'murloski-best')).dist, 900, '9.9 s changes nothing');
  await page.focus('#bRH');
  for (const key of ['Enter', 'Space']) await page.keyboard.press(key);
  await page.clock.runFor(11000);
  assert.equal((await storedJSON(page, 'murloski-best')).dist, 900, 'the keyboard cannot confirm');
  const box = await page.locator('#bRH').boundingBox();
  await page.mouse.move(box.x + 5, box.y + 5);
  await page.mouse.down();
  await page.clock.runFor(4900);
  assert.equal(await page.textContent('#bRH'), 'Keep holding... 5.1 s');
  await page.clock.runFor(5100);
  await page.mouse.up();
  assert.deepEqual(await storedJSON(page, 'murloski-best'), { dist: 0, style: 0, name: '' });
  assert.deepEqual(await storedJSON(page, 'murloski-best-normal'), { dist: 0, style: 0, name: '' });
  assert.deepEqual(await storedJSON(page, 'murloski-seedbest'), {});
  assert.equal(await page.$$eval('#hsl .hsbk', (b) => b.length), 2);

  await page.click('#bHB');
  await page.click('#bA');
  assert.equal(await page.textContent('#achc'), '2 of 53 unlocked for Ann');
  await hold(page, '#bRA', 10000);
  assert.equal(await page.textContent('#achc'), '0 of 53 unlocked for Ann');
  const rec = await profileOf(page, 'ann');
  assert.deepEqual(rec.ach, {});
  assert.deepEqual([rec.char, rec.flag, rec.bday, rec.codes, rec.hat, rec.scarf], ['fox', 'japan', '1990-07-04', { cone: 1 }, 'none', 'none']);
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('a secret word in upper case with spaces unlocks its item once; other texts never tell', async () => {
  const g = await open();
  const { page } = g;
  await page.click('#bT');
  await page.fill('#cdi', '  BRAMBLEQ  ');
  await page.click('#cdb');
  assert.equal(await page.textContent('#cdm'), 'Unlocked: Kippah!');
  assert.equal(await page.$eval('#cdm', (m) => m.classList.contains('ok')), true);
  assert.equal(await page.inputValue('#cdi'), '');
  assert.equal(await toastText(page), 'Achievement unlocked: Summoner \u2014 Unlock an item with a secret word');
  await page.fill('#cdi', 'brambleq');
  await page.press('#cdi', 'Enter');
  assert.equal(await page.textContent('#cdm'), 'Already unlocked: Kippah.');
  assert.equal(await page.$eval('#cdm', (m) => m.classList.contains('ok')), false);
  for (const word of ['toString', '__proto__', 'glimmer fox']) {
    await page.fill('#cdi', word);
    await page.press('#cdi', 'Enter');
    assert.equal(await page.textContent('#cdm'), "That word doesn't unlock anything.", word);
  }
  await page.click('#bS');
  await page.click('#gtabs button:text("Hat")');
  assert.equal(await page.isVisible('#gll button:has-text("Kippah")'), true);
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('the 39th different flag unlocks the Flag Collector, the earlier ones chosen on another day', async () => {
  const g = await open();
  const { page } = g;
  await openPanel(page, '#bFl');
  const flags = await page.$$eval('#fll button', (b) => b.map((x) => x.dataset.flag).filter((id) => id !== 'none'));
  assert.equal(flags.length, 39);
  for (const id of flags.slice(0, 20)) await page.click(`#fll button[data-flag="${id}"]`);
  await page.click(`#fll button[data-flag="${flags[0]}"]`);
  assert.equal(await page.$eval('#fll .sel', (b) => b.dataset.flag), flags[0]);

  await page.clock.setSystemTime(new Date('2026-03-05T10:00:00'));
  await reload(g);
  await openPanel(page, '#bFl');
  for (const id of flags.slice(20, 38)) await page.click(`#fll button[data-flag="${id}"]`);
  assert.notEqual(await toastText(page), 'Achievement unlocked: Flag Collector \u2014 Select every flag at least once');
  await page.click(`#fll button[data-flag="${flags[38]}"]`);
  assert.equal(await toastText(page), 'Achievement unlocked: Flag Collector \u2014 Select every flag at least once');
  assert.equal(await stored(page, 'murloski-flag'), flags[38]);
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('the Gear panel wears usable items only, cycles the characters and edits player 2 apart', async () => {
  const g = await open({
    'murloski-slots': '["Ann"]', 'murloski-name': 'Ann', 'murloski-players': '2',
    'murloski-profiles': JSON.stringify({ ann: { ach: { pyro: 1, dingo: 1, fren: 1 }, codes: { kippah: 1 }, wp: 'flame' } }),
  });
  const { page } = g;
  await openPanel(page, '#bS');
  assert.equal(await page.textContent('#gpB'), 'Player 1');
  assert.equal(await page.textContent('#scn'), 'No scarf, blue skis, fire breath');
  await page.click('#gtabs button:text("Hat")');
  await page.click('#gll button:has-text("Wizard")');
  assert.equal((await profileOf(page, 'ann')).hat, 'wizard');
  assert.equal(await page.textContent('#gll .sel b'), 'Wizard\u00a0Hat');
  await page.hover('#gll button:has-text("Santa")');
  assert.equal(await page.textContent('#ghint'), 'Santa Hat \u2014 Locked: Reach 50,000m');
  await page.click('#gll button:has-text("Santa")');
  assert.equal((await profileOf(page, 'ann')).hat, 'wizard', 'a locked card does nothing');
  await page.click('#gll button:has-text("Kippah")');
  assert.equal(await page.textContent('#scn'), 'No scarf, blue skis, kippah', 'the kippah takes the hat and the fire breath');

  await page.click('#chB');
  assert.equal(await page.textContent('#chB'), 'Character: Husky');
  assert.equal(await toastText(page), 'Achievement unlocked: Good Boi \u2014 Change yourself into a dog');
  await page.click('#chB');
  await page.click('#chB');
  assert.equal(await page.textContent('#chB'), 'Character: Murlo', 'the rabbit is not unlocked');

  await page.click('#gpB');
  assert.equal(await page.textContent('#gpB'), 'Player 2');
  assert.equal(await page.textContent('#chB'), 'Character: Husky');
  await page.click('#gtabs button:text("Skis")');
  await page.click('#gll button:has-text("Red")');
  assert.deepEqual(await storedJSON(page, 'murloski-p2gear'), ['none', 'red', 'none', 'none', 'husky', 'none']);
  assert.equal((await profileOf(page, 'ann')).ski, 'blue');

  await reload(g);
  await openPanel(page, '#bS');
  await page.click('#gpB');
  await page.click('#gtabs button:text("Skis")');
  assert.equal(await page.textContent('#gll .sel b'), 'Red');
  assert.match(await page.textContent('#scn'), /red skis/);
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('a 24-letter wide name stays inside the High Scores panel, clear of its label, in every theme', async () => {
  const wide = 'W'.repeat(24);
  const best = JSON.stringify({ dist: 130, style: 260, name: wide });
  // [window size, theme]
  const cases = [
    ...THEMES.map((theme) => [{ width: 1280, height: 800 }, theme]),
    [{ width: 640, height: 480 }, 'classic'],
    [{ width: 800, height: 600 }, 'gnome'],
  ];
  for (const [viewport, theme] of cases) {
    const what = `${viewport.width}x${viewport.height} ${theme}`;
    const g = await open({
      'murloski-slots': JSON.stringify([wide, '', '', '', '']), 'murloski-name': wide, 'murloski-theme': theme,
      'murloski-best-normal': best, 'murloski-best': best,
      'murloski-seedbest': JSON.stringify({ 'normal|Daily 2026-03-04': { dist: 130, pts: 260, name: wide } }),
    }, { viewport });
    const { page } = g;
    await openPanel(page, '#bHS');
    // Each line of the name's text against the panel's inner edges and the row's label.
    const strays = await page.evaluate(() => {
      const panel = document.getElementById('hsp');
      const p = panel.getBoundingClientRect();
      const [left, right] = [p.left + panel.clientLeft, p.right - panel.clientLeft];
      const out = [];
      for (const row of document.querySelectorAll('#hsl .r')) {
        const [label, value] = row.children;
        if (label.textContent !== 'Player') continue;
        const range = document.createRange();
        range.selectNodeContents(value);
        const l = label.getBoundingClientRect();
        for (const line of range.getClientRects()) {
          if (line.left < left - 0.5 || line.right > right + 0.5) out.push(`${value.textContent}: ${line.left}..${line.right} outside ${left}..${right}`);
          if (line.left < l.right && line.top < l.bottom && l.top < line.bottom) out.push(`${value.textContent}: over its label`);
        }
      }
      return out;
    });
    assert.deepEqual(strays, [], what);
    assert.deepEqual(await page.$$eval('#hsl .r', (rows) => rows.filter((r) => r.firstChild.textContent === 'Player')
      .map((r) => r.lastChild.textContent)), [wide, wide, wide], `${what}: the whole name`);
    assert.deepEqual(g.errors, []);
    await g.close();
  }
});

test('pictures of the progression panels', async () => {
  const dir = resolve('build/artifacts/progress');
  mkdirSync(dir, { recursive: true });
  const profiles = JSON.stringify({ ann: {
    ach: { varnek: 1, legend: 1, peak: 1, pyro: 1, boarders: 1, ouch: 1, dingo: 1, buried: 1, hop: 1 },
    stat: { tricks: 30, trees: 4, cannon: 7 }, scarf: 'blue', hat: 'beanier', ski: 'surf_red', wp: 'flame', char: 'fox',
    flag: 'japan', bday: '1990-07-04', codes: { kippah: 1 } } });
  for (const theme of ['gnomeg', 'classic', 'win10d']) {
    const g = await open({
      'murloski-slots': '["Ann","Bo","","",""]', 'murloski-name': 'Ann', 'murloski-profiles': profiles, 'murloski-theme': theme,
      'murloski-best': '{"dist":12345,"style":54321,"name":"Ann"}',
      'murloski-seedbest': '{"pro|Daily 2026-03-02":{"dist":1900,"pts":3000,"name":"Bo"}}',
    });
    const { page } = g;
    // The black cover fades on the browser's own clock; it is not what these
    // pictures show.
    await g.read(() => document.getElementById('fadeIn')?.remove());
    for (const [button, name] of [['#bS', 'gear'], ['#bFl', 'flag'], ['#bA', 'achievements'], ['#bPr', 'profiles'], ['#bHS', 'scores']]) {
      await openPanel(page, button);
      await g.frames(2);
      await page.screenshot({ path: join(dir, `${theme}-${name}.png`) });
      await page.click('#bT');
    }
    assert.deepEqual(g.errors, []);
    await g.close();
  }
});
