// Computer skiers and lift riders, stepped through the game's own update
// with a chosen random sequence and a quiet stretch of the real world.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { VIEW, unlocked, recording, skier } from './slope_life_helpers.mjs';
import { DT, playRun, step, stepFor, withRandom } from './skier_helpers.mjs';
import { kit, setPlayerCount } from '../../web/game/core/state.js';
import { obs } from '../../web/game/world/obstacles.js';
import { rider, chairSeed, LIFT, liftX } from '../../web/game/world/lift.js';
import { TREE, RAMP } from '../../web/game/world/constants.js';
import {
  robotOf, robotLift, chairsNear, dropRider, NPC_END_Y, randShirt, npcNew,
} from '../../web/game/play/npcs.js';
import { fireStep } from '../../web/game/play/fire.js';
import { snowStep } from '../../web/game/play/rocks.js';
import { loadGameSettings } from '../../web/game/play/settings.js';
import { MemoryStorage } from '../support/memory_storage.mjs';

const NO_SPAWN = [0.999];
const BOTTOM = VIEW.viewH * 0.7; // below the skier to the bottom edge of the view
const TOP = VIEW.viewH * 0.3;

// An idle run after its end: only the skiers move.
function overRun(fields = {}) {
  return playRun({ mode: 'over', ...fields });
}

test('skiers out of view leave after 4 s, or at once when far away; those in view stay', () => {
  const cases = [
    // [name, dx, dy, removed after (s) or null]
    ['in view', 0, 100, null],
    ['just below the view', 0, BOTTOM + 30, 4],
    ['just above the view', 0, -TOP - 30, 4],
    ['beside the view', VIEW.viewW / 2 + 30, 0, 4],
    ['more than 2 views above', 0, -2 * VIEW.viewH - 5, DT],
    ['more than 3 views below', 0, 3 * VIEW.viewH + 5, DT],
    ['more than 3 views aside', 3 * VIEW.viewW + 5, 0, DT],
  ];
  for (const [name, dx, dy, after] of cases) {
    const run = overRun();
    // Lying for good, so it stays where it is put.
    run.npcs.push(skier(run.x + dx, run.y + dy, { crash: 1e9, slideTime: 1 }));
    let t = 0;
    withRandom(NO_SPAWN, () => {
      while (run.npcs.length && t < 10) {
        step();
        t += DT;
      }
    });
    if (after === null) assert.equal(run.npcs.length, 1, name);
    else assert.ok(Math.abs(t - after) < DT / 2, `${name}: left after ${t} s`);
  }
});

test('one player: a new skier now and then, just below the view, two at most; two players: none', () => {
  const run = overRun();
  withRandom([0], () => stepFor(0.5));
  assert.equal(run.npcs.length, 2);
  const s = run.npcs[0];
  assert.ok(s.y > run.y + BOTTOM + 40 && s.y < run.y + BOTTOM + 75, `spawned at ${s.y - run.y} below`);
  assert.equal(s.jacketTones.length, 5);

  setPlayerCount(2);
  const two = overRun();
  withRandom([0], () => stepFor(0.5));
  assert.equal(two.npcs.length, 0);
});

test('at 99,990 m every skier vanishes and no more come', () => {
  const run = overRun({ y: NPC_END_Y });
  run.npcs.push(skier(run.x, run.y + 10), skier(run.x, run.y + 20, { burn: 1 }));
  withRandom([0], () => stepFor(1));
  assert.equal(run.npcs.length, 0);
});

test('jacket colours of skiers in a row lie at least 60 degrees apart', () => {
  const hue = (hex) => {
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
    const max = Math.max(r, g, b), d = max - Math.min(r, g, b);
    const h = max === r ? ((g - b) / d) % 6 : max === g ? (b - r) / d + 2 : (r - g) / d + 4;
    return (60 * h + 360) % 360;
  };
  let prev = hue(randShirt()[2]);
  for (let i = 0; i < 50; i++) {
    const h = hue(randShirt()[2]);
    const apart = Math.min(Math.abs(h - prev), 360 - Math.abs(h - prev));
    assert.ok(apart >= 57, `only ${apart} degrees apart`); // rounding to bytes moves a hue a little
    prev = h;
  }
});

// The first grid obstacle of a type between rows 10 and 200 (the world of seed 0).
function findObstacle(type) {
  for (let cy = 10; cy < 200; cy++) {
    for (let cx = 400; cx < 420; cx++) {
      const o = obs(cx, cy);
      if (o && o.obstacleType === type) return o;
    }
  }
  throw new Error('no obstacle of type ' + type);
}

test('a skier hitting a tree goes down for good; one ahead makes it steer; a ramp launches it', () => {
  overRun();
  const tree = findObstacle(TREE);
  const cases = [
    // [name, x, y, check]
    ['hit', tree.x + 3, tree.y - 2, (s) => s.crash === 1e9],
    ['tree ahead on the right', tree.x - 6, tree.y - 20, (s) => s.target === -0.85 && s.turnTimer === 0.6 && s.crash === 0],
    ['tree ahead on the left', tree.x + 6, tree.y - 20, (s) => s.target === 0.85 && s.crash === 0],
  ];
  for (const [name, x, y, check] of cases) {
    const run = overRun({ x: tree.x, y: tree.y });
    const s = skier(x, y, { baseSpeed: 90 });
    run.npcs.push(s);
    withRandom(NO_SPAWN, () => step());
    assert.ok(check(s), `${name}: ${JSON.stringify({ crash: s.crash, target: s.target })}`);
  }
  const ramp = findObstacle(RAMP);
  const run = overRun({ x: ramp.x, y: ramp.y });
  const s = skier(ramp.x + 2, ramp.y - 2, { baseSpeed: 90 });
  run.npcs.push(s);
  withRandom(NO_SPAWN, () => step());
  assert.equal(s.lastRampKey, ramp.obstacleKey);
  assert.ok(s.airHeight > 0 && s.vertSpeed < 120);
  withRandom(NO_SPAWN, () => stepFor(1));
  assert.equal(s.airHeight, 0, 'lands after 2 x 120 / 300 s');
});

test('a burning skier panics and dies after 1.6 s; the fourth one cooked unlocks Fourth-Degree Burn', () => {
  const run = overRun();
  kit.stats.cooked = 3;
  const s = skier(run.x, run.y + 50, { burn: 1.6, baseSpeed: 80 });
  run.npcs.push(s);
  const got = recording(['unlock', 'saveProfile', 'renderAch'], () => withRandom(NO_SPAWN, () => stepFor(1.59)));
  assert.equal(s.dead, false);
  assert.ok(s.y > run.y + 50 + 1.5 * 80 * 1.2, 'runs at 1.5 times its speed');
  const end = recording(['unlock', 'saveProfile', 'renderAch'], () => withRandom(NO_SPAWN, () => stepFor(0.05)));
  assert.deepEqual(got, []);
  assert.equal(s.dead, true);
  assert.deepEqual([kit.stats.cooked, run.cookedRun], [4, 1]);
  assert.deepEqual(end.map((e) => e.slice(0, 2)), [['saveProfile', undefined], ['unlock', 'chef'], ['renderAch', undefined]]);
});

test('a skier uphill of the avalanche front is swallowed', () => {
  const run = overRun();
  run.avalanche = { y: run.y, age: 0 };
  run.npcs.push(skier(run.x, run.y - 3), skier(run.x + 5, run.y - 1));
  withRandom(NO_SPAWN, () => step());
  assert.equal(run.npcs.length, 1);
  assert.equal(run.npcs[0].y, run.y - 1);
});

test('robots: the Skiers setting once robots are unlocked, and a stored setting that is no kind reads "robots"', () => {
  const cases = [
    // [stored text, robo unlocked, skier's mix pick, rider's roll, robot skier, robot rider]
    ['robots', false, true, 0.1, false, false],
    ['humans', true, true, 0.1, false, false],
    ['robots', true, false, 0.9, true, true],
    ['mix', true, true, 0.29, true, true],
    ['mix', true, false, 0.3, false, false],
    ['42', true, false, 0.9, true, true],
    ['{"kind":"mix"}', true, false, 0.9, true, true],
  ];
  const saved = globalThis.localStorage;
  try {
    for (const [stored, robo, pick, roll, robotSkier, robotRider] of cases) {
      globalThis.localStorage = new MemoryStorage({ 'murloski-robots': stored });
      loadGameSettings();
      if (robo) unlocked('robo');
      else unlocked();
      const label = `${stored}, unlocked ${robo}`;
      assert.equal(robotOf(skier(0, 0, { mixRobot: pick })), robotSkier, label);
      assert.equal(robotLift({ robotRoll: roll }), robotRider, label);
    }
    // Under "mix" a skier's pick is made with it (30 % robots) and kept.
    globalThis.localStorage = new MemoryStorage({ 'murloski-robots': 'mix' });
    loadGameSettings();
    unlocked('robo');
    for (const [roll, robot] of [[0.1, true], [0.29, true], [0.3, false], [0.9, false]]) {
      const s = withRandom([roll], () => npcNew());
      assert.equal(robotOf(s), robot, `roll ${roll}`);
      assert.equal(withRandom([1 - roll], () => robotOf(s)), robot, `roll ${roll}, asked again`);
    }
  } finally {
    globalThis.localStorage = saved;
    loadGameSettings();
  }
});

// ---- the chairlift ----

// A run in play halfway up the lift, and the first chair near it that
// carries a rider.
function liftRun(fields = {}) {
  const run = playRun({ y: 3000, anim: 10, ...fields });
  const chair = chairsNear()[0];
  assert.ok(chair, 'a rider near the middle of the lift');
  return { run, chair: { ...chair } };
}

test('chairs near the player: riders only, within 260 units, not the chair the player rides up', () => {
  const { run } = liftRun();
  const near = chairsNear().map((c) => ({ ...c }));
  assert.ok(near.length > 2);
  for (const c of near) {
    assert.ok(Math.abs(c.y - run.y) <= 260);
    assert.ok(rider(chairSeed(c.i, c.lap)).presenceRoll < 0.6);
    assert.equal(c.key, `${c.i}_${c.lap}`);
  }
  const up = near.find((c) => c.x === liftX(c.y) - 6);
  assert.ok(up, 'a chair on its way up');
  run.lift = { chair: up.i };
  assert.equal(chairsNear().some((c) => c.i === up.i), false);
});

// A flame breathed from the air, or a rock thrown during a trick, at a chair.
const airFlame = (x, y) => ({ x, y, height: 20, vx: 0, vy: 0, vh: 0, phase: 0, airborne: true, newborn: false, age: 0, life: 1 });
const trickRock = (x, y, inTrick = true) => ({ x, y, height: 12, vx: 0, vy: 0, vh: 0, age: 0, thrownInTrick: inTrick });

test('a rider hit by fire falls burning 0.6 s later; by a rock in a trick, knocked out 0.15 s later', () => {
  const cases = [
    // [name, hit, fall time, style, message, check of the dropped skier]
    ['fire', (run, c) => run.flames.push(airFlame(c.x, c.y)), 0.6, 250, 'Flying inferno! +250',
      (s) => s.burn === 1.3 && s.crash === 0 && !s.rockPaid],
    ['rock', (run, c) => run.snowballs.push(trickRock(c.x, c.y)), 0.15, 25, null,
      (s) => s.crash === 4 && s.rockPaid && s.burn === 0],
  ];
  for (const [name, hit, fall, style, message, check] of cases) {
    const { run, chair } = liftRun();
    hit(run, chair);
    const got = recording(['say2', 'sfx'], () => withRandom([0.5], () => { fireStep(DT); snowStep(DT); }));
    const h = run.chairHits.get(chair.key);
    assert.ok(h && !h.fell, name);
    assert.equal(run.style, style, name);
    const said = got.find((e) => e[0] === 'say2');
    assert.equal(said[3], 'side');
    if (message) assert.equal(said[1], message);
    else assert.match(said[1], /^(Evil Murlo|Smack|Headshot) \+25$/);
    let t = 0;
    while (!h.fell && t < 2) {
      run.anim += DT;
      fireStep(DT);
      t += DT;
    }
    assert.ok(Math.abs(t - fall) <= DT, `${name}: fell after ${t}`);
    assert.equal(run.npcs.length, 1);
    const s = run.npcs[0];
    const look = rider(chairSeed(chair.i, chair.lap));
    assert.ok(check(s), name);
    assert.deepEqual([s.jacketTones, s.hatColor, s.skinColor, s.skiColor, s.baseSpeed, s.airHeight, s.mixRobot],
      [look.jacketTones, look.hatColor, look.skinColor, look.skiColor, 45, 16, look.robotRoll < 0.3], name);
    assert.equal(s.eyeSide, look.presenceRoll < 0.5 ? 1 : -1);
    assert.ok(Math.abs(s.y - (chair.y + 4)) < 1 + LIFT.spd * t, 'drops from the chair');
  }
});

test('a rock outside a trick passes riders; a chair already hit is not hit again', () => {
  const { run, chair } = liftRun();
  run.snowballs.push(trickRock(chair.x, chair.y, false));
  snowStep(DT);
  assert.equal(run.chairHits.size, 0);
  run.chairHits.set(chair.key, { fallTimer: 0, fell: true, snow: false, saw: true });
  run.flames.push(airFlame(chair.x, chair.y));
  run.snowballs.push(trickRock(chair.x, chair.y));
  fireStep(DT);
  snowStep(DT);
  assert.equal(run.style, 0);
  assert.equal(run.npcs.length, 0, 'a rider sawn on the chair never drops');
});

test('two players: knocked-off riders still appear; hit keys that name no chair drop nobody', () => {
  setPlayerCount(2);
  const { run, chair } = liftRun();
  run.chairHits.set('not a chair', { fallTimer: 0, fell: false, snow: false, saw: false });
  run.chairHits.set(`${LIFT.chairs + 3}_0`, { fallTimer: 0, fell: false, snow: false, saw: false });
  run.chairHits.set(chair.key, { fallTimer: 0.01, fell: false, snow: true, saw: false });
  for (let i = 0; i < 8; i++) fireStep(DT);
  assert.equal(run.npcs.length, 1);
  assert.ok([...run.chairHits.values()].every((h) => h.fell));
  assert.equal(dropRider(undefined, false), null);
});
