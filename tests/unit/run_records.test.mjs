import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../support/slope_units.mjs';
import { units, setUnits } from '../../web/game/core/units.js';
import { runScore, formatTime } from '../../web/game/play/score.js';
import { fresh, withP, setPlayerRun, setPlayerCount, currentRun, currentPlayer, latches, savedLatches } from '../../web/game/core/state.js';
import { storeGet, storeSet, storeGetJSON } from '../../web/game/core/storage.js';
import { readSeedBests, readHighScore, readP2Gear } from '../../web/game/core/keys.js';
import { mixc } from '../../web/game/picture/colours.js';

function runOf(metres, seconds, style = 0) {
  return Object.assign(fresh(), { y: metres * 6, maxY: 0, runTime: seconds, style });
}

test('RunScore: average speed sets the bonus, the total rounds half up', () => {
  const cases = [
    // metres, seconds, style, avg, mult, total
    [0, 0, 0, 0, 1, 0],
    [120, 0, 0, 0, 1, 120],
    [310, 10, 5.9, 31, 1.5, 473], // (310 + 5) x 1.5 = 472.5
    [500, 10, 0, 50, 2, 1000],
    [200, 10, 0, 20, 1, 200],
    [2011, 100, 0, 20.11, 1.01, 2031], // bonus of exactly half a hundredth rounds up
    [1000, 20, 3, 50, 2, 2006],
  ];
  for (const [metres, seconds, style, avg, mult, total] of cases) {
    const s = runScore(runOf(metres, seconds, style));
    assert.equal(s.dist, metres);
    assert.equal(s.pts, Math.trunc(style));
    assert.ok(Math.abs(s.avg - avg) < 1e-9, `avg ${s.avg}`);
    assert.equal(s.mult, mult, `${metres} m in ${seconds} s`);
    assert.equal(s.total, total, `${metres} m in ${seconds} s`);
  }
  const climbedBack = Object.assign(fresh(), { y: 60, maxY: 600, runTime: 100 });
  assert.equal(runScore(climbedBack).dist, 100, 'climbing back keeps the furthest point');
});

test('formatTime never shows 60 seconds and rounds halves up', () => {
  const cases = [[0, '0:00.00'], [65.5, '1:05.50'], [59.994, '0:59.99'], [59.996, '1:00.00'],
    [0.125, '0:00.13'], [1.005, '0:01.01'], [600, '10:00.00'], [-1, '0:00.00'], [NaN, '0:00.00']];
  for (const [t, text] of cases) assert.equal(formatTime(t), text, String(t));
});

test('mixc mixes channel by channel with halves up', () => {
  assert.equal(mixc('#000000', '#ffffff', 0.5), '#808080');
  assert.equal(mixc('#f4f8ff', '#cfe0f5', 0.2), '#edf3fd');
  assert.equal(mixc('#102030', '#102030', 0.3), '#102030');
});

test('withP swaps runs and latches and restores them even when the step throws', () => {
  setPlayerCount(2);
  const [one, two] = [fresh(), fresh()];
  setPlayerRun(0, one);
  setPlayerRun(1, two);
  latches.firing = true;
  assert.equal(withP(1, () => { latches.upHeld = true; return currentRun; }), two);
  assert.equal(currentRun, one);
  assert.equal(latches.firing, true);
  assert.equal(savedLatches[1].upHeld, true);
  assert.throws(() => withP(1, () => { throw new Error('painter'); }), /painter/);
  assert.equal(currentPlayer, 0);
  assert.equal(currentRun, one);
  setPlayerCount(1);
});

test('a store that throws or holds junk yields defaults', () => {
  const saved = globalThis.localStorage;
  globalThis.localStorage = {
    getItem() { throw new Error('denied'); },
    setItem() { throw new Error('quota'); },
    removeItem() { throw new Error('denied'); },
  };
  try {
    assert.equal(storeGet('murloski-players', '1'), '1');
    assert.equal(storeSet('murloski-players', '2'), false);
    assert.deepEqual(storeGetJSON('murloski-world', { mode: 'classic' }), { mode: 'classic' });
  } finally {
    globalThis.localStorage = saved;
  }
  const junkText = '{"__proto__":{"dist":9},"pro|Daily 2026-01-02":{"dist":"7","pts":12,"name":{"x":1}},' +
    '"normal|Seed 5":{"dist":3},"nobar":{},"normal|Daily 2026-01-03":[1]}';
  const junk = JSON.parse(junkText);
  const bests = readSeedBests(junkText);
  assert.deepEqual([...bests.keys()], ['pro|Daily 2026-01-02', 'normal|Daily 2026-01-03']);
  assert.deepEqual(bests.get('pro|Daily 2026-01-02'), { dist: 0, pts: 12, name: '' });
  assert.deepEqual(readHighScore('not an object'), { dist: 0, style: 0, name: '' });
  assert.equal(readSeedBests(null).size, 0);
  assert.equal(Object.getPrototypeOf(readHighScore(junk)), Object.prototype);
});

test("player 2's stored gear: 4 items get the husky, each slot checked on its own", () => {
  const fallback = ['none', 'blue', 'none', 'none', 'husky', 'none'];
  const cases = [
    [['red', 'green', 'wizard', 'beer'], ['red', 'green', 'wizard', 'beer', 'husky', 'none']],
    [['red', 'green', 'wizard', 'beer', 'fox'], ['red', 'green', 'wizard', 'beer', 'fox', 'none']],
    [['red', 'surfgold', 'wizard', 'beer', 'fox', 'kippah'], ['red', 'surfcool', 'wizard', 'beer', 'fox', 'kippah']],
    // unknown ids fall back slot by slot; the rest stands
    [['cloak', 'green', 'fedora', 'laser', 'dragon', 'red'], ['none', 'green', 'none', 'none', 'husky', 'none']],
    [['red', 7, null, 'saw', {}], ['red', 'blue', 'none', 'saw', 'husky', 'none']],
    [['a', 'b', 'c'], fallback],
    [['a', 'b', 'c', 'd', 'e', 'f', 'g'], fallback],
    [{ 0: 'a', length: 4 }, fallback],
    [null, fallback],
  ];
  for (const [stored, gear] of cases) assert.deepEqual(readP2Gear(JSON.stringify(stored)), gear, JSON.stringify(stored));
  assert.deepEqual(readP2Gear('[not json'), fallback);
});

test("a run record has the player's fields and every unit's, with objects of its own, and two units may not name one field", () => {
  const saved = [...units];
  try {
    const kite = { name: 'a kite', fields: () => ({ kites: [], kiteWind: new Map(), kiteLine: 3 }) };
    setUnits([...saved, kite]);
    const [a, b] = [fresh(), fresh()];
    for (const unit of [...saved, kite]) {
      for (const [name, value] of Object.entries(unit.fields?.() ?? {})) assert.deepEqual(a[name], value, `${unit.name}: ${name}`);
    }
    assert.equal(a.mode, 'idle');
    assert.deepEqual(Object.keys(a), Object.keys(b), 'one order of fields');
    for (const name of ['kites', 'kiteWind', 'npcs', 'camera', 'trail']) assert.notEqual(a[name], b[name], `${name} is the record's own`);
    setUnits([...saved, kite, { name: 'another kite', fields: () => ({ kiteLine: 4 }) }]);
    assert.throws(() => fresh(), /Two parts of the run record name the field kiteLine/);
  } finally {
    setUnits(saved);
  }
});
