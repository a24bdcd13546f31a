// The Gear, Flag, Achievements and High Scores panels by the keyboard: Enter
// keeps the focus where it pressed, every Tab stop is seen whole, clear of
// the HUD's buttons, and Tab with the scrolling keys brings every row into
// view, on the test build with Playwright's installed clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { THEMES } from '../support/game_page.mjs';
import { progressSuite, openPanel, profileOf } from '../support/progress_page.mjs';

const { open } = progressSuite();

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
  await g.close();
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
      await g.close();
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
  await g.close();
});

test('at every Tab stop of the Flag and Gear panels the focused control is seen whole, clear of the HUD buttons', async () => {
  for (const theme of THEMES) {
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
      await g.close();
    }
  }
});
