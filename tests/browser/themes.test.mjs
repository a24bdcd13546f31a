// The six themes: the stored choice, the body classes, the cog, the slope's
// colours under the system's dark mode, the interface scale, and a
// screenshot of the title and of a run in each (build/artifacts/themes).
// The keyboard focus of each theme: focus_stops and focus_contrast.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { gameSuite, THEMES } from '../support/game_page.mjs';

const { open } = gameSuite();
const bodyClasses = (read) => read(() => document.body.className);

test('a stored theme outside the six, or none, starts GNOME (Gray)', async () => {
  for (const stored of ['term', '', null]) {
    const { errors, read, close } = await open({ storage: stored === null ? {} : { 'murloski-theme': stored } });
    assert.equal(await bodyClasses(read), 'modern light w10 gnomeg', String(stored));
    assert.equal(await read(() => localStorage.getItem('murloski-theme')), 'gnomeg');
    assert.equal(await read(() => document.getElementById('thv').textContent), 'GNOME (Gray)');
    assert.deepEqual(errors, []);
    await close();
  }
});

test('Gray to Dark changes the classes in one step and the cog from dark to light', async () => {
  const { page, errors, read, close } = await open({ storage: { 'murloski-players': '2' } });
  // A pixel in the middle of the right-hand tooth of the 64 x 64 flat cog.
  const cogPixel = () => read(() => [...document.getElementById('gear').getContext('2d').getImageData(58, 32, 1, 1).data]);
  assert.deepEqual(await cogPixel(), [0x2b, 0x2b, 0x2b, 255]);
  await read(() => {
    window.__classChanges = [];
    new MutationObserver((records) => {
      records.forEach(() => window.__classChanges.push(document.body.className));
    }).observe(document.body, { attributes: true, attributeFilter: ['class'] });
  });
  await page.click('#bT');
  await page.click('#bTh');
  await page.click('#thGD');
  assert.deepEqual(await read(() => window.__classChanges), ['modern w10 gnomed two']);
  assert.deepEqual(await cogPixel(), [0xf3, 0xf3, 0xf3, 255]);
  assert.deepEqual(await read(() => [...document.querySelectorAll('#thl .sel')].map((b) => b.id)), ['thGD']);
  assert.equal(await read(() => document.getElementById('thv').textContent), 'GNOME (Dark)');
  await page.click('#thC');
  assert.equal(await bodyClasses(read), 'two');
  assert.equal(await read(() => document.getElementById('gear').width), 16, 'the classic cog is 16 x 16 pixels');
  assert.equal(await read(() => getComputedStyle(document.getElementById('gear')).width), '32px');
  assert.equal(await read(() => localStorage.getItem('murloski-theme')), 'classic');
  assert.deepEqual(errors, []);
  await close();
});

test('with the system in dark mode the slope is #dbe6f6 in every theme, and follows a change at once', async () => {
  const { page, errors, read, close } = await open({ colorScheme: 'dark' });
  const slope = () => read(() => [
    getComputedStyle(document.documentElement).getPropertyValue('--snow').trim(),
    window.__murloTest.themeColors.snow, window.__murloTest.themeColors.trail,
  ]);
  for (const theme of THEMES) {
    await read((id) => window.__murloTest.setTheme(id), theme);
    assert.deepEqual(await slope(), ['#dbe6f6', '#dbe6f6', '#a6b9d9'], theme);
  }
  // The page hears of the change when it next renders, on the browser's own
  // clock rather than the installed one: wait for it in real time.
  const settles = async (want) => {
    let seen;
    for (const end = Date.now() + 20000; Date.now() < end;) {
      seen = await slope();
      if (seen[1] === want[1]) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.deepEqual(seen, want);
  };
  await page.emulateMedia({ colorScheme: 'light' });
  await settles(['#f4f8ff', '#f4f8ff', '#b9cbe6']);
  await page.emulateMedia({ colorScheme: 'dark' });
  await settles(['#dbe6f6', '#dbe6f6', '#a6b9d9']);
  assert.deepEqual(errors, []);
  await close();
});

test('the interface scale is 0.5 in a window 450 px wide and 1 from 900 x 720 up', async () => {
  for (const [width, height, scale] of [[450, 700, 0.5], [900, 720, 1], [1280, 800, 1], [675, 720, 0.75]]) {
    const { errors, read, close } = await open({ viewport: { width, height } });
    const zoom = await read(() => ['hud', 'stk', 'msg', 'bT'].map((id) => Number(getComputedStyle(document.getElementById(id)).zoom)));
    assert.deepEqual(zoom, [scale, scale, scale, scale], `${width} x ${height}`);
    assert.deepEqual(errors, []);
    await close();
  }
});

test('the panels that scroll end inside the window at every interface scale, and open at their start', async () => {
  const { page, errors, read, close } = await open({ viewport: { width: 450, height: 400 } });
  for (const [width, height] of [[450, 400], [800, 600], [1920, 1080]]) {
    await page.setViewportSize({ width, height });
    await page.clock.runFor(100);
    for (const [opener, panel] of [['#bA', 'achp'], ['#bFl', 'flp'], ['#bS', 'scp']]) {
      await page.click('#bT');
      await page.click(opener);
      // The panel's rectangle on the screen, whether the engine reports it zoomed or not.
      const [top, bottom, scrolled] = await read((id) => {
        const el = document.getElementById(id);
        const probe = document.createElement('div');
        probe.style.cssText = 'position:fixed;width:100px;height:1px;zoom:0.5';
        document.body.append(probe);
        const zoom = probe.getBoundingClientRect().width > 75 ? parseFloat(getComputedStyle(el).zoom) : 1;
        probe.remove();
        const r = el.getBoundingClientRect();
        return [r.top * zoom, r.bottom * zoom, el.scrollTop];
      }, panel);
      assert.ok(top >= 0 && bottom <= height, `${panel} at ${width} x ${height}: ${top}..${bottom}`);
      // It opens at its start, also after it was left scrolled to its end.
      assert.equal(scrolled, 0, `${panel} at ${width} x ${height}: opened at its start`);
      await read((id) => { const el = document.getElementById(id); el.scrollTop = el.scrollHeight; }, panel);
      await page.click(`#${panel} .back`);
      await page.click('#bSB');
    }
  }
  assert.deepEqual(errors, []);
  await close();
});

// Screen rectangles of the visible elements among `ids`.
function boxes(ids) {
  const out = {};
  for (const id of ids) {
    const el = document.getElementById(id);
    if (!el || !el.getClientRects().length || getComputedStyle(el).visibility === 'hidden') continue;
    const r = el.getBoundingClientRect();
    out[id] = [r.left, r.top, r.right, r.bottom];
  }
  return out;
}
const apart = (a, b) => a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];

function assertNothingOverlaps(found, label) {
  const ids = Object.keys(found);
  for (let i = 0; i < ids.length; i++) {
    for (let j = i + 1; j < ids.length; j++) {
      assert.ok(apart(found[ids[i]], found[ids[j]]), `${label}: ${ids[i]} overlaps ${ids[j]}`);
    }
  }
}

test('screenshots of every theme: the title and a run, readable and with nothing overlapping', async () => {
  const dir = resolve('build/artifacts/themes');
  mkdirSync(dir, { recursive: true });
  for (const theme of THEMES) {
    const { page, errors, read, close } = await open({ storage: { 'murloski-theme': theme, 'murloski-diff2': 'pro' } });
    // The black cover fades on the browser's own clock; it is not what these
    // pictures show.
    await read(() => document.getElementById('fadeIn')?.remove());
    const title = await read(boxes, ['hud', 'bT', 'pad', 'stk']);
    assert.equal(Object.keys(title).length, 4, `${theme}: ${Object.keys(title)}`);
    assertNothingOverlaps(title, `${theme} title`);
    await page.screenshot({ path: join(dir, `${theme}-title.png`) });

    await page.keyboard.press('Space');
    await page.clock.runFor(3000);
    await read(() => {
      const t = window.__murloTest;
      const r = t.run;
      r.frags = 2;
      r.invincible = 5;
      r.avalanche = { y: r.y - 40 * 6, age: 0, rumbleTimer: 0, lastBar: 0 };
      t.report.sayCombo(['Backflip', 'Front Flip', 'Cannonball'], 4321, 3, 2.4);
      t.report.say2('Nice dodge +25', 1.2);
      t.report.toast('first', 'First Steps', 'Ski your first run');
    });
    await page.clock.runFor(300);
    const run = await read(boxes, ['hud', 'bT', 'pad', 'bG', 'avd', 'ivm', 'msg', 'msg2', 'toast']);
    assert.equal(Object.keys(run).length, 9, `${theme}: ${Object.keys(run)}`);
    assertNothingOverlaps(run, `${theme} run`);
    await page.screenshot({ path: join(dir, `${theme}-run.png`) });
    assert.deepEqual(errors, []);
    await close();
  }
});
