// Profiles as a player meets them: the Profiles panel by mouse and
// keyboard, the welcome dialog's name, a run's hold on the current profile,
// and stored names, older versions' and hostile ones, on the test build with
// Playwright's installed clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { progressSuite, openPanel, reload, rowNames, stored, storedJSON, profileOf } from '../support/progress_page.mjs';

const { open } = progressSuite();

test('profiles: create, pick, delete with two clicks, flag and birthday, all kept over a reload', async () => {
  const g = await open();
  const { page } = g;
  await openPanel(page, '#bPr');
  assert.deepEqual(await rowNames(page), ['Mr. Murloton']);
  assert.equal(await page.isDisabled('#prl .pdel'), true, 'the last profile cannot be deleted');

  await page.fill('#pnm', 'Ann');
  await page.press('#pnm', 'Enter');
  assert.deepEqual(await rowNames(page), ['Mr. Murloton', 'Ann']);
  assert.equal(await page.textContent('#prl .pn.sel'), 'Ann');
  assert.equal(await page.inputValue('#nm'), 'Ann');
  await page.fill('#pnm', ' ANN ');
  await page.click('#prl button:text("Create")');
  assert.equal(await page.textContent('#prm'), 'That name is already taken.');
  await page.clock.runFor(3600);
  assert.equal(await page.textContent('#prm'), '', 'the message goes after 3.5 s');
  await page.fill('#pnm', 'Bo');
  await page.click('#prl button:text("Create")');
  assert.equal(await page.textContent('#prl .pn.sel'), 'Bo');

  // the current profile's flag and birthday
  await page.selectOption('[aria-label="Flag for Bo"]', 'norway');
  assert.equal((await profileOf(page, 'bo')).flag, 'norway');
  await page.fill('[aria-label="Birthday for Bo"]', '2001-03-04');
  assert.equal((await profileOf(page, 'bo')).bday, '2001-03-04');
  await page.click('#prl button:text("Hide")');
  assert.match(await page.textContent('#prl .act'), /Hidden/);
  assert.equal((await profileOf(page, 'bo')).bhide, true);

  await page.click('#prl .pn:text("Ann")');
  assert.equal(await page.textContent('#prl .pn.sel'), 'Ann');
  const boDelete = page.locator('#prl .pr', { hasText: 'Bo' }).locator('.pdel');
  await boDelete.click();
  assert.equal(await boDelete.textContent(), 'Sure?');
  await boDelete.click();
  assert.deepEqual(await rowNames(page), ['Mr. Murloton', 'Ann']);
  assert.equal(await profileOf(page, 'bo'), undefined);

  await reload(g);
  await openPanel(page, '#bPr');
  assert.deepEqual(await rowNames(page), ['Mr. Murloton', 'Ann']);
  assert.equal(await page.textContent('#prl .pn.sel'), 'Ann');
  assert.deepEqual(await storedJSON(page, 'murloski-slots'), ['Mr. Murloton', 'Ann', '', '', '']);
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('the Profiles panel keeps the keyboard as it is drawn afresh after each change', async () => {
  const g = await open({ 'murloski-slots': '["Ann","Bo","Cy"]', 'murloski-name': 'Ann' });
  const { page } = g;
  await openPanel(page, '#bPr');
  // The focused control: its name, the profile of its row, whether it shows as the keyboard's focus.
  const focused = () => page.evaluate(() => {
    const el = document.activeElement;
    if (el === document.body) return ['', '', false];
    return [el.getAttribute('aria-label') || el.placeholder || el.textContent,
      el.closest('.pr')?.querySelector('.pn')?.textContent ?? '', el.matches(':focus-visible')];
  });
  const tabTo = async (label, row) => {
    for (let i = 0; i < 20; i += 1) {
      await page.keyboard.press('Tab');
      const [at, atRow] = await focused();
      if (at === label && atRow === row) return;
    }
    assert.fail(`Tab never reached ${label} of ${row}`);
  };
  const keeps = async (label, row, what) => assert.deepEqual(await focused(), [label, row, true], what);

  await tabTo('Flag for Ann', 'Ann');
  const flags = await page.$$eval('#prl select option', (options) => options.map((o) => o.value));
  for (let step = 1; step <= 3; step += 1) {
    await page.keyboard.press('ArrowDown');
    assert.equal((await profileOf(page, 'ann')).flag, flags[step], `Down ${step}`);
    await keeps('Flag for Ann', 'Ann', `Down ${step}`);
  }
  await tabTo('Hide', 'Ann');
  await page.keyboard.press('Enter');
  await keeps('Show', 'Ann', 'Hide');
  await page.keyboard.press('Enter');
  await keeps('Hide', 'Ann', 'Show');

  // Delete, then a held Enter, which confirms nothing; a fresh Enter deletes,
  // and the name of the profile now in its place takes the focus over, so
  // two more Enters pick that profile and delete nothing.
  await tabTo('Delete', 'Bo');
  await page.keyboard.down('Enter');
  await page.keyboard.down('Enter');
  await page.keyboard.up('Enter');
  await keeps('Sure?', 'Bo', 'Enter on Delete');
  assert.deepEqual(await rowNames(page), ['Ann', 'Bo', 'Cy'], 'a held Enter does not confirm');
  await page.keyboard.press('Enter');
  assert.deepEqual(await rowNames(page), ['Ann', 'Cy']);
  assert.deepEqual(await storedJSON(page, 'murloski-slots'), ['Ann', '', 'Cy', '', '']);
  await keeps('Cy', 'Cy', 'after the delete');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  assert.deepEqual(await rowNames(page), ['Ann', 'Cy'], 'two more Enters delete nothing');
  assert.equal(await page.textContent('#prl .pn.sel'), 'Cy');
  await keeps('Cy', 'Cy', 'Pick');
  // Enter in the name field creates and stays in the new name field; Create
  // stays on Create.
  await tabTo('New profile name', '');
  await page.keyboard.type('Dee');
  await page.keyboard.press('Enter');
  await keeps('New profile name', '', 'Enter in the name field');
  await page.keyboard.type('Eve');
  await tabTo('Create', '');
  await page.keyboard.press('Enter');
  await keeps('Create', '', 'Create');
  assert.deepEqual(await rowNames(page), ['Ann', 'Dee', 'Cy', 'Eve']);
  // The last row's delete, of the current profile, hands over to the name of
  // the row above.
  await tabTo('Delete', 'Eve');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  assert.deepEqual(await rowNames(page), ['Ann', 'Dee', 'Cy']);
  assert.equal(await page.textContent('#prl .pn.sel'), 'Ann');
  await keeps('Cy', 'Cy', "after the last row's delete");

  // A click keeps the focus too, not shown as the keyboard's.
  await page.locator('#prl .pr', { hasText: 'Ann' }).locator('.pdel').click();
  assert.deepEqual(await focused(), ['Sure?', 'Ann', false]);
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('while a run is live only the current profile stays open to it', async () => {
  const g = await open({ 'murloski-slots': '["Ann","Bo"]', 'murloski-name': 'Ann' });
  const { page } = g;
  await page.keyboard.press('Space');
  await g.frames(5);
  await page.keyboard.press('Escape');
  await page.click('#bPr');
  assert.equal(await page.isDisabled('#prl .pn:text("Bo")'), true);
  assert.equal(await page.isDisabled('#prl .pn:text("Ann")'), false);
  assert.deepEqual(await page.$$eval('#prl .pdel', (b) => b.map((x) => x.disabled)), [true, true]);
  await page.click('#prl .pn:text("Ann")');
  assert.equal(await page.textContent('#prm'), 'Finish your run to switch profiles.');
  await page.fill('#pnm', 'Cy');
  await page.press('#pnm', 'Enter');
  assert.equal(await page.textContent('#prm'), 'Created. Switch after your run.');
  assert.equal(await page.textContent('#prl .pn.sel'), 'Ann');
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('the Enter that makes the fifth profile acts once, held too: the focus it moves to the current name takes no click', async () => {
  // [where, stepping into it, the message, the current profile after]
  const cases = [
    ['in a paused run', async (page, g) => {
      await page.keyboard.press('Space');
      await g.frames(5);
      await page.keyboard.press('Escape');
      await page.click('#bPr');
    }, 'Created. Switch after your run.', 'Ann'],
    ['outside a run', (page) => openPanel(page, '#bPr'), '', 'Eve'],
  ];
  // A held Enter's repeats follow the focus to the current name.
  const held = async (page) => {
    for (let i = 0; i < 3; i += 1) await page.keyboard.down('Enter');
    await page.keyboard.up('Enter');
  };
  // [how, pressing it, the controls it clicks]
  const presses = [
    ['Enter in the name field', (page) => page.keyboard.press('Enter'), []],
    ['a held Enter in the name field', held, []],
    ['a held Enter on Create', async (page) => {
      await page.keyboard.press('Tab');
      await held(page);
    }, ['Create']],
  ];
  for (const [place, enter, message, currentName] of cases) for (const [how, press, clicks] of presses) {
    const where = `${how} ${place}`;
    const g = await open({ 'murloski-slots': '["Ann","Bo","Cy","Dee"]', 'murloski-name': 'Ann' });
    const { page } = g;
    await enter(page, g);
    await page.evaluate(() => {
      window.clicked = [];
      document.getElementById('prl').addEventListener('click', (e) => window.clicked.push(e.target.textContent), true);
    });
    await page.fill('#pnm', 'Eve');
    await press(page);
    assert.equal(await page.textContent('#prm'), message, where);
    assert.deepEqual(await page.evaluate(() => window.clicked), clicks, `${where}: no other control clicked`);
    assert.deepEqual(await rowNames(page), ['Ann', 'Bo', 'Cy', 'Dee', 'Eve'], where);
    assert.equal(await page.textContent('#prl .pn.sel'), currentName, where);
    assert.equal(await page.inputValue('#nm'), currentName, where);
    assert.equal(await stored(page, 'murloski-name'), currentName, where);
    // The keyboard goes on from the current profile's name.
    assert.deepEqual(await page.evaluate(() => [document.activeElement.textContent, document.activeElement.matches(':focus-visible')]),
      [currentName, true], where);
    assert.deepEqual(g.errors, [], where);
    await g.close();
  }
});

test("Settings' Profiles button opens the list afresh: no delete mark and no message from before", async () => {
  const g = await open({ 'murloski-slots': '["Ann","Bo"]', 'murloski-name': 'Ann' });
  const { page } = g;
  const leftovers = [
    ['a name taken', async () => { await page.fill('#pnm', 'bo'); await page.press('#pnm', 'Enter'); }, 'That name is already taken.'],
    ['no name typed', () => page.click('#prl button:text("Create")'), 'Type a name first.'],
    ['a delete mark', () => page.locator('#prl .pr', { hasText: 'Bo' }).locator('.pdel').click(), ''],
    ['a mark and a message', async () => {
      await page.locator('#prl .pr', { hasText: 'Bo' }).locator('.pdel').click();
      await page.click('#prl button:text("Create")');
    }, 'Type a name first.'],
  ];
  await openPanel(page, '#bPr');
  for (const [label, leave, message] of leftovers) {
    await leave();
    assert.equal(await page.textContent('#prm'), message, label);
    await page.click('#bPB');
    await page.click('#bPr');
    assert.equal(await page.textContent('#prm'), '', `${label}: the message is gone`);
    assert.deepEqual(await page.$$eval('#prl .pdel', (b) => b.map((x) => x.textContent)), ['Delete', 'Delete'], `${label}: no mark`);
  }
  assert.deepEqual(await rowNames(page), ['Ann', 'Bo']);
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('the welcome dialog renames the first profile: in other letter case the record stays', async () => {
  const g = await open({
    'murloski-slots': '["Mr. Murloton"]', 'murloski-welcome': '1',
    'murloski-profiles': '{"mr. murloton":{"hat":"wizard","stat":{"tricks":7}}}',
  });
  const { page } = g;
  assert.equal(await g.shown('wlc'), true, 'an unanswered welcome asks again');
  await page.fill('#wnm', 'MR. murloton');
  await page.click('#wOk');
  assert.equal(await g.shown('wlc'), false);
  const profiles = await storedJSON(page, 'murloski-profiles');
  assert.deepEqual(Object.keys(profiles), ['mr. murloton']);
  assert.deepEqual([profiles['mr. murloton'].hat, profiles['mr. murloton'].stat.tricks], ['wizard', 7]);
  assert.deepEqual(await storedJSON(page, 'murloski-slots'), ['MR. murloton', '', '', '', '']);
  await reload(g);
  assert.equal(await g.shown('wlc'), false);
  assert.equal(await page.inputValue('#nm'), 'MR. murloton');
  assert.deepEqual(g.errors, []);
  await g.close();
});

test("a profile named as an older version's default name is still the current one after a restart", async () => {
  // [name, how it was made, the slots it was made among]
  const ways = {
    async 'typed at the welcome'(page, name) {
      await page.fill('#wnm', name);
      await page.click('#wOk');
    },
    async 'made by Create'(page, name) {
      await openPanel(page, '#bPr');
      await page.fill('#pnm', name);
      await page.press('#pnm', 'Enter');
      await page.click('#bPB');
    },
  };
  const starts = {
    'typed at the welcome': [{}, { firstRun: true }, []],
    // the last free slot, so all five are taken
    'made by Create': [{ 'murloski-slots': '["Ann","Bo","Cy","Dee"]', 'murloski-name': 'Ann' }, {}, ['Ann', 'Bo', 'Cy', 'Dee']],
  };
  for (const name of ['Murlo', 'Pancake', 'Player']) {
    for (const [way, make] of Object.entries(ways)) {
      const [storage, options, others] = starts[way];
      const label = `${name} ${way}`;
      const g = await open(storage, options);
      const { page } = g;
      await make(page, name);
      assert.equal(await page.inputValue('#nm'), name, label);
      await reload(g);
      assert.equal(await g.shown('wlc'), false, `${label}: no welcome after the restart`);
      assert.equal(await page.inputValue('#nm'), name, `${label}: the current name after the restart`);
      const slots = [...others, name];
      assert.deepEqual(await storedJSON(page, 'murloski-slots'), [...slots, '', '', '', ''].slice(0, 5), `${label}: no new slot`);
      assert.equal(await profileOf(page, 'mr. murloton'), undefined, label);
      await openPanel(page, '#bPr');
      assert.deepEqual(await rowNames(page), slots, label);
      assert.equal(await page.textContent('#prl .pn.sel'), name, label);
      assert.deepEqual(g.errors, [], label);
      await g.close();
    }
  }
  // An older version's default name that no slot holds is no name, as it was.
  const g = await open({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Pancake' });
  assert.equal(await g.page.inputValue('#nm'), 'Mr. Murloton');
  assert.deepEqual(await storedJSON(g.page, 'murloski-slots'), ['Ann', 'Mr. Murloton', '', '', '']);
  await g.close();
});

test('the welcome dialog and Create refuse a name of nothing that shows as they refuse one of spaces', async () => {
  const g = await open({}, { firstRun: true });
  const { page } = g;
  const refused = ['   ', '\u200b', '\u200c\u200d', '\u2060', '\ufeff', '\u00ad', ' \u200b\u3164 ', '\u2800\u2800\u2800',
    ' \u2800\u115f\u1160\uffa0\u180e\u034f\ufe0f\u2061\u2064 ', '\u{e0067}\u{e007f}\ufff9\ufffb\ufffc'];
  for (const text of refused) {
    await page.fill('#wnm', text);
    await page.click('#wOk');
    assert.equal(await page.textContent('#wlm'), 'Type a name first.', JSON.stringify(text));
    assert.equal(await g.shown('wlc'), true, JSON.stringify(text));
  }
  assert.deepEqual(await storedJSON(page, 'murloski-slots'), ['Mr. Murloton', '', '', '', '']);
  await page.fill('#wnm', '\u200bZo\u00eb');
  await page.click('#wOk');
  assert.equal(await g.shown('wlc'), false);
  assert.deepEqual(await storedJSON(page, 'murloski-slots'), ['\u200bZo\u00eb', '', '', '', '']);

  await openPanel(page, '#bPr');
  for (const text of refused) {
    await page.fill('#pnm', text);
    await page.click('#prl button:text("Create")');
    assert.equal(await page.textContent('#prm'), 'Type a name first.', JSON.stringify(text));
    assert.deepEqual(await rowNames(page), ['\u200bZo\u00eb'], JSON.stringify(text));
  }
  const shows = ['\u2800\u2801\u2800', '\u{1f468}\u200d\u{1f469}\u200d\u{1f467}', '\u05d3\u05e0\u05d4', 'Zoe\u0308'];
  for (const name of shows) {
    await page.fill('#pnm', name);
    await page.click('#prl button:text("Create")');
  }
  assert.deepEqual(await rowNames(page), ['\u200bZo\u00eb', ...shows]);
  assert.deepEqual(await storedJSON(page, 'murloski-slots'), ['\u200bZo\u00eb', ...shows]);
  assert.deepEqual(g.errors, []);
  await g.close();
});

test('hostile stored text shows as text, cut to 24 characters', async () => {
  const markup = '<img src=x onerror="window.__owned=1">';
  const g = await open({
    'murloski-slots': JSON.stringify([markup + 'x'.repeat(5000), 'Bo']),
    'murloski-name': 'Bo',
    'murloski-best': JSON.stringify({ dist: 5, style: 6, name: '<b>Bold</b> & co' }),
  });
  const { page } = g;
  await openPanel(page, '#bPr');
  assert.deepEqual(await rowNames(page), [markup.slice(0, 24), 'Bo']);
  await page.click('#bPB');
  await page.click('#bHS');
  assert.equal(await page.textContent('#hsl .hsbk:nth-child(2) .r:nth-child(2) span:last-child'), 'bBold/b  co');
  assert.equal(await page.$$eval('img', (i) => i.length), 0);
  assert.equal(await page.evaluate(() => window.__owned), undefined);
  assert.deepEqual(g.errors, []);
  await g.close();
});
