// The helicopters: the fire helicopter's water and its return after being
// shot down, the rescue of a fallen skier (also when things go wrong), and
// lightning in a storm.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { VIEW, recording, skier, unlocked } from './slope_life_helpers.mjs';
import {
  DT, withRandom, withSeed, standingRun, tick, tickFor, tickUntil, fireHeliAt, rescueHeliAt,
} from './traffic_helpers.mjs';
import { fresh, setPlayerCount, setPlayerRun, playerRuns } from '../../web/game/core/state.js';
import { on } from '../../web/game/core/hub.js';
import { setSceneSettings } from '../../web/game/play/settings.js';
import { stepAll } from '../../web/game/play/step.js';
import { thunderState, thunderStep } from '../../web/game/play/thunder.js';
import { throwGrenade } from '../../web/game/play/frags.js';
import { spawnBoom, FXMAX } from '../../web/game/play/explosions.js';
import { fragHitsHelicopters } from '../../web/game/play/helicopters.js';
import { heliStep } from '../../web/game/play/firefight.js';
import { signsRange } from '../../web/game/world/signs.js';

// Shoots the helicopter down where it is and steps until it has crashed.
function shootDown(run, h) {
  fragHitsHelicopters(h.x, h.y);
  assert.ok(h.dying);
  const t = tickUntil(() => run.fireHeli !== h && run.rescueHeli !== h, 2);
  assert.ok(t < 2, 'crashed within 2 s');
}

test('the fire helicopter flies to the nearest fire and its water puts it out', () => {
  const run = standingRun({ treesBurnt: 31 });
  const fire = { age: 0, x: run.x + 60, y: run.y + 40, doom: false, rainTimer: null, soakStart: null, lastSoakAt: null };
  const farther = { ...fire, x: run.x - 150 };
  run.burningTrees.set('a', fire);
  run.burningTrees.set('b', farther);
  fireHeliAt(run, 0, 0);
  const t = withSeed(7, () => tickUntil(() => !run.burningTrees.has('a'), 4));
  assert.ok(t < 4, 'put out');
  assert.ok(Math.abs(run.fireHeli.x - fire.x) < 16, 'over the fire');
  assert.equal(run.treesBurnt, 30);
  assert.ok(run.burningTrees.has('b'), 'the other one still burns');
  assert.ok(run.water.length < 40, 'a short column of drops');
});

test("the fire helicopter's water soaks the burning signs near the skier: 480 uphill to 420 downhill", () => {
  const sign = signsRange(3000, 5000)[0];
  // [sign's y less the skier's, put out]
  const cases = [[-500, false], [-480, true], [-470, true], [-430, true], [0, true], [410, true], [420, true], [430, false]];
  for (const [offset, out] of cases) {
    const run = standingRun({ x: sign.x + 40, y: sign.y - offset });
    run.burningSigns.set(sign.key, { age: 0, x: sign.x, y: sign.y, rainTimer: null, soakStart: null, lastSoakAt: null });
    fireHeliAt(run, sign.x - run.x, sign.y + 4 - run.y);
    withSeed(7, () => { for (let t = 0; t < 1.5; t += DT) heliStep(DT); });
    assert.equal(!run.burningSigns.has(sign.key), out, `sign ${offset} from the skier`);
    if (!out) assert.ok(run.water.length > 0, `${offset}: the helicopter still pours on it`);
  }
});

test('a shot-down fire helicopter comes back 20 s later if 30 trees still count, avalanche or not', () => {
  const cases = [
    // [name, trees burnt, avalanche, mode at the 20 s mark, comes back]
    ['40 trees', 40, false, 'play', true],
    ['during an avalanche', 40, true, 'play', true],
    ['29 trees', 29, false, 'play', false],
    ['after the run has ended', 40, false, 'over', false],
  ];
  for (const [name, trees, avalanche, mode, back] of cases) {
    const run = standingRun({ treesBurnt: trees, avalanche: avalanche ? { y: -1e6 } : null, diff: 'normal' });
    fireHeliAt(run, 50, -40);
    withSeed(8, () => shootDown(run, run.fireHeli));
    assert.equal(run.fireHeli, null, name);
    assert.equal(run.fireHeliCooldown, 20, name);
    withSeed(8, () => tickFor(19.9));
    assert.equal(run.fireHeli, null, `${name}: not before 20 s`);
    run.mode = mode;
    const said = recording(['say2'], () => withSeed(8, () => tickFor(0.2)));
    assert.equal(!!run.fireHeli, back, name);
    if (back) assert.deepEqual(said, [['say2', 'Fire rescue has been dispatched', 3, undefined]], name);
    // The test is made at that step only.
    run.mode = 'play';
    run.treesBurnt = 40;
    const had = run.fireHeli;
    withSeed(8, () => tickFor(1));
    assert.equal(run.fireHeli, had, name);
  }
});

// A body 10 units below a player standing still; the rescue called for it.
function rescueScene(bodyFields = {}) {
  const run = standingRun();
  const body = skier(run.x + 10, run.y + 10, { dead: true, ...bodyFields });
  run.npcs.push(body);
  return { run, body };
}

test('standing 10 s by a fallen skier calls a helicopter, or a drone for a robot, which carries it away', () => {
  const cases = [
    // [name, robots unlocked, message, drone]
    ['a person', false, 'Helicopter dispatched for the fallen skier', false],
    ['a robot', true, 'A drone is coming for the fallen robot', true],
  ];
  for (const [name, robots, message, drone] of cases) {
    // The Skiers setting is left at "robots".
    if (robots) unlocked('robo');
    else unlocked();
    const { run, body } = rescueScene();
    const said = recording(['say2'], () => withSeed(9, () => tickFor(9.9)));
    assert.equal(run.rescueHeli, null, `${name}: not before 10 s`);
    const said2 = recording(['say2'], () => withSeed(9, () => tickFor(0.2)));
    const h = run.rescueHeli;
    assert.ok(h, name);
    assert.deepEqual([...said, ...said2], [['say2', message, 3, undefined]], name);
    assert.equal(h.isDrone, drone, name);
    assert.equal(withSeed(9, () => tickUntil(() => h.rescuePhase === 'lift', 10)) < 10, true, `${name}: arrives`);
    withSeed(9, () => tickFor(1.1));
    assert.ok(body.rise > 10 && body.rise < 34, `${name}: half lifted (${body.rise})`);
    withSeed(9, () => tickUntil(() => h.rescuePhase === 'leave', 1));
    assert.equal(body.rise, 34, name);
    assert.ok(withSeed(9, () => tickUntil(() => run.rescueHeli === null, 6)) < 6, `${name}: gone`);
    assert.ok(!run.npcs.includes(body), `${name}: the body went with it`);
  }
});

test('a rescue shot down: a half-lifted body falls back, a carried one lies at the wreck and can be fetched again', () => {
  const cases = [
    // [name, phase when shot, body lands at the wreck]
    ['half lifted', 'lift', false],
    ['being carried off', 'leave', true],
  ];
  for (const [name, phase, atWreck] of cases) {
    const { run, body } = rescueScene();
    const h = rescueHeliAt(run, 10, 14, body);
    withSeed(10, () => tickUntil(() => h.rescuePhase === phase && (phase === 'leave' || body.rise > 15), 10));
    const where = { x: body.x, y: body.y };
    withSeed(10, () => shootDown(run, h));
    const [wreck] = run.wrecks;
    assert.equal(run.rescueHeli, null, name);
    assert.equal(wreck.med, true, name);
    assert.equal(body.rise, 0, `${name}: back on the snow`);
    if (atWreck) assert.deepEqual({ x: body.x, y: body.y }, { x: wreck.x, y: wreck.y + 4 }, name);
    else assert.deepEqual({ x: body.x, y: body.y }, where, name);
    // Standing by it again calls another after 10 s.
    run.x = body.x;
    run.y = body.y - 10;
    const t = withSeed(10, () => tickUntil(() => run.rescueHeli !== null, 12));
    assert.ok(t > 9.9 && t < 10.2, `${name}: called again after ${t} s`);
  }
});

test('bad input: a body that vanished, a helicopter shot down with its body gone, a frag at a target that left', () => {
  // The body leaves while the helicopter is on its way: the rescue ends.
  let { run, body } = rescueScene();
  rescueHeliAt(run, 200, -50, body);
  run.npcs.length = 0;
  withSeed(11, () => tick());
  assert.equal(run.rescueHeli, null);

  // Shot down, and the body goes while it falls.
  ({ run, body } = rescueScene());
  const h = rescueHeliAt(run, 10, 14, body, { rescuePhase: 'leave', liftTime: 2 });
  fragHitsHelicopters(h.x, h.y);
  run.npcs.length = 0;
  withSeed(11, () => tickFor(2));
  assert.equal(run.rescueHeli, null);
  assert.equal(run.wrecks.length, 1);
  assert.equal(run.npcs.length, 0, 'the body does not come back');

  // Two frags at one helicopter: the first brings it down, the second finds
  // it falling and bursts where it was last aimed; a third was aimed at a
  // chair pass that has ended.
  run = standingRun();
  const fire = fireHeliAt(run, 300, 0);
  const frag = (progress, chairKey) => ({
    startX: run.x, startY: run.y, targetX: fire.x, targetY: fire.y, progress, flightTime: 1,
    tgt: chairKey ? null : fire, chairKey, blastHeight: 38,
  });
  run.fragsInFlight.push(frag(0.5, null), frag(0.2, null), frag(0.2, '3_99999'));
  const got = recording(['say2'], () => withSeed(11, () => tickFor(2)));
  assert.equal(got.filter(([, text]) => text === 'Fire helicopter destroyed!').length, 1);
  assert.equal(run.fragsInFlight.length, 0);
  assert.equal(run.rings.length + run.wrecks.length > 0, true);
});

test('lightning needs rain, night and fog together and strikes one helicopter in view with chance 0.2', () => {
  const cases = [
    // [name, rain, night, fog, rand, helicopters, struck]
    ['rain only', true, false, false, 0.1, ['near'], 0],
    ['rain and night', true, true, false, 0.1, ['near'], 0],
    ['rain and fog', true, false, true, 0.1, ['near'], 0],
    ['the storm, rand 0.1', true, true, true, 0.1, ['near'], 1],
    ['the storm, rand 0.2', true, true, true, 0.2, ['near'], 0],
    ['the storm, two in view', true, true, true, 0.1, ['near', 'near'], 1],
    ['the storm, out of reach', true, true, true, 0.1, ['far'], 0],
    ['no rain', false, true, true, 0.1, ['near'], 0],
  ];
  try {
    for (const [name, rain, night, fog, r, helis, struck] of cases) {
      setSceneSettings({ rain, night, fog });
      const run = standingRun();
      const placed = helis.map((where, i) => {
        const dx = where === 'near' ? 0.4 * VIEW.viewW : 0.6 * VIEW.viewW;
        return i === 0 ? fireHeliAt(run, dx, 20) : rescueHeliAt(run, -dx, 40, null);
      });
      thunderState.countdown = DT / 2;
      thunderState.sinceLast = 5;
      const said = recording(['say2', 'unlock'], () => withRandom([r], () => thunderStep(DT)));
      assert.equal(thunderState.sinceLast, rain ? 0 : 5 + DT, `${name}: thunder`);
      assert.equal(placed.filter((h) => h.dying).length, struck, name);
      assert.equal(!!thunderState.bolt, struck > 0, name);
      if (struck) {
        const h = placed.find((x) => x.dying);
        assert.deepEqual(thunderState.bolt, { x: h.x, y: h.y - 38, seed: r * 1000 }, name);
        assert.deepEqual(said, [['say2', 'Lightning struck the fire helicopter!', 3, undefined]], `${name}: no achievement`);
        assert.ok(thunderState.countdown >= 45 && thunderState.countdown < 90, name);
      }
    }
  } finally {
    setSceneSettings({ rain: false, night: false, fog: false });
  }
});

test('the thunder comes after its flash, and the countdown runs only in rainy play', async () => {
  // Rumbles the tests above set off are all heard within 1.9 s.
  await new Promise((resolve) => setTimeout(resolve, 2000));
  setSceneSettings({ rain: true });
  const heard = [];
  const off = on('sfx', (name) => heard.push(name));
  try {
    const run = standingRun({ mode: 'crashing' });
    thunderState.countdown = 0.5;
    thunderStep(1);
    assert.deepEqual([thunderState.countdown, thunderState.sinceLast], [0.5, 10], 'not while crashing');
    run.mode = 'play';
    withRandom([0], () => thunderStep(1));
    assert.deepEqual([thunderState.countdown, thunderState.sinceLast], [45, 0]);
    assert.deepEqual(heard, [], 'not at once');
    await new Promise((resolve) => setTimeout(resolve, 800));
    assert.deepEqual(heard, ['thunder'], 'half a second later');
  } finally {
    off();
    setSceneSettings({ rain: false });
  }
});

test('two players: only player 1 hears thunder strike its helicopters', () => {
  setSceneSettings({ rain: true, night: true, fog: true });
  setPlayerCount(2);
  try {
    const runs = [0, 1].map((i) => {
      const run = Object.assign(fresh(), { mode: 'play', x: 20000 + 100 * i, y: 60, dir: 6, nextPathObj: Infinity });
      setPlayerRun(i, run);
      return run;
    });
    thunderState.countdown = DT / 2;
    // Both players have a fire helicopter right above them.
    for (const run of runs) run.fireHeli = { ...spawnLike(run), x: run.x, y: run.y + 20 };
    withRandom([0.1], () => stepAll(DT));
    assert.deepEqual(playerRuns.map((r) => r.fireHeli.dying), [true, false]);
  } finally {
    setPlayerCount(1);
    setSceneSettings({ rain: false, night: false, fog: false });
  }
});

function spawnLike(run) {
  return {
    x: run.x, y: run.y, facing: 1, dying: false, fallHeight: 38, fallSpeed: 0, smokeTimer: 0, lastX: null, lastY: null,
    gvx: 0, gvy: 0, vx: 0, heliClock: 0, hoverTimer: 5, hoverX: 0, hoverY: 20, offT: 0, dropCooldown: 0,
  };
}

test('a busy minute with frags at everything keeps every list within its bound', () => {
  const run = standingRun({ frags: 1e6, treesBurnt: 40 });
  withSeed(12, () => {
    for (let t = 0; t < 60; t += DT) {
      if (!run.fireHeli && run.fireHeliCooldown <= 0) fireHeliAt(run, 120, -30);
      if (!run.rescueHeli) {
        const body = skier(run.x + 30, run.y + 60, { dead: true });
        run.npcs.push(body);
        rescueHeliAt(run, -100, 20, body, { isDrone: Math.random() < 0.5 });
      }
      if (Math.random() < 0.2) run.trick = Math.random() < 0.5 ? { name: 'Backflip' } : null;
      throwGrenade();
      if (Math.random() < 0.05) spawnBoom(run.x, run.y, 5, 2, null);
      if (Math.random() < 0.01) run.npcs.length = 0;
      tick();
      assert.ok(run.particles.length <= FXMAX);
    }
  });
  assert.ok(run.wrecks.length > 10, `${run.wrecks.length} wrecks`);
  assert.ok(run.smoke.length < 100 && run.rings.length < 100 && run.fragsInFlight.length < 100 && run.water.length < 100);
});
