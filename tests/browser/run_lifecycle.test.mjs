// The run lifecycle in the test build of the page, on Playwright's fake clock:
// frames come only when the test lets time pass.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launchBrowser, openPage, webTestDir, returningPlayer } from '../support/browser.mjs';

let server, browser;
before(async () => { server = await serve([webTestDir]); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await server?.close(); });

const T0 = new Date('2026-03-04T10:00:00').getTime();

// Opens the game with the clock paused soon after boot; `init` runs before
// the page's script (seeding storage, breaking it...).
async function openGame(init, arg) {
  const opened = await openPage(browser);
  if (init) await opened.page.addInitScript(init, arg);
  await opened.page.addInitScript(returningPlayer);
  await opened.page.clock.install({ time: T0 });
  await opened.page.goto(`${server.origin}/game.html`);
  // Room enough for a slow page load: the installed clock runs on meanwhile.
  await opened.page.clock.pauseAt(T0 + 30000);
  return opened;
}

const game = (page, fn, arg) => page.evaluate(fn, arg);
const runOf = (page, i = 0) => game(page, (k) => {
  const r = window.__murloTest.runs[k];
  return { mode: r.mode, runTime: r.runTime, anim: r.anim, frags: r.frags, avalanche: r.avalanche };
}, i);
const textOf = (page, id) => game(page, (k) => document.getElementById(k).textContent, id);
const shown = (page, id) => game(page, (k) => getComputedStyle(document.getElementById(k)).display !== 'none', id);

test('frames: one capped step per frame, and a pause freezes game time while drawing goes on', async () => {
  const { context, page, errors } = await openGame();
  await page.keyboard.press('Space');
  await page.clock.runFor(200);
  const playing = await runOf(page);
  assert.equal(playing.mode, 'play');
  assert.ok(playing.runTime > 0.15 && playing.runTime <= 0.2 + 1e-9, `runTime ${playing.runTime}`);

  await page.clock.fastForward(2000);
  const later = await runOf(page);
  assert.ok(Math.abs(later.runTime - playing.runTime - 0.05) < 1e-9, 'a 2 s gap is one 0.05 s step');

  await game(page, () => {
    window.__murloTest.run.avalanche = { y: 10, age: 0, rumbleTimer: 0, lastBar: 0 };
    window.__murloTest.pauseGame();
  });
  const frames = await game(page, () => window.__murloTest.frameWork.count);
  const paused = await runOf(page);
  await page.clock.runFor(1000);
  const stillPaused = await runOf(page);
  assert.deepEqual(stillPaused, paused);
  assert.ok(await game(page, () => window.__murloTest.frameWork.count) >= frames + 50, 'frames go on while paused');
  assert.equal(await shown(page, 'ov'), true);

  await game(page, () => window.__murloTest.resumeGame());
  await page.clock.runFor(100);
  const resumed = await runOf(page);
  assert.ok(resumed.runTime - paused.runTime <= 0.1 + 1e-9, 'resuming causes no jump');
  assert.equal(await shown(page, 'ov'), false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a finished run shows its result, with stored names set as text', async () => {
  const { context, page, errors } = await openGame(() => {
    localStorage.setItem('murloski-best-normal', JSON.stringify({ dist: 1, style: 1, name: 'old' }));
  });
  await game(page, () => { document.getElementById('nm').value = '<img src=x onerror=f()>'; });
  await page.keyboard.press('Space');
  await page.clock.runFor(1000);
  await game(page, () => window.__murloTest.over('crash'));
  assert.equal(await textOf(page, 'ovH'), 'Wipeout!');
  assert.equal(await textOf(page, 'ovT'), 'New high score, <img src=x onerror=f()>!');
  assert.equal(await game(page, () => document.querySelectorAll('#ov img, #sts img').length), 0);
  assert.equal(await textOf(page, 'go'), 'Restart run (Space)');
  assert.equal(await shown(page, 'sts'), true);
  const stored = await game(page, () => JSON.parse(localStorage.getItem('murloski-best-normal')));
  assert.ok(stored.dist > 1 && stored.name === '<img src=x onerror=f()>');
  await page.keyboard.press('Space');
  assert.equal((await runOf(page)).mode, 'play');
  assert.equal(await shown(page, 'ov'), false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('result rows that would read zero are left out', async () => {
  const { context, page, errors } = await openGame();
  const cases = [
    // air time (s), climbed (units) -> the rows shown of the two
    [0.04, 2, []],
    [0.05, 3, ['Air time 0.1s', 'Climbed 1m']],
  ];
  for (const [airTime, climbed, rows] of cases) {
    await page.keyboard.press('Space');
    await page.clock.runFor(100);
    const seen = await game(page, ([a, c]) => {
      const t = window.__murloTest;
      Object.assign(t.run, { airTime: a, climbed: c });
      t.over('crash');
      return [...document.querySelectorAll('#stsb .rl .r')]
        .map((r) => `${r.children[0].textContent} ${r.children[1].textContent}`)
        .filter((text) => /^(Air time|Climbed) /.test(text));
    }, [airTime, climbed]);
    assert.deepEqual(seen, rows, `air time ${airTime}, climbed ${climbed}`);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('two players: separate restarts, a shared result, and a player switch back to the title', async () => {
  const { context, page, errors } = await openGame(() => localStorage.setItem('murloski-players', '2'));
  assert.equal(await game(page, () => window.__murloTest.players), 2);
  await page.keyboard.press('Space');
  await page.clock.runFor(500);
  assert.equal((await runOf(page, 1)).mode, 'play');

  await game(page, () => {
    const t = window.__murloTest;
    t.runs[0].frags = 3;
    t.withP(0, () => t.over('crash'));
  });
  assert.equal(await shown(page, 'wp1'), true);
  assert.equal(await game(page, () => document.getElementById('wp1').style.left), '25%');
  assert.match(await textOf(page, 'wp1'), /^Wipeout!\d+m · \d+ pts · 0:00\.\d\d$/);
  assert.equal(await shown(page, 'ov'), false);

  const p2Before = await game(page, () => window.__murloTest.runs[1]);
  await page.keyboard.press('Space');
  const [p1, p2] = [await runOf(page, 0), await runOf(page, 1)];
  assert.deepEqual([p1.mode, p1.frags, p1.runTime], ['play', 3, 0], 'player 1 restarts alone with its frags');
  assert.equal(p2.mode, 'play');
  assert.ok(p2.runTime > 0.4);
  assert.ok(await game(page, (old) => window.__murloTest.runs[1].runTime === old.runTime, p2Before));
  assert.equal(await shown(page, 'wp1'), false);

  await game(page, () => {
    const t = window.__murloTest;
    for (const r of t.runs) Object.assign(r, { y: 600, maxY: 600, runTime: 10, style: 7 });
    t.withP(1, () => t.over('crash'));
  });
  assert.equal(await shown(page, 'wp2'), true);
  assert.equal(await game(page, () => document.getElementById('wp2').style.left), '75%');
  await game(page, () => window.__murloTest.withP(0, () => window.__murloTest.over('crash')));
  assert.equal(await textOf(page, 'ovH'), 'Tied');
  assert.equal(await textOf(page, 'ovC'), 'Press Space or X to race again.');
  assert.equal(await textOf(page, 'go'), 'Race again (Space)');
  assert.equal(await shown(page, 'sts'), true);
  assert.equal(await shown(page, 'wp1') || await shown(page, 'wp2'), false);
  assert.deepEqual(await game(page, () => [...document.querySelectorAll('#stsb .ph')].map((e) => e.textContent)),
    ['Player 1', 'Player 2']);

  await page.keyboard.press('Space');
  assert.deepEqual([(await runOf(page, 0)).mode, (await runOf(page, 1)).mode], ['play', 'play']);
  await game(page, () => window.__murloTest.setPlayers(1));
  const idle = await game(page, () => window.__murloTest.runs.map((r) => [r.mode, r.frags]));
  assert.deepEqual(idle, [['idle', 0], ['idle', 0]]);
  assert.equal(await shown(page, 'ov'), true);
  assert.equal(await textOf(page, 'go'), 'Start (Space)');
  assert.match(await textOf(page, 'ovT'), /^Ski downhill/);
  assert.equal(await game(page, () => localStorage.getItem('murloski-players')), '1');
  assert.deepEqual(errors, []);
  await context.close();
});

test('a broken or junk-filled store: the game boots with defaults and keeps the other keys', async () => {
  const junk = {
    'murloski-world': '{"mode":"nope","custom":"ab12"}',
    'murloski-seedbest': '{"__proto__":{"dist":9},"pro|Daily 2026-03-04":{"dist":"x","pts":4}}',
    'murloski-p2gear': '"husky"',
    'murloski-diff2': 'insane',
    'murloski-best': '[1,2]',
    'murloski-players': '2',
    'murloski-other': 'kept',
  };
  let opened = await openGame((values) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of Object.entries(values)) localStorage.setItem(k, v);
  }, junk);
  await opened.page.keyboard.press('Space');
  await opened.page.clock.runFor(300);
  await game(opened.page, () => window.__murloTest.withP(0, () => window.__murloTest.over('crash')));
  assert.equal(await game(opened.page, () => window.__murloTest.diff), 'normal');
  assert.equal(await game(opened.page, () => window.__murloTest.run.world), null);
  assert.equal(await game(opened.page, () => localStorage.getItem('murloski-other')), 'kept');
  assert.equal(await game(opened.page, () => localStorage.getItem('murloski-seedbest')), junk['murloski-seedbest']);
  assert.deepEqual(opened.errors, []);
  await opened.context.close();

  opened = await openGame(() => {
    for (const name of ['getItem', 'setItem', 'removeItem']) {
      Storage.prototype[name] = () => { throw new DOMException('denied', 'SecurityError'); };
    }
  });
  // Nothing can be read, so every start is a first one: the welcome dialog
  // asks for a name, which lives on in memory.
  assert.equal(await shown(opened.page, 'wlc'), true);
  await opened.page.fill('#wnm', 'Ann');
  await opened.page.click('#wOk');
  assert.equal(await shown(opened.page, 'wlc'), false);
  await opened.page.keyboard.press('Space');
  await opened.page.clock.runFor(300);
  await game(opened.page, () => window.__murloTest.over('crash'));
  assert.equal(await textOf(opened.page, 'ovH'), 'Wipeout!');
  assert.deepEqual(opened.errors, []);
  await opened.context.close();
});

test('a frame that throws is logged once and the loop goes on', async () => {
  const { context, page, errors } = await openGame();
  await page.keyboard.press('Space');
  await page.clock.runFor(100);
  await game(page, () => { window.__murloTest.run.cutTrees = null; });
  const frames = await game(page, () => window.__murloTest.frameWork.count);
  await page.clock.runFor(500);
  assert.ok(await game(page, () => window.__murloTest.frameWork.count) >= frames + 25);
  assert.equal(errors.length, 1);
  assert.match(errors[0], /TypeError/);
  await context.close();
});

test('a restart after midnight keeps the label of the daily world it skis', async () => {
  const opened = await openPage(browser);
  const { page, context, errors } = opened;
  await page.addInitScript(() => {
    localStorage.setItem('murloski-players', '2');
    localStorage.setItem('murloski-world', '{"mode":"daily","custom":""}');
  });
  await page.addInitScript(returningPlayer);
  // The installed clock runs on while the page loads: leave it room enough,
  // then hold it 1 s before midnight.
  const evening = new Date('2026-03-04T23:59:59').getTime();
  await page.clock.install({ time: evening - 30000 });
  await page.goto(`${server.origin}/game.html`);
  await page.clock.pauseAt(evening);
  await page.keyboard.press('Space');
  assert.equal(await game(page, () => window.__murloTest.run.world), 'Daily 2026-03-04');
  assert.equal(await textOf(page, 'msg2'), 'Daily 03/04/2026');
  await page.clock.runFor(3000);
  await game(page, () => window.__murloTest.withP(0, () => window.__murloTest.over('crash')));
  await page.keyboard.press('Space');
  const restarted = await game(page, () => window.__murloTest.runs.map((r) => [r.mode, r.world, r.runTime]));
  assert.deepEqual(restarted[0], ['play', 'Daily 2026-03-04', 0]);
  assert.equal(restarted[1][0], 'play');
  const daily = await game(page, () => JSON.parse(localStorage.getItem('murloski-seedbest')));
  assert.deepEqual(Object.keys(daily), ['normal|Daily 2026-03-04']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a Normal run never gets an avalanche; a Professional one does past 1,500 m', async () => {
  for (const [diff, expected] of [['normal', false], ['pro', true]]) {
    const { context, page, errors } = await openGame((d) => localStorage.setItem('murloski-diff2', d), diff);
    await page.keyboard.press('Space');
    await page.clock.runFor(100);
    await game(page, () => Object.assign(window.__murloTest.run, { y: 1600 * 6, maxY: 1600 * 6, invincible: 60 }));
    await page.clock.runFor(300);
    const run = await runOf(page);
    assert.equal(run.avalanche !== null, expected, diff);
    assert.deepEqual(errors, []);
    await context.close();
  }
});
