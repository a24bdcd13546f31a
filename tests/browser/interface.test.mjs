// Settings and its panels as a player meets them: pausing, Escape, the
// keyboard handed back from a panel, no start behind a panel, Enter on a
// focused button, Reset Run, the cog, the two-step Quit and the gamepad's
// menu buttons. Test build, fake clock. The title and the result:
// title_and_result; the HUD, the pop-ups and the toasts: hud_and_popups.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gameSuite, runOf, stubGamepads } from '../support/game_page.mjs';

const { open } = gameSuite();

test('Escape while paused closes the open panel, not Run Settings or Themes, and resumes from Settings', async () => {
  const { page, errors, read, shown, close } = await open();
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
  await close();
});

// The panels that open from Settings: [its button there, the panel, whether
// Escape leaves it on the title, and while paused].
const SUB_PANELS = [['bPr', 'prp', false, true], ['bS', 'scp', true, true], ['bFl', 'flp', false, true],
  ['bA', 'achp', true, true], ['bHS', 'hsp', false, true], ['bCh', 'chp', false, true], ['bRS', 'rsp', false, false],
  ['bTh', 'thp', false, false], ['bC', 'crp', false, true]];
// The Settings panel's Tab stops in order, Reset Run only while paused.
const SETTINGS_STOPS = ['bPr', 'bS', 'bFl', 'bA', 'bHS', 'bCh', 'bRS', 'bTh', 'vV', 'vS', 'vM', 'cdi', 'cdb', 'bRs', 'bC', 'bSB'];

test('leaving a panel of Settings by Back, a held Enter on it, or Escape hands the keyboard back to the button that opened it', async () => {
  const { page, errors, read, shown, close } = await open();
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
      // A held Enter's repeats follow the focus to the opener, and must not press it.
      const ways = ['Back', 'a held Enter on Back', ...((paused ? escapeWhilePaused : escapeOnTitle) ? ['Escape'] : [])];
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
        } else if (way === 'a held Enter on Back') {
          await tabTo(back, where);
          for (let i = 0; i < 3; i += 1) await page.keyboard.down('Enter');
          await page.keyboard.up('Enter');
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
  await close();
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
  const { page, errors, read, frames, shown, close } = opened;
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
  await close();
});

test('Enter on a focused button presses it alone under a panel; on the title and result it goes on to start', async () => {
  const { page, errors, read, shown, close } = await open();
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
  await close();
});

test('Reset Run shows only while paused, also after Players is switched during a pause', async () => {
  const { page, errors, read, shown, close } = await open();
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
  await close();
});

test('the cog: Settings over the title and the welcome dialog, which returns when Settings closes', async () => {
  const { page, errors, read, shown, close } = await open();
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
  await close();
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
  const { page, errors, read, text, close } = await open({ init: stubShell });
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
  await close();
});

test("the gamepad's Options pauses a run and, while paused, resets it with no frags", async () => {
  const { page, errors, read, frames, shown, close } = await open({ init: stubGamepads });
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
  await close();
});
