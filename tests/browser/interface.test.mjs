// The page interface as a player meets it: the start dialog, pausing, the
// panels and Escape, the two-step Quit, the gamepad's menu buttons, the HUD
// lines, the pop-ups and the toasts. Test build, fake clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launchBrowser, webTestDir } from '../support/browser.mjs';
import { openGame, stubGamepads } from '../support/game_page.mjs';
import { until } from '../support/wait.mjs';

let server, browser;
before(async () => { server = await serve([webTestDir]); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await server?.close(); });

const open = (options) => openGame(browser, server.origin, options);
const runOf = (read) => read(() => {
  const r = window.__murloTest.run;
  return { mode: r.mode, runTime: r.runTime, frags: r.frags };
});

test('a stored name reaches the name field and the result; the pause menu offers no way to start', async () => {
  const name = 'Ann <b>B</b>';
  const { context, page, errors, read, text, shown } = await open({ storage: { 'murloski-name': name } });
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
  await context.close();
});

test('the result screen keeps its own heading while Profiles sets the title; the title box gets the title back', async () => {
  const { context, page, errors, read, text, shown } = await open({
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
  await context.close();
});

test('Escape while paused closes the open panel, not Run Settings or Themes, and resumes from Settings', async () => {
  const { context, page, errors, read, shown } = await open();
  await page.keyboard.press('Space');
  await page.clock.runFor(300);
  const paused = () => read(() => window.__murloTest.paused);
  // [button that opens a panel, the panel, open after Escape, Settings after Escape]
  const cases = [
    ['#bRS', 'rsp', true, false],
    ['#bTh', 'thp', true, false],
    ['#bC', 'crp', false, true],
    ['#bCh', 'chp', false, true],
    ['#bHS', 'hsp', false, true],
    ['#bPr', 'prp', false, true],
    ['#bA', 'achp', false, true],
    ['#bS', 'scp', false, true],
    ['#bFl', 'flp', false, true],
  ];
  await page.keyboard.press('Escape');
  for (const [button, panel, stays, settings] of cases) {
    await page.click(button);
    assert.equal(await shown(panel), true, panel);
    await page.keyboard.press('Escape');
    assert.equal(await shown(panel), stays, panel);
    assert.equal(await shown('stp'), settings, `${panel}: Settings`);
    assert.equal(await paused(), true, `${panel}: still paused`);
    if (stays) await page.click(`#${panel} .back`);
  }
  assert.equal(await shown('stp'), true);
  const runTime = (await runOf(read)).runTime;
  await page.clock.runFor(500);
  assert.equal((await runOf(read)).runTime, runTime, 'no game time passes while paused');
  await page.keyboard.press('Escape');
  assert.equal(await paused(), false);
  assert.equal(await shown('ov'), false);
  assert.equal(await read(() => [...document.querySelectorAll('#ov > *, #stc > *')].filter((e) => e.style.display === 'block').length), 0);
  assert.deepEqual(errors, []);
  await context.close();
});

// The panels that open from Settings: [its button there, the panel, whether
// Escape leaves it on the title, and while paused].
const SUB_PANELS = [['bPr', 'prp', false, true], ['bS', 'scp', true, true], ['bFl', 'flp', false, true],
  ['bA', 'achp', true, true], ['bHS', 'hsp', false, true], ['bCh', 'chp', false, true], ['bRS', 'rsp', false, false],
  ['bTh', 'thp', false, false], ['bC', 'crp', false, true]];
// The Settings panel's Tab stops in order, Reset Run only while paused.
const SETTINGS_STOPS = ['bPr', 'bS', 'bFl', 'bA', 'bHS', 'bCh', 'bRS', 'bTh', 'vV', 'vS', 'vM', 'cdi', 'cdb', 'bRs', 'bC', 'bSB'];

test('leaving a panel of Settings by Back or Escape hands the keyboard back to the button that opened it', async () => {
  const { context, page, errors, read, shown } = await open();
  const focused = () => read(() => {
    const el = document.activeElement;
    return [el.id || el.tagName, el.matches(':focus-visible')];
  });
  const tabTo = async (id, where) => {
    for (let i = 0; i < 80; i += 1) {
      await page.keyboard.press('Tab');
      if ((await focused())[0] === id) return;
    }
    assert.fail(`${where}: Tab never reached ${id}`);
  };
  for (const paused of [false, true]) {
    if (paused) {
      await page.keyboard.press('Space');
      await page.clock.runFor(300);
      await page.keyboard.press('Escape');
    } else {
      await page.click('#bT');
    }
    const stops = SETTINGS_STOPS.filter((id) => paused || id !== 'bRs');
    for (const [opener, panel, escapeOnTitle, escapeWhilePaused] of SUB_PANELS) {
      const back = await read((p) => document.querySelector(`#${p} .back`).id, panel);
      const ways = (paused ? escapeWhilePaused : escapeOnTitle) ? ['Back', 'Escape'] : ['Back'];
      for (const way of ways) {
        const where = `${panel} left by ${way}${paused ? ' while paused' : ''}`;
        // Opened by the keyboard, from no focus at all.
        await read(() => document.activeElement?.blur());
        await tabTo(opener, where);
        await page.keyboard.press('Enter');
        assert.equal(await shown(panel), true, `${where}: Enter opens it`);
        if (way === 'Back') {
          await tabTo(back, where);
          await page.keyboard.press('Enter');
        } else {
          await page.keyboard.press('Escape');
        }
        assert.deepEqual([await shown(panel), await shown('stp')], [false, true], where);
        assert.deepEqual(await focused(), [opener, true], `${where}: the opener has the keyboard's focus`);
        // Tab goes on from there, and Shift+Tab comes back.
        await page.keyboard.press('Tab');
        assert.deepEqual(await focused(), [stops[stops.indexOf(opener) + 1], true], `${where}: the next Tab`);
        await page.keyboard.press('Shift+Tab');
        assert.deepEqual(await focused(), [opener, true], `${where}: Shift+Tab`);
      }
      // A click on Back hands the focus back too, not drawn as the keyboard's.
      await page.click('#' + opener);
      await page.click('#' + back);
      assert.deepEqual(await focused(), [opener, false], `${panel} left by a click${paused ? ' while paused' : ''}`);
    }
    await page.click('#bSB');
  }
  assert.equal(await read(() => window.__murloTest.paused), false);
  assert.deepEqual(errors, []);
  await context.close();
});

// Every panel the cog reaches: [button that opens it from Settings (none:
// Settings itself), the panel].
const PANELS = [[null, 'stp'], ['#bRS', 'rsp'], ['#bTh', 'thp'], ['#bHS', 'hsp'], ['#bA', 'achp'],
  ['#bS', 'scp'], ['#bFl', 'flp'], ['#bC', 'crp'], ['#bCh', 'chp'], ['#bPr', 'prp']];
const START_KEYS = ['Space', 'Enter', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];
const pressPad = async (read, frames, button) => {
  await read((b) => { window.__pads[0].buttons[b] = { pressed: true, value: 1 }; }, button);
  await frames(2);
  await read((b) => { window.__pads[0].buttons[b] = { pressed: false, value: 0 }; }, button);
  await frames(2);
};

// Opens each panel over what the overlay shows, presses every start key and
// the pad's X and Options there, checks that the run is still `mode` and the
// panel still open, and leaves by Back and the cog.
async function noStartUnder({ page, read, frames, shown }, mode, where) {
  for (const [button, panel] of PANELS) {
    await page.click('#bT');
    if (button) await page.click(button);
    assert.equal(await shown(panel), true, `${where}: ${panel}`);
    // On the panel itself, as after a click on its heading: no button holds the focus.
    await read(() => document.activeElement?.blur());
    for (const key of START_KEYS) {
      await page.keyboard.press(key);
      await frames(3);
      assert.equal((await runOf(read)).mode, mode, `${where}: ${key} with ${panel} open`);
      assert.equal(await shown(panel), true, `${where}: ${key}: ${panel} stays open`);
    }
    for (const pad of [0, 9]) {
      await pressPad(read, frames, pad);
      assert.equal((await runOf(read)).mode, mode, `${where}: pad button ${pad} with ${panel} open`);
      assert.equal(await shown(panel), true, `${where}: pad button ${pad}: ${panel} stays open`);
    }
    if (button) await page.click(`#${panel} .back`);
    await page.click('#bT');
    assert.equal(await shown(panel), false, `${where}: ${panel} closed by the cog`);
  }
}

test('no key or pad button starts a run behind an open panel or the welcome dialog', async () => {
  const opened = await open({ init: stubGamepads, firstRun: true });
  const { context, page, errors, read, frames, shown } = opened;
  await page.clock.runFor(200);
  // The welcome dialog of a first start, and every panel over it.
  assert.equal(await shown('wlc'), true);
  await read(() => document.activeElement?.blur());
  for (const key of START_KEYS) await page.keyboard.press(key);
  for (const pad of [0, 9]) await pressPad(read, frames, pad);
  assert.equal((await runOf(read)).mode, 'idle', 'under the welcome dialog');
  await noStartUnder(opened, 'idle', 'welcome');
  assert.equal(await shown('wlc'), true, 'the welcome dialog is back');
  await page.fill('#wnm', 'Ann');
  await page.click('#wOk');

  // The title screen.
  assert.equal(await shown('col'), true);
  await noStartUnder(opened, 'idle', 'title');
  assert.equal(await shown('col'), true, 'the title again');
  // With the panels closed the same key starts.
  await page.keyboard.press('Space');
  assert.equal((await runOf(read)).mode, 'play');

  // The result screen.
  await page.clock.runFor(500);
  await read(() => window.__murloTest.over('crash'));
  await noStartUnder(opened, 'over', 'result');
  assert.equal(await shown('sts'), true, 'the result again');
  assert.equal(await read(() => document.getElementById('ovH').textContent), 'Wipeout!');
  await page.keyboard.press('Enter');
  assert.equal((await runOf(read)).mode, 'play', 'Enter restarts from the result');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Enter on a focused button presses it alone under a panel; on the title and result it goes on to start', async () => {
  const { context, page, errors, read, shown } = await open();
  const label = (id) => read((k) => document.getElementById(k).textContent, id);
  const press = async (id) => {
    await page.focus('#' + id);
    await page.keyboard.press('Enter');
    await page.clock.runFor(100);
  };
  await page.click('#bT');
  await page.click('#bRS');
  // Each switch of Run Settings flips once and no run starts.
  for (const id of ['tF', 'tR', 'tAu', 'tWd', 'tT', 'tTu', 'tSk', 'bCS', 'bNP']) {
    const before = await label(id);
    await press(id);
    assert.notEqual(await label(id), before, `${id} pressed`);
    assert.deepEqual(await read(() => window.__murloTest.runs.map((r) => r.mode)), ['idle', 'idle'], `${id}: no run`);
    assert.equal(await shown('rsp'), true, `${id}: Run Settings stays`);
  }
  assert.equal(await read(() => window.__murloTest.players), 2, 'Players: 2 holds');
  await press('bNP');
  assert.equal(await read(() => window.__murloTest.players), 1);
  await press('bRSB');
  assert.equal(await shown('stp'), true, 'Back leads to Settings');
  await press('bTh');
  assert.equal(await shown('thp'), true);
  // Each theme applies and no run starts.
  for (const [id, cls] of [['thC', ''], ['thWD', 'modern w10 w10d'], ['thGG', 'modern light w10 gnomeg']]) {
    await press(id);
    assert.equal(await read(() => document.body.className), cls, id);
    assert.equal((await runOf(read)).mode, 'idle', `${id}: no run`);
    assert.equal(await shown('thp'), true, `${id}: Themes stays`);
  }
  await press('bThB');
  await press('bSB');
  assert.equal(await shown('col'), true);

  // On the title, then the result: a click on a difficulty leaves its
  // button focused, and Enter starts the run in it; Enter on a focused
  // choice chooses it and starts; Enter on the cog opens Settings alone.
  const started = () => read(() => [window.__murloTest.run.mode, window.__murloTest.run.diff]);
  const crash = async () => {
    await page.clock.runFor(500);
    await read(() => window.__murloTest.over('crash'));
  };
  for (const [id, diff] of [['dP', 'pro'], ['dB', 'normal']]) {
    await page.click('#' + id);
    assert.equal(await read(() => document.activeElement.id), id, `a click leaves ${id} focused`);
    await page.keyboard.press('Enter');
    assert.deepEqual(await started(), ['play', diff], `a click on ${id}, then Enter`);
    await crash();
  }
  await press('dP');
  assert.deepEqual(await started(), ['play', 'pro'], 'Enter on a focused Professional');
  await crash();
  await press('bT');
  assert.deepEqual([await shown('stp'), (await runOf(read)).mode], [true, 'over'], 'Enter on the cog');
  await page.click('#bSB');
  await press('go');
  assert.equal((await runOf(read)).mode, 'play', 'the Start button starts');
  await crash();
  await read(() => document.activeElement?.blur());
  await page.keyboard.press('Enter');
  assert.equal((await runOf(read)).mode, 'play', 'Enter with no button focused restarts');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Reset Run shows only while paused, also after Players is switched during a pause', async () => {
  const { context, page, errors, read, shown } = await open();
  const paused = () => read(() => window.__murloTest.paused);
  await page.keyboard.press('Space');
  await page.clock.runFor(500);
  await page.keyboard.press('Escape');
  assert.equal(await shown('bRs'), true, 'paused');
  // The switch lifts the pause and discards the runs.
  await page.click('#bRS');
  await page.click('#bNP');
  assert.equal(await paused(), false);
  assert.deepEqual(await read(() => window.__murloTest.runs.map((r) => r.mode)), ['idle', 'idle']);
  await page.click('#bRSB');
  assert.equal(await shown('stp'), true);
  assert.equal(await shown('bRs'), false, 'no Reset Run on the idle title');
  await page.click('#bSB');
  assert.equal(await shown('col'), true);
  await page.click('#bT');
  assert.equal(await shown('bRs'), false, 'nor when the cog opens Settings');
  await page.click('#bT');
  // The next pause offers it again, and it resets.
  await page.keyboard.press('Space');
  await page.clock.runFor(500);
  await page.keyboard.press('Escape');
  assert.equal(await shown('bRs'), true, 'paused again');
  const old = await runOf(read);
  await page.click('#bRs');
  assert.equal(await paused(), false);
  assert.ok((await runOf(read)).runTime < old.runTime, 'a new run');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the cog: Settings over the title and the welcome dialog, which returns when Settings closes', async () => {
  const { context, page, errors, read, shown } = await open();
  await page.clock.runFor(200);
  assert.equal(await read(() => getComputedStyle(document.getElementById('bT')).visibility), 'visible');
  await page.click('#bT');
  assert.equal(await shown('stp'), true);
  assert.equal(await shown('bRs'), false, 'Reset Run only while paused');
  assert.equal(await shown('col'), false);
  await page.clock.runFor(100);
  assert.equal(await read(() => document.getElementById('bT').classList.contains('on')), true);
  await page.keyboard.press('Escape');
  assert.equal(await shown('stp'), true, 'Escape does not close Settings outside a pause');
  await page.click('#bT');
  assert.equal(await shown('stp'), false);
  assert.equal(await shown('col'), true);
  await page.clock.runFor(100);
  assert.equal(await read(() => document.getElementById('bT').classList.contains('on')), false);

  await read(() => window.__murloTest.welcomeShow(true));
  assert.equal(await shown('col'), false);
  for (const close of ['#bT', '#bSB']) {
    await page.click('#bT');
    assert.equal(await shown('wlc'), false);
    assert.equal(await shown('stp'), true);
    await page.click(close);
    assert.equal(await shown('wlc'), true, `back to the welcome dialog by ${close}`);
    assert.equal(await shown('wqt'), true);
    assert.equal(await shown('col'), false);
  }
  // Space does not start a run under the welcome dialog.
  await page.keyboard.press('Space');
  assert.equal((await runOf(read)).mode, 'idle');
  await page.fill('#wnm', '   ');
  await page.click('#wOk');
  assert.equal(await read(() => document.getElementById('wlm').textContent), 'Type a name first.');
  await page.fill('#wnm', 'Zed');
  await page.keyboard.press('Enter');
  assert.equal(await shown('wlc'), false);
  assert.equal(await shown('col'), true);
  assert.deepEqual(await read(() => [localStorage.getItem('murloski-name'), localStorage.getItem('murloski-welcome')]), ['Zed', null]);
  assert.equal(await read(() => document.getElementById('ovH').textContent), 'Welcome Back!');
  assert.deepEqual(errors, []);
  await context.close();
});

// A stand-in for the shell's native handle: it answers the current window's
// close and the generic command call, records both and refuses every
// command but the window close, as the shell does.
function stubShell() {
  window.__calls = [];
  const refuse = (command) => Promise.reject(new Error(`Command ${command} not allowed by ACL`));
  window.__NORV_SHELL__ = Object.freeze({
    core: Object.freeze({
      invoke: (command, args) => {
        window.__calls.push(command + (args ? ' ' + JSON.stringify(args) : ''));
        return command === 'window.close' ? Promise.resolve(null) : refuse(command);
      },
    }),
    window: Object.freeze({
      getCurrentWindow: () => Object.freeze({ close: () => { window.__calls.push('close'); return Promise.resolve(null); } }),
    }),
  });
}

test('Quit: two clicks within 5 s close the window, a slower second click only asks again', async () => {
  const { context, page, errors, read, text } = await open({ init: stubShell });
  await page.click('#bT');
  assert.equal(await text('bQt'), 'Quit');
  await page.click('#bQt');
  assert.equal(await text('bQt'), 'Return to Desktop?');
  await page.clock.runFor(5100);
  assert.equal(await text('bQt'), 'Quit');
  await page.click('#bQt');
  assert.equal(await text('bQt'), 'Return to Desktop?');
  assert.deepEqual(await read(() => window.__calls), []);
  await page.clock.runFor(4800);
  await page.click('#bQt');
  assert.deepEqual(await read(() => window.__calls), ['close', 'window.destroy', 'window.close', 'exit {"code":0}']);
  const frames = await read(() => window.__murloTest.frameWork.count);
  await page.clock.runFor(300);
  assert.equal(await read(() => document.body.innerText.trim()),
    'Thanks for playing Murlo Varnek!\nYou can close this tab now.\nPlay again');
  assert.equal(await read(() => document.querySelector('button').textContent), 'Play again');
  assert.equal(await read(() => window.__murloTest.frameWork.count), frames, 'the frame loop has stopped');
  assert.deepEqual(errors, [], 'refused commands and missing members are ignored');
  await context.close();
});

test("the gamepad's Options pauses a run and, while paused, resets it with no frags", async () => {
  const { context, page, errors, read, frames, shown } = await open({ init: stubGamepads });
  const options = async () => {
    await read(() => { window.__pads[0].buttons[9] = { pressed: true, value: 1 }; });
    await frames(2);
    await read(() => { window.__pads[0].buttons[9] = { pressed: false, value: 0 }; });
    await frames(2);
  };
  await options();
  assert.equal((await runOf(read)).mode, 'play', 'Options starts from the title');
  await page.clock.runFor(2000);
  await read(() => { window.__murloTest.run.frags = 3; });
  await options();
  assert.equal(await read(() => window.__murloTest.paused), true);
  const old = await runOf(read);
  await options();
  const now = await runOf(read);
  assert.equal(await read(() => window.__murloTest.paused), false);
  assert.equal(now.mode, 'play');
  assert.equal(now.frags, 0);
  assert.ok(now.runTime < old.runTime, 'a new run');
  assert.equal(await shown('ov'), false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the HUD: the avalanche line and its colours, invincibility, the inventory and the chainsaw', async () => {
  for (const players of [1, 2]) {
    const { context, page, errors, read } = await open({ storage: { 'murloski-players': String(players) } });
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
    await context.close();
  }
});

test('pop-ups: the combo for 2.4 s, player 2 as a dog on the right half, two toasts in turn', async () => {
  // The profile has played with a friend before, so the start adds no toast.
  const { context, page, errors, read, text, shown } = await open({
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
  await context.close();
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
    const { context, page, errors, read, text } = g;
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
    await context.close();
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
    const { context, page, errors, read, text, shown } = g;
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
    await context.close();
  }
});

test('a message said under Run Settings lies beneath its windows; a toast with no room beside a panel waits, its time standing', async () => {
  for (const viewport of [{ width: 800, height: 600 }, { width: 1280, height: 800 }]) {
    const what = `${viewport.width}x${viewport.height}`;
    const { context, page, errors, read, text, shown } = await open({ viewport });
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
    await context.close();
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
    const { context, page, errors, read, shown } = await open({ viewport, storage: { 'murloski-theme': theme, 'murloski-world': world } });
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
    }, `${what}: the first crash`, 120000);
    assert.deepEqual(await toastSeen(read), ['visible', true, true,
      'Achievement unlocked: Concussion \u2014 Crash for the first time (unlocks the bucket hat)'], `${what}: over the result`);
    assert.equal(await shown('go'), true, what);
    assert.deepEqual(await controlsHiddenIn(read, ['col']), [], `${what}: the run-over box's controls`);
    assert.deepEqual(await coveredIn(read, ['sts', 'dlg2']), [], `${what}: the run-over box`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('the start dialog: difficulty and world choices with their texts, and a custom seed of digits', async () => {
  const { context, page, errors, read, text, shown } = await open({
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
  await context.close();
});

test("the start dialog's Daily line shows the best a Daily run has just set, on either difficulty", async () => {
  const { context, page, errors, read, text } = await open();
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
  await context.close();
});
