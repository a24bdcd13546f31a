// The HUD lines, the pop-ups and the toasts as a player meets them: their
// texts and times, and where they stand against the pause menu, the panels,
// the start dialog and the run-over box. Test build, fake clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite, runOf } from '../support/game_page.mjs';
import { until } from '../support/wait.mjs';

const { open } = gameSuite();

test('the HUD: the avalanche line and its colours, invincibility, the inventory and the chainsaw', async () => {
  for (const players of [1, 2]) {
    const { page, errors, read, close } = await open({ storage: { 'murloski-players': String(players) } });
    await page.keyboard.press('Space');
    await page.clock.runFor(500);
    // Paused, so nothing moves; each case sets the runs, refreshes the HUD at
    // once and reads what it shows.
    const hud = (cases) => read((list) => {
      window.__murloTest.pauseGame();
      const seen = (id) => {
        const el = document.getElementById(id);
        if (!el.getClientRects().length) return null;
        return id.endsWith('avd') ? [el.textContent, getComputedStyle(el).backgroundColor] : el.textContent;
      };
      return list.map(({ gaps, y = 6000, invincible = 0, frags = 0 }) => {
        window.__murloTest.runs.forEach((r, i) => {
          r.y = y;
          r.avalanche = gaps[i] == null ? null : { y: y - gaps[i] * 6, age: 0, rumbleTimer: 0, lastBar: 0 };
        });
        Object.assign(window.__murloTest.runs[0], { invincible, frags });
        window.__murloTest.hudNow();
        return ['avd', 'p2avd', 'ivm', 'bG', 'sawc'].map(seen);
      });
    }, cases);
    const behind = players === 1 ? 'm behind' : 'm';
    const p2 = players === 1 ? null : ['Avalanche 20m', 'rgb(255, 156, 156)'];
    assert.deepEqual(await hud([
      { gaps: [30, 20] }, { gaps: [24, 20] }, { gaps: [60, 20] }, { gaps: [30, 20], y: 100050 * 6 + 30 * 6 },
      { gaps: [null, null], invincible: 4.25, frags: 1 }, { gaps: [null, null], frags: 2 },
    ]), [
      [['Avalanche 30' + behind, players === 1 ? 'rgb(255, 224, 138)' : 'rgb(255, 156, 156)'], p2, null, null, null],
      [['Avalanche 24' + behind, 'rgb(255, 156, 156)'], p2, null, null, null],
      // With two players the other's nearer avalanche colours both lines.
      [['Avalanche 60' + behind, players === 1 ? 'rgb(192, 192, 192)' : 'rgb(255, 156, 156)'], p2, null, null, null],
      [['Tsunami 30' + behind, players === 1 ? 'rgb(255, 224, 138)' : 'rgb(255, 156, 156)'],
        players === 1 ? null : ['Tsunami 20m', 'rgb(255, 156, 156)'], null, null, null],
      [null, null, 'Invincible4.3s', 'Inventory: 1 Frag', null],
      [null, null, null, 'Inventory: 2 Frags', null],
    ]);
    assert.deepEqual(errors, []);
    await close();
  }
});

test('pop-ups: the combo for 2.4 s, player 2 as a dog on the right half, two toasts in turn', async () => {
  // The profile has played with a friend before, so the start adds no toast.
  const { page, errors, read, text, shown, close } = await open({
    storage: { 'murloski-players': '2', 'murloski-profiles': '{"mr. murloton":{"ach":{"fren":1}}}' },
  });
  await page.keyboard.press('Space');
  await page.clock.runFor(300);
  await read(() => window.__murloTest.report.sayCombo(['Backflip', 'Front Flip', 'Cannonball'], 12345, 3, 2.4));
  assert.deepEqual(await read(() => [...document.getElementById('msg').children].map((e) => e.textContent)),
    ['Combo \u00d73', 'Backflip \u00b7 Front Flip \u00b7 Cannonball', '12,345 points']);
  await page.clock.runFor(2300);
  assert.equal(await shown('msg'), true);
  await page.clock.runFor(200);
  assert.equal(await shown('msg'), false, 'gone after 2.4 s');

  await read(() => {
    const t = window.__murloTest;
    t.withP(1, () => t.report.say2('Slippery murlo! +25', 1.2));
    t.withP(1, () => t.report.say('An murlo on the lift', 1.2));
  });
  assert.equal(await text('p2msg2'), 'Slippery dog! +25');
  assert.equal(await text('p2msg'), 'A dog on the lift');
  assert.equal(await shown('msg2'), false, "player 1's pop-up stays hidden");
  const centre = await read(() => {
    const r = document.getElementById('p2msg2').getBoundingClientRect();
    return (r.left + r.right) / 2 / innerWidth;
  });
  assert.ok(Math.abs(centre - 0.75) < 0.02, `centred at 75 %: ${centre}`);

  await read(() => {
    const t = window.__murloTest;
    t.report.toast('', 'Rocks earned', 'Right-click to throw');
    t.report.toast('far', 'Far Out', 'Reach 10,000m');
  });
  assert.equal(await text('toast'), 'Rocks earned \u2014 Right-click to throw');
  await page.clock.runFor(3100);
  assert.equal(await text('toast'), 'Rocks earned \u2014 Right-click to throw');
  await page.clock.runFor(200);
  assert.equal(await text('toast'), 'Achievement unlocked: Far Out \u2014 Reach 10,000m');
  await page.clock.runFor(3000);
  assert.equal(await shown('toast'), true);
  await page.clock.runFor(300);
  assert.equal(await shown('toast'), false);
  assert.deepEqual(errors, []);
  await close();
});

test('paused under a pop-up message, a click on the part it covers presses the button beneath', async () => {
  const cases = [
    // A custom world's seed, said as the run starts and paused at once, over Quit.
    ['Seed 1234', 'msg2', 'bQt', () => {}, async ({ text }) => assert.equal(await text('bQt'), 'Return to Desktop?')],
    // A near miss just before the pause, over Switch profile.
    ['Splinters missed you! +25', 'msg2', 'bPr',
      (read) => read(() => window.__murloTest.report.say2('Splinters missed you! +25', 1.2)),
      async ({ shown }) => assert.equal(await shown('prp'), true)],
  ];
  for (const [message, popup, button, say, pressed] of cases) {
    const g = await open({ storage: { 'murloski-world': '{"mode":"custom","custom":"1234"}' } });
    const { page, errors, read, text, close } = g;
    await page.keyboard.press('Space');
    await page.clock.runFor(300);
    await say(read);
    await page.keyboard.press('Escape');
    await page.clock.runFor(500);
    assert.equal(await text(popup), message);
    // Where the message stands over the button (it stays where it was drawn).
    const over = await read(([a, b]) => {
      const p = document.getElementById(a).getBoundingClientRect();
      const q = document.getElementById(b).getBoundingClientRect();
      const [left, top, right, bottom] = [Math.max(p.left, q.left), Math.max(p.top, q.top),
        Math.min(p.right, q.right), Math.min(p.bottom, q.bottom)];
      return right - left > 2 && bottom - top > 2 ? { x: (left + right) / 2, y: (top + bottom) / 2 } : null;
    }, [popup, button]);
    assert.ok(over, `${message}: covers part of ${button}`);
    await page.mouse.click(over.x, over.y);
    await pressed(g);
    assert.equal(await text(popup), message, `${message}: still shown`);
    assert.deepEqual(errors, []);
    await close();
  }
});

// Every control and label of the windows `ids` whose middle is covered by
// something outside its window, as the page draws it: the hit test with
// every element taking the pointer (the pop-ups take none, so the engine's
// own answer would look through them; the fade cover of the page's opening
// aside).
const coveredIn = (read, ids) => read((windows) => {
  const style = document.createElement('style');
  style.textContent = ':not(#fadeIn) { pointer-events: auto !important; }';
  document.head.append(style);
  const covered = [];
  for (const id of windows) {
    const win = document.getElementById(id);
    const w = win.getBoundingClientRect();
    for (const el of win.querySelectorAll('button, input, h2, h3, label, p, small')) {
      const r = el.getBoundingClientRect();
      if (r.width < 1 || r.height < 1 || (el.tagName !== 'INPUT' && !el.textContent.trim())) continue;
      // Scrolled out of its window, or out of the page's, it is not drawn.
      const [x, y] = [(r.left + r.right) / 2, (r.top + r.bottom) / 2];
      if (x < Math.max(0, w.left) || x > Math.min(innerWidth, w.right) || y < Math.max(0, w.top) || y > Math.min(innerHeight, w.bottom)) continue;
      const top = document.elementFromPoint(x, y);
      if (!win.contains(top)) covered.push(`${el.textContent.trim() || el.id} under ${top?.id || top?.tagName}`);
    }
  }
  style.remove();
  return covered;
}, ids);
const rectOf = (read, id) => read((k) => {
  const r = document.getElementById(k).getBoundingClientRect();
  return { x: r.left, y: r.top, width: r.width, height: r.height };
}, id);
// The picture of `clip` once two looks in a row agree: on a loaded machine
// the engine may not yet have drawn the last change.
const settledPicture = async (page, clip) => {
  let last = null;
  return until(async () => {
    const now = await page.screenshot({ clip });
    const same = last?.equals(now);
    last = now;
    return same && now;
  }, 'a settled picture', 20000);
};
// The largest difference of one colour channel between two pictures of one
// size, read in the page: the engine may draw a rounded corner's blend a
// level apart once a distant layer has gone, which no player sees, where
// anything drawn over a control differs by far more.
const pictureGap = (page, a, b) => page.evaluate(async (pictures) => {
  const pixels = async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return g.getImageData(0, 0, bitmap.width, bitmap.height).data;
  };
  const [one, two] = await Promise.all(pictures.map(pixels));
  if (one.length !== two.length) return Infinity;
  let gap = 0;
  for (let i = 0; i < one.length; i++) gap = Math.max(gap, Math.abs(one[i] - two[i]));
  return gap;
}, [a.toString('base64'), b.toString('base64')]);
const meet = (a, b) => a.x < b.x + b.width - 2 && b.x < a.x + a.width - 2 && a.y < b.y + b.height - 2 && b.y < a.y + a.height - 2;
// The toast as a player sees it: [its visibility, on top at its middle, inside the window, its text].
const toastSeen = (read) => read(() => {
  const t = document.getElementById('toast');
  const r = t.getBoundingClientRect();
  const style = document.createElement('style');
  style.textContent = ':not(#fadeIn) { pointer-events: auto !important; }';
  document.head.append(style);
  const top = document.elementFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  style.remove();
  return [getComputedStyle(t).visibility, t.contains(top), r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
    t.textContent];
});

test('paused under a message or a toast, the pause menu is on top: Quit and "Return to Desktop?" are seen, and the toast too', async () => {
  const say = (read) => read(() => window.__murloTest.report.say('360 Spin! +100', 2));
  const sayLow = (read) => read(() => window.__murloTest.report.say2('360 Spin! +100', 2, true));
  const toast = (read) => read(() => window.__murloTest.report.toast('far', 'Far Out', 'Reach 10,000m'));
  // [window size, what stands where Quit is, its element]
  const cases = [
    [{ width: 800, height: 600 }, say, 'msg'],
    [{ width: 1280, height: 800 }, sayLow, 'msg2'],
    [{ width: 800, height: 600 }, toast, 'toast'],
    [{ width: 1280, height: 800 }, toast, 'toast'],
  ];
  for (const [viewport, show, id] of cases) {
    const what = `${id} at ${viewport.width}x${viewport.height}`;
    const g = await open({ viewport });
    const { page, errors, read, text, shown, close } = g;
    await page.keyboard.press('Space');
    await page.clock.runFor(300);
    // Where Quit is going to be, as the run goes on.
    await show(read);
    await page.keyboard.press('Escape');
    await page.clock.runFor(200);
    assert.equal(await shown('bQt'), true, what);
    const quit = await rectOf(read, 'bQt');
    if (id !== 'toast') assert.ok(meet(await rectOf(read, id), quit), `${what}: the message stands where Quit is`);
    assert.deepEqual(await coveredIn(read, ['stp', 'qtw']), [], `${what}: nothing over the pause menu`);
    await page.mouse.click(quit.x + quit.width / 2, quit.y + quit.height / 2);
    assert.equal(await text('bQt'), 'Return to Desktop?', what);
    assert.deepEqual(await coveredIn(read, ['stp', 'qtw']), [], `${what}: nothing over the confirmation`);
    // What is drawn there is the button alone: the same with the pop-ups gone.
    await read(() => document.getElementById('fadeIn')?.remove());
    const clip = await rectOf(read, 'bQt');
    const drawn = await settledPicture(page, clip);
    const bare = await page.addStyleTag({ content: '#msg, #msg2, #toast { visibility: hidden !important; }' });
    const gap = await pictureGap(page, drawn, await settledPicture(page, clip));
    assert.ok(gap <= 8, `${what}: "Return to Desktop?" is drawn uncovered (a channel ${gap} apart)`);
    await bare.evaluate((tag) => tag.remove());
    // The message stands still through the pause; the toast is still seen,
    // clear of the menu, on top and inside the window.
    if (id === 'toast') {
      assert.deepEqual(await toastSeen(read), ['visible', true, true, 'Achievement unlocked: Far Out \u2014 Reach 10,000m'], what);
    } else {
      assert.equal(await shown(id), true, `${what}: the message is kept`);
    }
    assert.deepEqual(errors, []);
    await close();
  }
});

test('a message said under Run Settings lies beneath its windows; a toast with no room beside a panel waits, its time standing', async () => {
  for (const viewport of [{ width: 800, height: 600 }, { width: 1280, height: 800 }]) {
    const what = `${viewport.width}x${viewport.height}`;
    const { page, errors, read, text, shown, close } = await open({ viewport });
    await page.keyboard.press('Space');
    await page.clock.runFor(300);
    await page.keyboard.press('Escape');
    await page.click('#bRS');
    await page.click('#tAu');
    assert.equal(await text('msg2'), 'Aurora on at night');
    assert.deepEqual(await coveredIn(read, ['rsp']), [], `${what}: Run Settings`);
    await page.click('#bRSB');
    assert.deepEqual(await coveredIn(read, ['stp', 'qtw']), [], `${what}: Settings`);
    assert.equal(await shown('msg2'), true, `${what}: the message stands through the pause`);

    // The Flag panel fills the window at 800 x 600 and all but its top and
    // bottom at 1280 x 800: wherever the toast cannot stand clear of it, it
    // waits unseen, and its 3.2 s begin when it is seen.
    await page.click('#bFl');
    await read(() => window.__murloTest.report.toast('', 'Rocks earned', 'Right-click to throw'));
    await page.clock.runFor(200);
    assert.deepEqual(await coveredIn(read, ['flp']), [], `${what}: Flag`);
    const seenOverFlags = await read(() => getComputedStyle(document.getElementById('toast')).visibility === 'visible');
    await page.clock.runFor(5000);
    await page.click('#bFB');
    await page.clock.runFor(200);
    assert.equal(await text('toast'), 'Rocks earned \u2014 Right-click to throw', what);
    assert.equal(await read(() => getComputedStyle(document.getElementById('toast')).visibility), 'visible', what);
    assert.deepEqual(await coveredIn(read, ['stp', 'qtw']), [], `${what}: Settings with the toast`);
    if (seenOverFlags) {
      await page.clock.runFor(3200);
      assert.equal(await shown('toast'), false, `${what}: seen over the flags, its time ran there`);
    } else {
      await page.clock.runFor(2900);
      assert.equal(await shown('toast'), true, `${what}: its time runs only once seen`);
      await page.clock.runFor(400);
      assert.equal(await shown('toast'), false, what);
    }
    assert.deepEqual(errors, []);
    await close();
  }
});

// Every control of the windows `ids` that is not the topmost element at each
// of the points spread over it (its middle and, 4 px in, its corners), as the
// page draws it (pop-ups taking the pointer, as in coveredIn); the parts
// scrolled out of the page's window aside.
const controlsHiddenIn = (read, ids) => read((windows) => {
  const style = document.createElement('style');
  style.textContent = ':not(#fadeIn) { pointer-events: auto !important; }';
  document.head.append(style);
  const hidden = [];
  for (const id of windows) {
    for (const el of document.getElementById(id).querySelectorAll('button, input')) {
      const r = el.getBoundingClientRect();
      if (r.width < 1 || r.height < 1) continue;
      const [left, right] = [Math.max(0, r.left) + 4, Math.min(innerWidth, r.right) - 4];
      const [top, bottom] = [Math.max(0, r.top) + 4, Math.min(innerHeight, r.bottom) - 4];
      if (left > right || top > bottom) continue;
      const points = [[(left + right) / 2, (top + bottom) / 2], [left, top], [right, top], [left, bottom], [right, bottom]];
      const under = points.map(([x, y]) => document.elementFromPoint(x, y)).find((at) => !el.contains(at));
      if (under !== undefined) hidden.push(`${el.id || el.textContent} under ${under?.id || under?.tagName}`);
    }
  }
  style.remove();
  return hidden;
}, ids);

test('a toast stands clear of the start dialog and of the run-over box with its Restart button, and is still seen', async () => {
  const classic = '{"mode":"classic","custom":""}';
  // [window size, theme, world]
  const cases = [
    [{ width: 800, height: 600 }, 'gnomeg', classic],
    [{ width: 800, height: 600 }, 'gnome', '{"mode":"custom","custom":"1234"}'],
    [{ width: 1280, height: 800 }, 'gnomeg', classic],
  ];
  for (const [viewport, theme, world] of cases) {
    const what = `${viewport.width}x${viewport.height} ${theme} ${world}`;
    const { page, errors, read, shown, close } = await open({ viewport, storage: { 'murloski-theme': theme, 'murloski-world': world } });
    await read(() => window.__murloTest.report.toast('', 'Rocks earned', 'Right-click to throw'));
    await page.clock.runFor(100);
    assert.deepEqual(await controlsHiddenIn(read, ['col']), [], `${what}: the start dialog's controls`);
    assert.deepEqual(await coveredIn(read, ['ttl', 'col']), [], `${what}: the start dialog`);
    assert.deepEqual(await toastSeen(read), ['visible', true, true, 'Rocks earned \u2014 Right-click to throw'], `${what}: over the title`);
    await page.clock.runFor(3300);
    assert.equal(await shown('toast'), false, what);

    // A new profile's first crash, straight downhill, brings its achievement
    // as the run-over box comes up.
    await page.keyboard.press('Space');
    await until(async () => {
      await page.clock.runFor(250);
      return (await runOf(read)).mode === 'over';
    }, `${what}: the first crash`, 120000, 0);
    assert.deepEqual(await toastSeen(read), ['visible', true, true,
      'Achievement unlocked: Concussion \u2014 Crash for the first time (unlocks the bucket hat)'], `${what}: over the result`);
    assert.equal(await shown('go'), true, what);
    assert.deepEqual(await controlsHiddenIn(read, ['col']), [], `${what}: the run-over box's controls`);
    assert.deepEqual(await coveredIn(read, ['sts', 'dlg2']), [], `${what}: the run-over box`);
    assert.deepEqual(errors, []);
    await close();
  }
});
