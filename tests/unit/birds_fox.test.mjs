// Birds over the slope and the fox of a fox run; and what two players get
// of this Part's achievements (nothing).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { VIEW, recording } from './slope_life_helpers.mjs';
import { DT, withRandom, withSeed, standingRun } from './traffic_helpers.mjs';
import { setPlayerCount, withP, fresh, setPlayerRun } from '../../web/game/core/state.js';
import { on } from '../../web/game/core/hub.js';
import { foxX } from '../../web/game/world/lanes.js';
import { foxY } from '../../web/game/world/constants.js';
import { pepperStep } from '../../web/game/play/pickups.js';
import { fox } from '../../web/game/units/fox.js';
import { birdStep } from '../../web/game/play/birds.js';
import { unlock } from '../../web/game/progress/achievements.js';
import { unlockedAchievements } from '../../web/game/progress/unlocks.js';
import { MemoryStorage } from '../support/memory_storage.mjs';

globalThis.localStorage = new MemoryStorage();

test('a flock of one, two or three comes when the timer runs out, into the view', () => {
  for (const [r, n] of [[0.05, 3], [0.2, 2], [0.5, 1], [0.95, 1]]) {
    const run = standingRun({ birdTimer: DT / 2 });
    withRandom([r], () => birdStep(DT));
    assert.equal(run.birds.length, n, `rand ${r}`);
    assert.ok(run.birdTimer >= 7 && run.birdTimer < 25);
  }
  // Flying birds come into view and cross it.
  const run = standingRun({ birdTimer: 1e9 });
  withSeed(13, () => {
    for (let k = 0; k < 50; k++) {
      run.birdTimer = DT / 2;
      birdStep(DT);
    }
    for (let t = 0; t < 8; t += DT) birdStep(DT);
  });
  assert.ok(run.birds.length > 0);
  assert.ok(run.birds.every((b) => b.seen), 'every bird still about has been in view');
});

// A bird flying across the view just by the player.
function birdHere(run, fields = {}) {
  const b = {
    x: run.x, groundY: run.y + 30, facing: 1, vx: 60, vy: 0, heading: 0, birdTurnTimer: 1, turnRate: 0, run: 0,
    pathLength: 500, age: 0, flySpeed: 60, flapPhase: 0, seen: true, off: 0, burn: null, dead: false, dropHeight: 0,
    ...fields,
  };
  run.birds.push(b);
  return b;
}

test('a roasted bird pays 500, drops to the snow and lies there 6 s, past its age and its path', () => {
  const run = standingRun({ birdTimer: 1e9, birdsBurnt: 7 });
  const b = birdHere(run, { age: 59, run: 2490 });
  run.flames.push({ x: b.x + 5, y: b.groundY - 8, airborne: true, age: 0, life: 1 });
  const said = recording(['say2', 'unlock', 'sfx'], () => birdStep(DT));
  assert.deepEqual(said, [['unlock', 'birds5', undefined, undefined], ['say2', 'Roast bird! +500', 1.8, 'side']]);
  assert.deepEqual([run.style, run.birdsBurnt, b.burn], [500, 8, 0]);
  run.flames.length = 0;
  let landedAt = null;
  let t = 0;
  const heard = recording(['sfx'], () => {
    for (; t < 20 && run.birds.length; t += DT) {
      birdStep(DT);
      if (b.dead && landedAt === null) landedAt = t;
    }
  });
  assert.deepEqual(heard, [['sfx', 'land', undefined, undefined]]);
  assert.ok(landedAt > 0.5 && landedAt < 2, `landed after ${landedAt} s`);
  assert.equal(b.dropHeight, 34);
  assert.ok(Math.abs(t - landedAt - 6) < 2 * DT, `lay ${t - landedAt} s`);
});

test('an unburnt bird goes at 60 s, 3 s after leaving the view, or after five path lengths', () => {
  const cases = [
    // [name, fields, removed after about]
    ['old age', { age: 59.5 }, 0.5],
    ['out of view', { x: 20000 + VIEW.viewW, vx: 60 }, 3],
    ['a long way flown', { run: 2490 }, 10 / 60],
  ];
  for (const [name, fields, after] of cases) {
    const run = standingRun({ birdTimer: 1e9 });
    birdHere(run, fields);
    let t = 0;
    for (; t < 10 && run.birds.length; t += DT) birdStep(DT);
    assert.ok(Math.abs(t - after) < 3 * DT, `${name}: gone after ${t} s`);
  }
});

test('the fox wakes when the player comes close in play, runs away from the player and is gone in 3 s', () => {
  const cases = [
    // [name, mode, lift, wakes]
    ['in play', 'play', null, true],
    ['riding the lift', 'play', { chair: 0 }, false],
    ['crashed', 'crashing', null, false],
  ];
  for (const [name, mode, lift, wakes] of cases) {
    const run = standingRun({ foxOn: true, x: foxX() + 20, y: foxY + 5, mode, lift });
    const got = recording(['sfx', 'unlock'], () => fox.step(DT));
    assert.equal(run.fox.stage, wakes ? 1 : 0, name);
    if (!wakes) {
      assert.deepEqual(got, [], name);
      continue;
    }
    assert.deepEqual(got, [['sfx', 'yelp', undefined, undefined], ['unlock', 'dingo', undefined, undefined]], name);
    assert.equal(run.fox.facing, -1, 'away from the player on its right');
    run.mode = 'over'; // once running, it runs on whatever the run does
    let t = 0;
    for (; t < 5 && run.fox.stage !== 3; t += DT) fox.step(DT);
    assert.ok(Math.abs(t - 0.45 - 2.6) < 3 * DT, `gone after ${t} s`);
    assert.ok(run.fox.offsetX < -100, `ran ${run.fox.offsetX}`);
  }
  const far = standingRun({ foxOn: true, x: foxX() + 30, y: foxY });
  fox.step(DT);
  assert.equal(far.fox.stage, 0, 'asleep while the player is 30 away');
  const none = standingRun({ foxOn: false, x: foxX(), y: foxY });
  fox.step(DT);
  assert.equal(none.fox, null, 'no fox in most runs');
});

test('two players: the pepper is taken without effect', () => {
  const off = on('unlock', unlock);
  setPlayerCount(2);
  try {
    for (const i of [0, 1]) {
      const run = Object.assign(fresh(), { mode: 'play', x: 100, y: 35000 * 6 });
      setPlayerRun(i, run);
      run.pepper = { x: run.x, y: run.y };
      const got = recording(['sfx'], () => withP(i, pepperStep));
      assert.equal(run.pepper, null, `player ${i + 1} takes it`);
      assert.deepEqual(got, [['sfx', 'flip', undefined, undefined]]);
    }
    assert.equal(unlockedAchievements.has('pyro'), false);
  } finally {
    off();
    setPlayerCount(1);
  }
});
