// Profiles, achievements, gear and flags as a player meets them: the
// Profiles, High Scores, Achievements, Gear and Flag panels and the secret
// word row, on the test build with Playwright's installed clock. Pictures
// of the panels go to build/artifacts/progress for people to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { serve, launchBrowser, webTestDir, distDir } from '../support/browser.mjs';
import { openGame } from '../support/game_page.mjs';

let server, browser;
before(async () => {
  server = await serve([webTestDir, distDir]);
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await server?.close(); });

// Stored values written once, before the first load only, so a reload
// reads what the game itself stored.
function seedOnce(entries) {
  if (sessionStorage.getItem('seeded')) return;
  sessionStorage.setItem('seeded', '1');
  for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
}
const open = (storage = {}, options = {}) => openGame(browser, server.origin, { init: seedOnce, arg: storage, ...options });

const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
const storedJSON = async (page, key) => JSON.parse(await stored(page, key));
const profileOf = async (page, key) => (await storedJSON(page, 'murloski-profiles'))[key];

// From the title: the cog opens Settings, then the panel's button.
async function openPanel(page, button) {
  await page.click('#bT');
  await page.click(button);
}
async function reload(g) {
  await g.page.reload();
  await g.page.waitForFunction(() => window.__murloTest);
  await g.frames(3);
}
// Holds the primary button on an element for `ms` of game clock.
async function hold(page, selector, ms) {
  await page.locator(selector).scrollIntoViewIfNeeded();
  const box = await page.locator(selector).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.clock.runFor(ms);
  await page.mouse.up();
}
const rowNames = (page) => page.$$eval('#prl .pn', (buttons) => buttons.map((b) => b.textContent));
const toastText = (page) => page.evaluate(() => document.getElementById('toast').textContent);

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
  await g.context.close();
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
  await g.context.close();
});

test('the Gear panel keeps the keyboard on an item, a tab and a sub-tab pressed by Enter', async () => {
  const g = await open({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann' });
  const { page } = g;
  await openPanel(page, '#bS');
  // The focused control: its text and the tab row it sits in (none for an
  // item), and whether it shows as the keyboard's focus.
  const focused = () => page.evaluate(() => {
    const el = document.activeElement;
    if (el === document.body) return ['', '', false];
    return [el.querySelector('b')?.textContent ?? el.textContent, el.parentElement.id === 'gll' ? '' : el.parentElement.id,
      el.matches(':focus-visible')];
  });
  const tabTo = async (label, row) => {
    for (let i = 0; i < 40; i += 1) {
      await page.keyboard.press('Tab');
      const [at, atRow] = await focused();
      if (at === label && atRow === row) return;
    }
    assert.fail(`Tab never reached ${label}`);
  };
  // [control, its row, what Enter made of it, the control the next Tab reaches]
  const cases = [
    ['Camera', '', async () => assert.equal((await profileOf(page, 'ann')).scarf, 'camera'), 'Dog Tags'],
    ['Skis', 'gtabs', async () => assert.equal(await page.textContent('#gtabs .on'), 'Skis'), 'Hat'],
    ['Snowboards', 'gsub', async () => assert.equal(await page.textContent('#gsub .on'), 'Snowboards'), 'Blue'],
    ['Hat', 'gtabs', async () => assert.equal(await page.isVisible('#gsub'), false), 'Power'],
  ];
  for (const [label, row, pressed, next] of cases) {
    await tabTo(label, row);
    await page.keyboard.press('Enter');
    await pressed();
    assert.deepEqual(await focused(), [label, row, true], `Enter on ${label} keeps the keyboard there`);
    await page.keyboard.press('Tab');
    assert.equal((await focused())[0], next, `the Tab after ${label}`);
  }
  assert.deepEqual(g.errors, []);
  await g.context.close();
});

// Whether `el` is seen whole: its corners (inside a rounded or joined edge)
// and its middle show the element itself, neither scrolled out of its
// panel or the window nor covered (by the HUD's buttons, say). Page code,
// given to the page by `withSeenWhole`.
function seenWhole(el) {
  const r = el.getBoundingClientRect();
  const x = Math.min(6, r.width / 4), y = Math.min(6, r.height / 4);
  const points = [[r.left + x, r.top + y], [r.right - x, r.top + y], [r.left + x, r.bottom - y], [r.right - x, r.bottom - y],
    [(r.left + r.right) / 2, (r.top + r.bottom) / 2]];
  return r.width > 2 && points.every(([px, py]) => el.contains(document.elementFromPoint(px, py)));
}
const withSeenWhole = (page) => page.addScriptTag({ content: seenWhole.toString() });

// Six daily records, so that High Scores is taller than the window too.
const DAILY_BESTS = JSON.stringify(Object.fromEntries([1, 2, 3, 4, 5, 6].map((d) =>
  [`normal|Daily 2026-03-0${d}`, { dist: 1000 * d, pts: 10 * d, name: 'Ann' }])));

// The panels that scroll: [the Settings button that opens it, the panel,
// what a player reads in it].
const SCROLLING_PANELS = [
  ['#bA', 'achp', '#achp h2, #achc, #achl > *'],
  ['#bFl', 'flp', '#flp h2, #flb > p, #fll > button'],
  ['#bS', 'scp', '#scp h2, #scv, #chB, #gtabs > button, #gll > button, #ghint'],
  ['#bHS', 'hsp', '#hsp h2, #hsl h3, #hsl .r'],
];

test('by Tab and the scrolling keys alone every row and heading of a panel that scrolls comes into view', async () => {
  for (const [width, height] of [[800, 600], [1280, 800]]) {
    for (const [opener, panel, parts] of SCROLLING_PANELS) {
      const where = `${panel} at ${width} x ${height}`;
      const g = await open({ 'murloski-seedbest': DAILY_BESTS }, { viewport: { width, height } });
      const { page, read } = g;
      await withSeenWhole(page);
      await openPanel(page, opener);
      await read(() => document.activeElement?.blur());
      const seen = new Set();
      const look = async () => {
        const now = await read((s) => [...document.querySelectorAll(s)].flatMap((el, n) => (window.seenWhole(el) ? [n] : [])), parts);
        for (const i of now) seen.add(i);
      };
      const scrolled = () => read((id) => [document.getElementById(id).scrollTop, document.getElementById('ov').scrollTop], panel);
      await look();
      // Each stop of Tab on the way to Back, pressing Down there for as long
      // as it scrolls.
      for (let stop = 0; ; stop += 1) {
        assert.ok(stop < 100, `${where}: Tab never reaches Back`);
        await page.keyboard.press('Tab');
        await look();
        for (let before = await scrolled(), presses = 0; presses < 200; presses += 1) {
          await page.keyboard.press('ArrowDown');
          await look();
          const now = await scrolled();
          if (now.join() === before.join()) break;
          before = now;
        }
        if (await read((id) => document.activeElement === document.querySelector(`#${id} .back`), panel)) break;
      }
      const missed = await read(([s, found]) => [...document.querySelectorAll(s)].flatMap((el, n) =>
        (found.includes(n) ? [] : [el.id || el.textContent.trim().slice(0, 40)])), [parts, [...seen]]);
      assert.deepEqual(missed, [], `${where}: never in view`);
      assert.deepEqual(g.errors, []);
      await g.context.close();
    }
  }
});

test('the Achievements list takes the focus and scrolls by Down, Up, Page Down, Page Up, Home and End', async () => {
  const g = await open({}, { viewport: { width: 800, height: 600 } });
  const { page, read } = g;
  await openPanel(page, '#bA');
  await read(() => document.activeElement?.blur());
  await page.keyboard.press('Tab');
  assert.deepEqual(await read(() => [document.activeElement.id, document.activeElement.matches(':focus-visible')]),
    ['achl', true], 'the first stop is the list');
  const at = () => read(() => {
    const box = document.getElementById('achp');
    return { top: box.scrollTop, end: box.scrollHeight - box.clientHeight, page: box.clientHeight };
  });
  // Taking the focus it leaves the panel at its top, the heading and count in sight.
  const start = await at();
  assert.ok(start.top === 0 && start.end > start.page, `a list longer than its panel, seen from its top: ${JSON.stringify(start)}`);
  // A zoomed panel's scroll position comes in fractions of a pixel.
  const atEnd = (now) => Math.abs(now.top - now.end) < 1;
  // [key, where it takes the panel from where the last left it]
  const cases = [
    ['ArrowDown', (was, now) => now.top > was.top && now.top - was.top < 60],
    ['ArrowUp', (was, now) => now.top < was.top && was.top - now.top < 60],
    ['PageDown', (was, now) => now.top - was.top >= was.page / 2 && now.top - was.top < was.page],
    ['PageDown', (was, now) => now.top - was.top >= was.page / 2 || atEnd(now)],
    ['PageUp', (was, now) => now.top < was.top && was.top - now.top < was.page],
    ['End', (was, now) => atEnd(now)],
    ['ArrowDown', (was, now) => atEnd(now)],
    ['Home', (was, now) => now.top === 0],
  ];
  for (const [key, fine] of cases) {
    const was = await at();
    await page.keyboard.press(key);
    const now = await at();
    assert.ok(fine(was, now), `${key}: ${was.top} to ${now.top}`);
  }
  await page.keyboard.press('Tab');
  assert.equal(await read(() => document.activeElement.id), 'bRA', 'Tab goes on to Reset Achievements');
  assert.deepEqual(g.errors, []);
  await g.context.close();
});

test('at every Tab stop of the Flag and Gear panels the focused control is seen whole, clear of the HUD buttons', async () => {
  for (const theme of ['classic', 'win10', 'win10d', 'gnome', 'gnomed', 'gnomeg']) {
    for (const [opener, panel] of [['#bFl', 'flp'], ['#bS', 'scp']]) {
      const g = await open({ 'murloski-theme': theme }, { viewport: { width: 800, height: 600 } });
      const { page, read } = g;
      await withSeenWhole(page);
      await openPanel(page, opener);
      await read(() => document.activeElement?.blur());
      const covered = [];
      for (let stop = 0; stop < 80; stop += 1) {
        await page.keyboard.press('Tab');
        const at = await read(() => {
          const el = document.activeElement;
          // The corners of its focus ring, which no HUD button may cover either.
          const r = el.getBoundingClientRect();
          const ring = [[r.left - 3, r.top - 3], [r.right + 3, r.top - 3], [r.left - 3, r.bottom + 3], [r.right + 3, r.bottom + 3]]
            .map(([x, y]) => document.elementFromPoint(x, y)?.closest('#pad, #bT')?.id).filter(Boolean);
          return { name: el.id || el.textContent.trim(), whole: window.seenWhole(el), ring, back: el.classList.contains('back') };
        });
        if (!at.whole || at.ring.length) covered.push(`${at.name}${at.ring.length ? ', ring under ' + at.ring : ''}`);
        if (at.back) break;
      }
      assert.deepEqual(covered, [], `${theme}, ${panel}: covered at their Tab stop`);
      assert.deepEqual(g.errors, []);
      await g.context.close();
    }
  }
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
  await g.context.close();
});

test('the Enter that makes the fifth profile acts once: the focus it moves to the current name takes no click', async () => {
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
  for (const [where, enter, message, currentName] of cases) {
    const g = await open({ 'murloski-slots': '["Ann","Bo","Cy","Dee"]', 'murloski-name': 'Ann' });
    const { page } = g;
    await enter(page, g);
    await page.evaluate(() => {
      window.clicked = [];
      document.getElementById('prl').addEventListener('click', (e) => window.clicked.push(e.target.textContent), true);
    });
    await page.fill('#pnm', 'Eve');
    await page.keyboard.press('Enter');
    assert.equal(await page.textContent('#prm'), message, where);
    assert.deepEqual(await page.evaluate(() => window.clicked), [], `${where}: no control clicked`);
    assert.deepEqual(await rowNames(page), ['Ann', 'Bo', 'Cy', 'Dee', 'Eve'], where);
    assert.equal(await page.textContent('#prl .pn.sel'), currentName, where);
    assert.equal(await page.inputValue('#nm'), currentName, where);
    assert.equal(await stored(page, 'murloski-name'), currentName, where);
    // The keyboard goes on from the current profile's name.
    assert.deepEqual(await page.evaluate(() => [document.activeElement.textContent, document.activeElement.matches(':focus-visible')]),
      [currentName, true], where);
    assert.deepEqual(g.errors, [], where);
    await g.context.close();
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
  await g.context.close();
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
  await g.context.close();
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
      await g.context.close();
    }
  }
  // An older version's default name that no slot holds is no name, as it was.
  const g = await open({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Pancake' });
  assert.equal(await g.page.inputValue('#nm'), 'Mr. Murloton');
  assert.deepEqual(await storedJSON(g.page, 'murloski-slots'), ['Ann', 'Mr. Murloton', '', '', '']);
  await g.context.close();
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
  await g.context.close();
});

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
  await g.context.close();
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
  await g.context.close();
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
  await g.context.close();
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
  await g.context.close();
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
  await g.context.close();
});

test('a 24-letter wide name stays inside the High Scores panel, clear of its label, in every theme', async () => {
  const wide = 'W'.repeat(24);
  const best = JSON.stringify({ dist: 130, style: 260, name: wide });
  // [window size, theme]
  const cases = [
    ...['classic', 'win10', 'win10d', 'gnome', 'gnomed', 'gnomeg'].map((theme) => [{ width: 1280, height: 800 }, theme]),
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
    await g.context.close();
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
    await g.context.close();
  }
});
