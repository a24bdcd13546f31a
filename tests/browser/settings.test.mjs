// The Settings panel and its own sub-panels: the Run Settings switches and
// what survives a reload, Aurora's cycle, the sliders' labels and stored
// values, bad stored values, and the Credits animation. Test build, fake
// clock.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launchBrowser, webTestDir } from '../support/browser.mjs';
import { openGame } from '../support/game_page.mjs';

let server, browser;
before(async () => { server = await serve([webTestDir]); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await server?.close(); });

const open = (options) => openGame(browser, server.origin, options);

// [button, label at first start, key, value stored at first start, label after one click, value stored then]
const SWITCHES = [
  ['tF', 'Fog: Off', 'murloski-fog2', 'off', 'Fog: On', 'on'],
  ['tR', 'Rain: Off', 'murloski-rain', 'off', 'Rain: On', 'on'],
  ['tAu', 'Aurora: Auto', 'murloski-aurora', 'auto', 'Aurora: On', 'on'],
  ['tWd', 'Tree Sway: On', 'murloski-sway', 'on', 'Tree Sway: Off', 'off'],
  ['tT', 'Day', 'murloski-time', 'day', 'Night', 'night'],
  ['tTu', 'Turbo Mode: Off', 'murloski-turbo', 'off', 'Turbo Mode: On', 'on'],
  ['tSk', 'Ski Sound: On', 'murloski-skisnd', 'on', 'Ski Sound: Off', 'off'],
  ['bCS', 'Control Style: Normal', 'murloski-smooth', null, 'Control Style: Smooth', '1'],
  ['bNP', 'Players: 1', 'murloski-players', null, 'Players: 2', '2'],
];

test('every Run Settings switch is written at start, flips on a click and survives a reload', async () => {
  const { context, page, errors, read, text } = await open();
  const labels = () => read((ids) => ids.map((id) => document.getElementById(id).textContent), SWITCHES.map((s) => s[0]));
  const stored = () => read((keys) => keys.map((k) => localStorage.getItem(k)), SWITCHES.map((s) => s[2]));
  assert.deepEqual(await labels(), SWITCHES.map((s) => s[1]));
  assert.deepEqual(await stored(), SWITCHES.map((s) => s[3]));
  await page.click('#bT');
  await page.click('#bRS');
  for (const [id] of SWITCHES) await page.click('#' + id);
  assert.deepEqual(await labels(), SWITCHES.map((s) => s[4]));
  assert.deepEqual(await stored(), SWITCHES.map((s) => s[5]));
  assert.equal(await read(() => document.getElementById('npH').style.display), 'block');
  assert.equal(await read(() => document.body.classList.contains('two')), true);
  // The scene reads the new values at once.
  assert.deepEqual(await read(() => {
    const s = window.__murloTest.settings;
    return [s.FOG, s.RAIN, s.auroraMode, s.SWAY, s.NIGHT, s.TURBO, s.SKISND, s.SMOOTH];
  }), [true, true, 'on', false, true, true, false, true]);

  await page.reload();
  await page.clock.runFor(100);
  assert.deepEqual(await labels(), SWITCHES.map((s) => s[4]));
  assert.equal(await text('npH'), 'Controller play needs two PS5 controllers.');
  assert.equal(await read(() => document.body.classList.contains('two')), true);
  assert.equal(await read(() => window.__murloTest.players), 2);
  assert.equal(await read(() => document.getElementById('rbRow').style.display), 'none', 'Skiers stays hidden until robots are unlocked');
  assert.deepEqual(errors, []);
  await context.close();
});

test('Aurora cycles On, Off and back to Auto with a pop-up for each', async () => {
  const { context, page, errors, read, text } = await open();
  await page.click('#bT');
  await page.click('#bRS');
  const seen = [];
  for (let i = 0; i < 3; i++) {
    await page.click('#tAu');
    seen.push([await text('tAu'), await text('msg2'), await read(() => localStorage.getItem('murloski-aurora'))]);
  }
  assert.deepEqual(seen, [
    ['Aurora: On', 'Aurora on at night', 'on'],
    ['Aurora: Off', 'Aurora off', 'off'],
    ['Aurora: Auto', 'Aurora: Sundays at night', 'auto'],
  ]);
  assert.equal(await read(() => document.activeElement?.id ?? ''), '', 'the button lets go of the focus');
  await page.clock.runFor(2100);
  assert.equal(await read(() => document.getElementById('msg2').style.display), 'none', 'each for 2 s');
  assert.deepEqual(errors, []);
  await context.close();
});

test('the View slider: Top at 20, per cent from 21 to 79, Bottom at 80; stored and used at once', async () => {
  const { context, page, errors, read, text } = await open();
  await page.click('#bT');
  assert.equal(await text('vVn'), '30%');
  const cases = [[20, 'Top'], [21, '21%'], [79, '79%'], [80, 'Bottom'], [10, 'Top'], [90, 'Bottom']];
  for (const [value, label] of cases) {
    await page.fill('#vV', String(value));
    assert.deepEqual(await read(() => [document.getElementById('vVn').textContent, localStorage.getItem('murloski-vpos')]),
      [label, String(value)], String(value));
    assert.equal(await read(() => window.__murloTest.viewFraction), value / 100);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('stored settings of the wrong type or range load as their defaults and never show NaN', async () => {
  const { context, page, errors, read, text } = await open({
    storage: {
      'murloski-vsfx': 'abc', 'murloski-vmus': '7', 'murloski-vpos': '500', 'murloski-fog2': 'yes',
      'murloski-aurora': '{"x":1}', 'murloski-robots': '__proto__', 'murloski-players': 'two',
    },
  });
  await page.click('#bT');
  assert.deepEqual(await read(() => ['vV', 'vS', 'vM'].map((id) => document.getElementById(id).value)), ['30', '50', '50']);
  assert.deepEqual([await text('vVn'), await text('vSn'), await text('vMn')], ['30%', '50%', '50%']);
  assert.deepEqual([await text('tF'), await text('tAu'), await text('bRb'), await text('bNP')],
    ['Fog: Off', 'Aurora: Auto', 'Skiers: Robots', 'Players: 1']);
  assert.equal(await read(() => document.body.innerText.includes('NaN')), false);
  await page.fill('#vS', '75');
  assert.deepEqual(await read(() => [document.getElementById('vSn').textContent, localStorage.getItem('murloski-vsfx')]),
    ['75%', '0.75']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the Credits picture moves while the panel shows and stops painting when it is left', async () => {
  const { context, page, errors, read } = await open();
  const picture = () => read(() => {
    const c = document.getElementById('eat');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data).join(',');
  });
  await page.click('#bT');
  await page.click('#bC');
  await page.clock.runFor(100);
  const first = await picture();
  assert.match(first, /^219,233,250,255/, 'the sky in its top-left pixel');
  await page.clock.runFor(700);
  assert.notEqual(await picture(), first, 'the murlo sips');
  await page.click('#bCB');
  const left = await picture();
  await page.clock.runFor(1500);
  assert.equal(await picture(), left, 'nothing painted for a hidden panel');
  // Reopening starts it again, once.
  await page.click('#bC');
  await page.clock.runFor(700);
  assert.notEqual(await picture(), left);
  assert.deepEqual(errors, []);
  await context.close();
});

// Counts the oscillators the page makes: a "bump" preview makes one.
function countOscillators() {
  window.__oscillators = 0;
  const make = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function createOscillator() {
    window.__oscillators += 1;
    return make.call(this);
  };
}

test('dragging the Sound slider previews a few times a second; a paused game sleeps again after the release', async () => {
  const { context, page, errors, read } = await open({ init: countOscillators });
  await page.keyboard.press('Space');
  await page.clock.runFor(500);
  await page.keyboard.press('Escape');
  await page.clock.runFor(100);
  const state = () => read(() => window.__murloTest.sound.ctx?.state ?? null);
  assert.equal(await state(), 'suspended', 'the pause puts the sound to sleep');
  const before = await read(() => window.__oscillators);
  // One second of dragging, an input event every 20 ms.
  for (let i = 0; i < 50; i++) {
    await read((v) => {
      const slider = document.getElementById('vS');
      slider.value = String(v);
      slider.dispatchEvent(new Event('input', { bubbles: true }));
    }, 50 - (i % 25));
    await page.clock.runFor(20);
  }
  const previews = (await read(() => window.__oscillators)) - before;
  assert.ok(previews >= 6 && previews <= 8, `${previews} previews in a second of dragging`);
  assert.equal(await state(), 'running', 'a preview wakes the sound');
  await read(() => document.getElementById('vS').dispatchEvent(new Event('change', { bubbles: true })));
  assert.equal((await read(() => window.__oscillators)) - before, previews + 1, 'the release lands once');
  await page.clock.runFor(800);
  assert.equal(await state(), 'running');
  await page.clock.runFor(200);
  assert.equal(await state(), 'suspended', 'asleep again 0.9 s after the release');
  assert.deepEqual(errors, []);
  await context.close();
});
