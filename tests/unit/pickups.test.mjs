// Pickups and frags: where the boxes are placed, who can take them (also
// from the lift), throwing a frag at what is near, and its burst.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { VIEW, unlocked, recording, equip, skier } from './slope_life_helpers.mjs';
import {
  DT, withRandom, withSeed, standingRun, tick, tickUntil, fireHeliAt, rescueHeliAt,
} from './traffic_helpers.mjs';
import { setPaused } from '../../web/game/core/state.js';
import { obs } from '../../web/game/world/obstacles.js';
import { obstacleHalfWidth } from '../../web/game/world/raw.js';
import { cellW, cellH, unitsPerMetre } from '../../web/game/world/constants.js';
import { LIFT, liftP } from '../../web/game/world/lift.js';
import { chairsNear } from '../../web/game/play/npcs.js';
import { SAWBOX } from '../../web/game/play/pickups.js';
import { pickups } from '../../web/game/units/pickups.js';
import { frags } from '../../web/game/units/frags.js';
import { wrecks } from '../../web/game/units/wrecks.js';
import { explosions } from '../../web/game/units/explosions.js';

// The part of a step from the pickups' boxes to the explosions, in the
// units' order.
function boxesToBursts(dt) {
  for (const unit of [pickups, frags, wrecks, explosions]) unit.step(dt);
}
import { throwGrenade, chairPos } from '../../web/game/play/frags.js';
import { fxStep, spawnBoom, FXMAX } from '../../web/game/play/explosions.js';

const M = unitsPerMetre;
const FRAG_SLOT_0 = 2000 * M;
const WIDE = 0.9 * VIEW.viewW; // the frag and chainsaw boxes' spread at try 0

// The obstacle rule of placement, for finding places in the real world.
function obstacleAt(x, y) {
  const cx = Math.floor(x / cellW);
  const cy = Math.floor(y / cellH);
  for (let gy = cy - 1; gy <= cy + 1; gy++) {
    for (let gx = cx - 1; gx <= cx + 1; gx++) {
      const o = obs(gx, gy);
      if (o && Math.abs(o.x - x) < obstacleHalfWidth(o) + 8 && Math.abs(o.y - y) < 14) return o;
    }
  }
  return null;
}

// Searches the row at y for an x where try 0 (at x) and try 1 (at x +
// shift) meet an obstacle (or not) as asked.
function findX(y, shift, firstBlocked) {
  for (let x = 20000; x < 40000; x += 3) {
    if (!!obstacleAt(x, y) === firstBlocked && !obstacleAt(x + shift, y)) return x;
  }
  throw new Error('no such place in the row');
}

test('the frag box is placed by the rule: the first clear try of 64, else straight ahead', () => {
  const y = FRAG_SLOT_0;
  const second = 0.45 * (WIDE + 4); // try 1 with rand 0.95
  const clear = findX(y, second, false);
  const onTree = findX(y, second, true);
  const cases = [
    // [name, player x, random values, lying pickups, expected x]
    ['try 0 is clear', clear, [0.5], {}, clear],
    ['try 0 hits an obstacle: try 1', onTree, [0.5, 0.95], {}, onTree + second],
    ['try 0 lies on the pepper: try 1', clear, [0.5, 0.95], { pepper: { x: clear, y } }, clear + second],
    ['the invincibility box is not kept clear of', clear, [0.5], { invBox: { x: clear, y } }, clear],
    ['every try fails: straight ahead of the player', onTree, [0.5], {}, onTree],
  ];
  for (const [name, x, values, lying, expected] of cases) {
    const run = standingRun({ x, y: y - 1.1 * VIEW.viewH, ...lying });
    withRandom(values, () => boxesToBursts(DT));
    assert.ok(run.fragBox, name);
    assert.ok(Math.abs(run.fragBox.x - expected) < 1e-6, `${name}: at ${run.fragBox.x - x} from the player`);
    assert.equal(run.fragBox.y, y, name);
    assert.equal(run.fragBoxIndex, 1, name);
  }
});

test('frag box slots: not before the view reaches them, passed ones skipped, a missed box removed', () => {
  const cases = [
    // [name, player y, box expected at, index after]
    ['a view and a bit short of slot 0', FRAG_SLOT_0 - 1.1 * VIEW.viewH - 1, null, 0],
    ['slot 0 in reach', FRAG_SLOT_0 - 1.1 * VIEW.viewH, FRAG_SLOT_0, 1],
    ['slot 0 left 0.6 views behind: slot 1 is next', FRAG_SLOT_0 + 0.6 * VIEW.viewH, null, 1],
    ['far down the slope: the slots passed are skipped at once', 41 * FRAG_SLOT_0, 41 * FRAG_SLOT_0, 41],
  ];
  for (const [name, y, at, index] of cases) {
    const run = standingRun({ x: 20000, y });
    withSeed(1, () => boxesToBursts(DT));
    assert.equal(run.fragBox ? run.fragBox.y : null, at, name);
    assert.equal(run.fragBoxIndex, index, name);
  }
  const run = standingRun({ x: 20000, y: 500, fragBox: { x: 0, y: 499 - VIEW.viewH }, fragBoxIndex: 3 });
  withSeed(1, () => boxesToBursts(DT));
  assert.equal(run.fragBox, null, 'missed once the player is a view below it');
});

test('the chainsaw box comes only with the chainsaw; equipped mid-run, at the next mark not passed', () => {
  const near = SAWBOX - 300;
  for (const [name, ok, placed] of [['chainsaw equipped and earned', true, true], ['without it', false, false]]) {
    if (ok) {
      equip('saw');
      unlocked('tolvar');
    } else unlocked();
    const run = standingRun({ x: 20000, y: near });
    withSeed(2, () => boxesToBursts(DT));
    assert.equal(!!run.sawBox, placed, name);
    if (placed) assert.equal(run.sawBox.y, SAWBOX, name);
  }
  unlocked();
  const run = standingRun({ x: 20000, y: SAWBOX + 0.6 * VIEW.viewH, sawBox: { x: 20000, y: SAWBOX } });
  withSeed(3, () => boxesToBursts(DT));
  assert.equal(run.sawBoxIndex, 1, 'the passed slot is skipped');
  assert.ok(run.sawBox, 'a box lying stays until it is missed');
  run.y = SAWBOX + VIEW.viewH + 1;
  withSeed(3, () => boxesToBursts(DT));
  assert.equal(run.sawBox, null);
  equip('saw');
  unlocked('tolvar');
  run.y = 2 * SAWBOX - 300;
  withSeed(3, () => boxesToBursts(DT));
  assert.equal(run.sawBox && run.sawBox.y, 2 * SAWBOX, 'the next mark once equipped');
});

test('from the lift only the frag box can be taken; standing on the snow all four', () => {
  equip('saw');
  unlocked('tolvar');
  const upChair = Math.ceil((LIFT.y1 - LIFT.y0) / LIFT.ch) + 25; // on its way up at anim 0
  assert.ok(liftP(upChair, 0) >= LIFT.y1 - LIFT.y0);
  const cases = [
    // [name, lift, expected taken]
    ['riding the lift', { chair: upChair }, ['fragBox']],
    ['standing on the snow', null, ['pepper', 'invBox', 'fragBox', 'sawBox']],
  ];
  for (const [name, lift, expected] of cases) {
    const run = standingRun({ x: 20000, y: 60, lift, frags: 0, sawUsed: 4, invBoxY: 1e9, fragBoxIndex: 99, sawBoxIndex: 99 });
    withSeed(4, () => tick());
    // Every box right where the player will be after the next step.
    const y = lift ? run.y - LIFT.spd * DT : run.y;
    for (const key of ['pepper', 'invBox', 'fragBox', 'sawBox']) run[key] = { x: run.x, y };
    const said = recording(['say2', 'sfx', 'voice', 'unlock'], () => withSeed(4, () => tick()));
    const taken = ['pepper', 'invBox', 'fragBox', 'sawBox'].filter((key) => run[key] === null);
    assert.deepEqual(taken, expected, name);
    assert.equal(run.frags, 1, name);
    if (!lift) {
      assert.equal(run.invincible, 10);
      assert.equal(run.sawUsed, 0);
      assert.deepEqual(said.filter(([kind]) => kind !== 'sfx').map(([, a, b]) => [a, b]), [
        ['pyro', undefined],
        ['Invincible for 10 seconds!', 2.5],
        ['invincibility', undefined],
        ['Frag! G throws it at helicopters, or lift riders mid-trick', 3],
        ['Chainsaw recharged! 5 charges', 2.5],
      ]);
    }
  }
});

test('throwing a frag: the nearest helicopter within 480, else the right message and the frag kept', () => {
  const T = (d) => 0.55 + d / 420;
  const cases = [
    // [name, set-up, message or null, aimed at]
    ['nothing near', () => {}, 'No helicopter nearby', null],
    ['a helicopter 500 away', (run) => fireHeliAt(run, 500, 0), 'No helicopter nearby', null],
    ['a falling helicopter', (run) => { fireHeliAt(run, 100, 0).dying = true; }, 'No helicopter nearby', null],
    ['mid-trick, nothing near', (run) => { run.trick = { name: 'Backflip' }; }, 'Nothing to hit nearby', null],
    ['a helicopter 300 away, moving', (run) => Object.assign(fireHeliAt(run, 300, 0), { gvx: 10, gvy: -5 }), null, 'fireHeli'],
    ['the nearer of two', (run) => { fireHeliAt(run, 400, 0); rescueHeliAt(run, 0, -200, null); }, null, 'rescueHeli'],
  ];
  for (const [name, setUp, message, aim] of cases) {
    const run = standingRun({ frags: 1 });
    setUp(run);
    const got = recording(['say2', 'sfx'], () => throwGrenade());
    if (message) {
      assert.deepEqual(got, [['say2', message, 1.5, undefined]], name);
      assert.equal(run.frags, 1, name);
      assert.equal(run.fragsInFlight.length, 0, name);
      continue;
    }
    const h = run[aim];
    const d = Math.hypot(h.x - run.x, h.y - run.y);
    assert.deepEqual(got, [['sfx', 'throw', undefined, undefined]], name);
    assert.equal(run.frags, 0, name);
    const [f] = run.fragsInFlight;
    assert.equal(f.tgt, h, name);
    assert.equal(f.blastHeight, 38, name);
    assert.ok(Math.abs(f.flightTime - T(d)) < 1e-9, name);
    assert.ok(Math.abs(f.targetX - (h.x + h.gvx * T(d))) < 1e-9 && Math.abs(f.targetY - (h.y + h.gvy * T(d))) < 1e-9, name);
  }
  // No frag, a pause or a crash: nothing happens at all.
  for (const [name, fields] of [['no frags', { frags: 0 }], ['crashing', { frags: 1, mode: 'crashing' }]]) {
    const run = standingRun(fields);
    fireHeliAt(run, 100, 0);
    assert.deepEqual(recording(['say2', 'sfx'], () => throwGrenade()), [], name);
    assert.equal(run.fragsInFlight.length, 0, name);
  }
  const run = standingRun({ frags: 1 });
  fireHeliAt(run, 100, 0);
  setPaused(true);
  try {
    throwGrenade();
  } finally {
    setPaused(false);
  }
  assert.equal(run.frags, 1, 'paused');
});

test('a frag brings down the helicopter it was thrown at; the wreck gets its debris', () => {
  const cases = [
    // [name, which, drone, kills before, message, unlocks]
    ['the fire helicopter', 'fireHeli', false, 0, 'Fire helicopter destroyed!', ['heliboom']],
    ['the fifth helicopter', 'rescueHeli', false, 4, 'Rescue helicopter destroyed!', ['heliboom', 'chopperpopper']],
    ['the fifth drone', 'rescueHeli', true, 4, 'Drone destroyed!', ['droneswatter']],
  ];
  for (const [name, which, drone, before, message, unlocks] of cases) {
    const run = standingRun({ frags: 1, heliKills: before, droneKills: before });
    if (which === 'fireHeli') fireHeliAt(run, 200, -60);
    else {
      // Carrying a body away.
      const body = skier(run.x + 200, run.y - 64, { dead: true, rise: 34 });
      run.npcs.push(body);
      rescueHeliAt(run, 200, -60, body, { isDrone: drone, rescuePhase: 'leave', liftTime: 1.7 });
    }
    const h = run[which];
    withSeed(5, () => throwGrenade());
    const got = recording(['say2', 'unlock', 'sfx'], () => withSeed(5, () => tickUntil(() => h.dying, 3)));
    assert.ok(h.dying, name);
    assert.equal(run.style, 0, `${name}: shooting down pays nothing`);
    assert.deepEqual(got.filter(([k]) => k === 'unlock').map(([, id]) => id), unlocks, name);
    assert.ok(got.some(([k, text]) => k === 'say2' && text === message), name);
    assert.equal(drone ? run.droneKills : run.heliKills, before + 1, name);
    withSeed(5, () => tickUntil(() => run[which] === null, 2));
    assert.equal(run[which], null, `${name}: gone at the snow`);
    const [wreck] = run.wrecks;
    assert.equal(wreck.med, which === 'rescueHeli', name);
    withSeed(5, () => tickUntil(() => !run.particles.some((p) => p.kind === 'd'), 3));
    assert.equal(wreck.deb.length, 12, `${name}: every piece landed on the wreck`);
    assert.ok(wreck.deb.every((d) => Number.isInteger(d.dx) && Number.isInteger(d.dy) && /^#[0-9a-f]{6}$/.test(d.colour)), name);
    if (which === 'fireHeli') assert.equal(run.fireHeliCooldown > 19, true, name);
  }
});

test('mid-trick a frag goes to the nearer lift rider, who drops off burning: +250', () => {
  // Beside the lift, with riders going by.
  const run = standingRun({ frags: 1, anim: 40 });
  const up = liftP(0, run.anim);
  run.y = up < LIFT.y1 - LIFT.y0 ? LIFT.y0 + up : LIFT.y1 - (up - (LIFT.y1 - LIFT.y0));
  run.x = chairPos(`0_${Math.floor((LIFT.spd * run.anim) / (2 * (LIFT.y1 - LIFT.y0)))}`).x + 40;
  run.trick = { name: 'Backflip' };
  const chairs = chairsNear().filter((c) => Math.hypot(c.x - run.x, c.y - run.y) < 480);
  assert.ok(chairs.length > 0, 'riders near');
  // The records are reused by the next call: keep the key.
  const { key } = chairs.reduce((a, c) => (Math.hypot(c.x - run.x, c.y - run.y) < Math.hypot(a.x - run.x, a.y - run.y) ? c : a));
  fireHeliAt(run, 0, 470); // farther than the rider
  throwGrenade();
  const [f] = run.fragsInFlight;
  assert.equal(f.chairKey, key);
  assert.equal(f.blastHeight, 10);
  const got = recording(['say2', 'unlock'], () => {
    for (let t = 0; t < 3 && run.fragsInFlight.length; t += DT) {
      run.anim += DT;
      boxesToBursts(DT);
    }
  });
  assert.equal(run.fragsInFlight.length, 0);
  const hit = run.chairHits.get(key);
  assert.deepEqual(hit && { fallTimer: hit.fallTimer, fell: hit.fell }, { fallTimer: 0.01, fell: false });
  assert.equal(run.style, 250);
  assert.deepEqual(got, [['say2', 'Frag out! +250', 1.8, 'side'], ['unlock', 'fragrider', undefined, undefined]]);
});

test('explosions never hold more than 500 particles, and everything in them dies away', () => {
  const run = standingRun();
  withSeed(6, () => {
    for (let k = 0; k < 40; k++) {
      spawnBoom(run.x + k, run.y, 10, 2, k % 3 ? null : { x: run.x, y: run.y, deb: [] });
      assert.ok(run.particles.length <= FXMAX);
    }
  });
  assert.equal(run.particles.length, FXMAX);
  assert.equal(run.rings.length, 40);
  for (let t = 0; t < 3; t += DT) fxStep(DT);
  assert.deepEqual([run.particles.length, run.rings.length, run.flash], [0, 0, null]);
});
