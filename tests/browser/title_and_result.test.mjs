// The title and the result as a player meets them: the start dialog's
// difficulty, world and seed, the Daily line, the stored name in the name
// field, the pause menu and the result, and the result's heading. Test
// build, fake clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite, runOf } from '../support/game_page.mjs';

const { open } = gameSuite();

test('a stored name reaches the name field and the result; the pause menu offers no way to start', async () => {
  const name = 'Ann <b>B</b>';
  const { page, errors, read, text, shown, close } = await open({ storage: { 'murloski-name': name } });
  assert.equal(await read(() => document.getElementById('nm').value), name);
  assert.equal(await text('ovH'), 'Welcome Back!');
  await page.keyboard.press('Space');
  await page.clock.runFor(1000);
  await page.keyboard.press('Escape');
  assert.equal(await read(() => window.__murloTest.paused), true);
  for (const id of ['stp', 'qtw', 'bRs', 'bSB']) assert.equal(await shown(id), true, id);
  for (const id of ['go', 'col', 'sts', 'wlc']) assert.equal(await shown(id), false, id);
  assert.equal(await text('stwho'), 'Playing as ' + name);

  // Nothing under the pause menu starts a run: keys, or Enter in a slider.
  const before = await runOf(read);
  await page.keyboard.press('Space');
  await page.keyboard.press('Enter');
  await page.focus('#vV');
  await page.keyboard.press('Enter');
  await page.clock.runFor(500);
  assert.deepEqual(await runOf(read), before);
  assert.equal(await read(() => window.__murloTest.paused), true);

  await page.click('#bSB');
  assert.equal(await read(() => window.__murloTest.paused), false);
  await page.clock.runFor(500);
  await read(() => window.__murloTest.over('crash'));
  assert.equal(await text('ovT'), `New high score, ${name}!`);
  assert.equal(await read(() => JSON.parse(localStorage.getItem('murloski-best-normal')).name), name);
  assert.deepEqual(await read(() => ['ovT', 'stwho', 'ovH'].map((id) => document.getElementById(id).children.length)),
    [0, 0, 0], 'the name stays text');
  assert.deepEqual(errors, []);
  await close();
});

test('the result screen keeps its own heading while Profiles sets the title; the title box gets the title back', async () => {
  const { page, errors, read, text, shown, close } = await open({
    storage: { 'murloski-slots': '["Ann","Bo"]', 'murloski-name': 'Ann' },
  });
  for (const [cause, heading] of [['crash', 'Wipeout!'], ['avalanche', 'Buried!']]) {
    await page.keyboard.press('Space');
    await page.clock.runFor(500);
    await read((why) => window.__murloTest.over(why), cause);
    assert.equal(await text('ovH'), heading, cause);
    // Each of these sets the title: opening Profiles, picking and creating a profile.
    await page.click('#bT');
    await page.click('#bPr');
    assert.equal(await text('ovH'), heading, `${cause}: Profiles opened`);
    await page.click('#prl .pn:text("Bo")');
    assert.equal(await text('ovH'), heading, `${cause}: a profile picked`);
    await page.fill('#pnm', 'Cy' + cause);
    await page.press('#pnm', 'Enter');
    assert.equal(await text('ovH'), heading, `${cause}: a profile created`);
    assert.equal(await text('stwho'), 'Playing as Cy' + cause, `${cause}: the Settings header follows the profile`);
    await page.click('#bT');
    assert.equal(await shown('sts'), true, `${cause}: back on the result screen`);
    assert.equal(await text('ovH'), heading, `${cause}: back on the result screen`);
  }
  // Switching the number of players leaves the result for the title box.
  await page.click('#bT');
  await page.click('#bRS');
  await page.click('#bNP');
  await page.click('#bRSB');
  await page.click('#bSB');
  assert.equal(await shown('ttl'), true);
  assert.equal(await read(() => document.getElementById('ovH').parentElement.id), 'ttl');
  assert.equal(await text('ovH'), 'Welcome Back!');
  assert.deepEqual(errors, []);
  await close();
});

test('the start dialog: difficulty and world choices with their texts, and a custom seed of digits', async () => {
  const { page, errors, read, text, shown, close } = await open({
    storage: { 'murloski-seedbest': JSON.stringify({ 'pro|Daily 2026-03-04': { dist: 12345, pts: 1, name: 'x' } }) },
  });
  assert.equal(await text('dsc'), 'Normal: No avalanche. Just you and the slope.');
  await page.click('#dP');
  assert.equal(await text('dsc'), 'Professional: An avalanche chases you after 1,500m.');
  assert.deepEqual(await read(() => ['dB', 'dP'].map((id) => document.getElementById(id).className)), ['', 'sel']);
  assert.equal(await read(() => localStorage.getItem('murloski-diff2')), 'pro');
  await page.click('#wD');
  assert.equal(await text('wsc'), 'Daily seed: 03/04/2026 (Professional). Best 12,345m.');
  await page.click('#dB');
  assert.equal(await text('wsc'), 'Daily seed: 03/04/2026 (Normal).');
  assert.equal(await shown('wS'), false);
  await page.click('#wU');
  assert.equal(await shown('wS'), true);
  assert.equal(await shown('wsc'), false);
  await page.fill('#wS', '12a3-4');
  assert.equal(await read(() => document.getElementById('wS').value), '1234');
  assert.deepEqual(await read(() => JSON.parse(localStorage.getItem('murloski-world'))), { mode: 'custom', custom: '1234' });
  assert.equal(await read(() => window.__murloTest.world.worldSeed.seed !== 0), true, 'applied at once between runs');
  await page.keyboard.press('Enter');
  assert.equal((await runOf(read)).mode, 'play', 'Enter in the seed field starts');
  assert.equal(await read(() => window.__murloTest.run.world), 'Seed 1234');
  assert.deepEqual(errors, []);
  await close();
});

test("the start dialog's Daily line shows the best a Daily run has just set, on either difficulty", async () => {
  const { page, errors, read, text, close } = await open();
  await page.click('#wD');
  // [difficulty button, its name, where the run ends in units]
  for (const [button, name, y] of [['#dB', 'Normal', 780], ['#dP', 'Professional', 1302]]) {
    await page.click(button);
    assert.equal(await text('wsc'), `Daily seed: 03/04/2026 (${name}).`, name);
    await page.keyboard.press('Space');
    await page.clock.runFor(300);
    await read((at) => {
      const t = window.__murloTest;
      t.run.y = at;
      t.over('crash');
    }, y);
    assert.equal(await text('ovT'), 'New best for 03/04/2026, Mr. Murloton!', name);
    assert.equal(await text('wsc'), `Daily seed: 03/04/2026 (${name}). Best ${Math.floor(y / 6)}m.`, name);
  }
  assert.deepEqual(errors, []);
  await close();
});
