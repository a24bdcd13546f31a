// The powers and what they act on: fire breath, tree and sign fires, rain,
// the chainsaw, rocks, the Beer Can and the kippah. Trees are put on the
// player's path in a quiet stretch of the world; the random source is fixed
// where a case depends on it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { unlocked, wearing, equip, recording, skier } from './slope_life_helpers.mjs';
import { DT, playRun, step, stepFor, withRandom, obstacle } from './skier_helpers.mjs';
import { kit, latches, setPlayerCount, withP, fresh, setPlayerRun } from '../../web/game/core/state.js';
import { on } from '../../web/game/core/hub.js';
import { progression } from '../../web/game/core/progression.js';
import { signsNear } from '../../web/game/world/signs.js';
import {
  fireStep, signStep, rainStep, igniteTree, kosherTry, eyeNo, putOutSign,
} from '../../web/game/play/fire.js';
import { snowStep, throwSnow } from '../../web/game/play/rocks.js';
import { sawStep } from '../../web/game/play/saw.js';
import { flameOk, sawLeft } from '../../web/game/play/powers.js';
import { chairsNear } from '../../web/game/play/npcs.js';
import { beerStep, beer, bloodAlcohol, fuzz } from '../../web/game/play/beer.js';
import { setLmbDown } from '../../web/game/play/held.js';
import { setSceneSettings, setRobos } from '../../web/game/play/settings.js';

const TREE = 0, DEAD = 1;

function breathing(fields = {}) {
  equip('flame');
  unlocked('pyro');
  const run = playRun({ dir: 0, ...fields });
  latches.firing = true;
  return run;
}

// ---- fire breath ----

test('fire breath: 8 or 9 flames a step from the mouth, none outside play, on the lift, crashed or under the kippah', () => {
  const run = breathing();
  withRandom([0.7], () => fireStep(DT));
  assert.equal(run.flames.length, 9);
  // A newborn flame moves dt x rand x 0.5 in its first step.
  const f = run.flames[0];
  const d = DT * 0.7 * 0.5;
  const from = [f.x - f.vx * d - run.x, f.y - f.vy * d - run.y, f.height - f.vh * d].map((v) => Math.round(v * 1e9) / 1e9);
  assert.deepEqual(from, [-1, 3, 12], 'the mouth of a skier facing downhill');
  assert.ok(f.vy > 150 && Math.abs(f.vx) < 0.2 * f.vy);
  withRandom([0.2], () => fireStep(DT));
  assert.equal(run.flames.length, 9 + 8);
  withRandom([0.5], () => { for (let t = 0; t < 0.5; t += DT) { latches.firing = false; fireStep(DT); } });
  assert.equal(run.flames.length, 0, 'every flame is gone within 0.44 s');

  const cases = [
    ['run over', (r) => { r.mode = 'over'; }],
    ['on the lift', (r) => { r.lift = { chair: 3 }; }],
    ['crashed', (r) => { r.crashTimer = 0.5; }],
    ['not earned', () => unlocked()],
    ['kippah worn', () => { equip('flame', 'kippah'); wearing('kippah'); }],
  ];
  for (const [name, arrange] of cases) {
    const r = breathing();
    arrange(r);
    fireStep(DT);
    assert.equal(r.flames.length, 0, name);
  }
});

test('flames set skiers alight and light the trees they touch; a lit tree spreads fire after 1.2 s', () => {
  const run = breathing();
  const near = obstacle(TREE, run.x, run.y + 30, 'near');
  const next = obstacle(TREE, run.x + 25, run.y + 40, 'next');
  const far = obstacle(TREE, run.x + 60, run.y + 40, 'far');
  run.pathObstacles = [near, next, far];
  const s = skier(run.x, run.y + 20);
  run.npcs.push(s);
  withRandom([0.5], () => { for (let i = 0; i < 12; i++) fireStep(DT); });
  assert.equal(s.burn > 1.5, true, 'the skier in the flames burns');
  assert.ok(run.burningTrees.has('near'));
  assert.equal(run.burningTrees.has('next'), false);
  latches.firing = false;
  // Still kindling: no spread even with a certain draw.
  withRandom([0], () => { for (let t = 0; t < 1.1; t += DT) fireStep(DT); });
  assert.equal(run.burningTrees.has('next'), false);
  withRandom([0], () => { for (let t = 0; t < 0.2; t += DT) fireStep(DT); });
  assert.ok(run.burningTrees.has('next'), 'spreads within 30 units');
  assert.equal(run.burningTrees.has('far'), false);
  assert.deepEqual([run.treesBurnt, run.treesBurnedTotal, run.burntEver], [2, 2, true]);
});

test('lighting counts: the third lighting dooms a tree, rain puts out only undoomed fires, burnt-out trees stay', () => {
  const run = playRun();
  setSceneSettings({ rain: true });
  const tree = obstacle(TREE, run.x + 200, run.y, 't');
  for (const doomed of [false, false, true]) {
    igniteTree(run.burningTrees, tree);
    assert.equal(run.burningTrees.get('t').doom, doomed);
    withRandom([0], () => { for (let t = 0; t < 1.6; t += DT) rainStep(DT); });
    assert.equal(run.burningTrees.has('t'), doomed, 'put out within 1.5 s unless doomed');
  }
  assert.deepEqual([run.treesBurnt, run.treesBurnedTotal], [1, 3]);
  // A burnt-out tree is never put out and never lit again.
  const old = obstacle(TREE, run.x + 300, run.y, 'old');
  igniteTree(run.burningTrees, old);
  run.burningTrees.get('old').age = 5;
  withRandom([0], () => { for (let t = 0; t < 5; t += DT) rainStep(DT); });
  assert.ok(run.burningTrees.has('old'));
  run.treesBurnt = 0;
  run.burningTrees.delete('t');
  withRandom([0], () => { for (let t = 0; t < 5; t += DT) rainStep(DT); });
  assert.equal(run.treesBurnt, 0, 'never below 0');
});

test('the forest-fire alarm sounds once a run at 20 burning; the 500th lighting unlocks the chainsaw', () => {
  const run = playRun();
  const got = recording(['sfx', 'say2', 'unlock'], () => {
    for (let i = 0; i < 20; i++) igniteTree(run.burningTrees, obstacle(TREE, i * 50, 9000, 'a' + i));
    run.treesBurnt = 10;
    for (let i = 0; i < 10; i++) igniteTree(run.burningTrees, obstacle(TREE, i * 50, 9100, 'b' + i));
  });
  assert.deepEqual(got, [['sfx', 'alarm', undefined, undefined], ['say2', 'Forest fire! 20 trees burned', 3, undefined]]);
  run.treesBurnedTotal = 498;
  const unlocks = recording(['unlock'], () => {
    igniteTree(run.burningTrees, obstacle(TREE, 0, 9200, 'c'));
    run.burningTrees.delete('c');
    igniteTree(run.burningTrees, obstacle(TREE, 0, 9200, 'c'));
  });
  assert.deepEqual(unlocks.map((e) => e[1]), ['tolvar'], 'the 500th, even of a tree lit twice');
});

test('signs: a flame lights one, rain puts it out while young, from 6 s it is burnt out for good', () => {
  const run = playRun({ y: 3000 });
  const sign = signsNear()[0];
  assert.ok(sign, 'a sign near y 3000');
  const flame = { x: sign.x, y: sign.y, height: 3, vx: 0, vy: 0, vh: 0, phase: 0, airborne: false, newborn: false, age: 0, life: 9 };
  run.flames.push(flame);
  signStep(DT);
  assert.equal(run.burningSigns.get(sign.key).age, DT);
  run.flames.length = 0;
  setSceneSettings({ rain: true });
  withRandom([0], () => { for (let t = 0; t < 1.6; t += DT) signStep(DT); });
  assert.equal(run.burningSigns.has(sign.key), false);
  setSceneSettings({ rain: false });
  run.flames.push(flame);
  signStep(DT);
  run.flames.length = 0;
  for (let t = 0; t < 6.1; t += DT) signStep(DT);
  putOutSign(sign.key);
  setSceneSettings({ rain: true });
  for (let t = 0; t < 5; t += DT) signStep(DT);
  assert.ok(run.burningSigns.get(sign.key).age >= 6, 'burnt out signs stay');
  run.mode = 'over';
  const age = run.burningSigns.get(sign.key).age;
  signStep(DT);
  assert.equal(run.burningSigns.get(sign.key).age, age, 'signs rest outside play');
});

// ---- the chainsaw ----

function sawing(fields = {}) {
  equip('saw');
  unlocked('tolvar');
  const run = playRun(fields);
  latches.firing = true;
  return run;
}

test('the chainsaw cuts a burning tree without lowering the count, leaving a stump and chips', () => {
  const run = sawing();
  const tree = obstacle(TREE, run.x + 5, run.y + 8, 'pine');
  const dead = obstacle(DEAD, run.x + 150, run.y + 8, 'dead');
  run.pathObstacles = [tree, dead];
  igniteTree(run.burningTrees, tree);
  const got = recording(['say2', 'sfx', 'voice'], () => sawStep(DT));
  assert.equal(run.cutTrees.has('pine'), true);
  assert.equal(run.burningTrees.has('pine'), false);
  assert.equal(run.treesBurnt, 1);
  assert.deepEqual(run.stumps, [{ x: tree.x, y: tree.y, dead: false }]);
  assert.equal(run.woodChips.length, 34);
  assert.deepEqual([run.style, sawLeft()], [50, 4]);
  assert.deepEqual(got, [['say2', 'Timber! +50 \u00b7 4 charges left', 1.4, 'side'], ['sfx', 'land', undefined, undefined],
    ['voice', 'treeCut', undefined, undefined]]);
  latches.firing = false;
  for (let t = DT; t < 2.5; t += DT) sawStep(DT);
  assert.equal(run.woodChips.length, 34);
  assert.ok(run.woodChips.every((c) => c.height === 0), 'chips lie on the snow');
  sawStep(DT);
  assert.equal(run.woodChips.length, 0, 'chips go 2.5 s after they were made');
});

test('the last charge kills one skier, says "out of charges" and lets go of the trigger', () => {
  const run = sawing({ sawUsed: 4 });
  const a = skier(run.x + 3, run.y + 5);
  const b = skier(run.x - 3, run.y + 5);
  run.npcs.push(a, b);
  const got = recording(['say2'], () => sawStep(DT));
  assert.deepEqual([a.dead, a.burn, a.deadTime, b.dead], [true, 0, 8, false]);
  assert.equal(got[0][1], 'Rip and Tear! +100 \u00b7 out of charges');
  assert.equal(latches.firing, false);
  latches.firing = true;
  sawStep(DT);
  assert.equal(b.dead, false);
  assert.equal(latches.firing, false);
  assert.deepEqual([run.style, kit.stats.sawk], [100, 1]);
});

test('in the air the chainsaw reaches nothing on the ground, and lift riders only during a trick', () => {
  for (const trick of [null, { name: 'Backflip', trickProgress: 0.5 }]) {
    const run = sawing({ y: 3000, anim: 10, airHeight: 5, trick });
    const c = { ...chairsNear()[0] };
    run.x = c.x;
    run.y = c.y + 4;
    run.pathObstacles = [obstacle(TREE, run.x + 2, run.y + 5, 'reach')];
    run.npcs.push(skier(run.x, run.y + 4));
    sawStep(DT);
    assert.equal(run.cutTrees.size + run.npcs.filter((s) => s.dead).length, 0);
    const h = run.chairHits.get(c.key);
    if (!trick) assert.equal(h, undefined);
    else {
      assert.deepEqual(h, { fallTimer: 0, fell: true, snow: false, saw: true });
      assert.equal(run.gibs.length, 46);
      assert.equal(run.robotKills, 0, 'riders killed on a chair do not count');
    }
  }
});

test('the tenth chainsaw kill unlocks robots, says so by the Skiers setting; ten robots unlock Scrap Maker', () => {
  for (const [kind, said] of [['mix', 'Some of the skiers are robots now!'], ['robots', 'The skiers have been replaced by robots!'], ['humans', null]]) {
    setRobos(kind);
    const run = sawing();
    kit.stats.sawk = 9;
    const owned = unlocked('tolvar');
    const off = on('unlock', (id) => owned.add(id));
    try {
      run.npcs.push(skier(run.x, run.y + 4));
      const got = recording(['say', 'robotBtn'], () => sawStep(DT));
      assert.deepEqual(got.map((e) => e[0] === 'say' ? e[1] : e[0]), said ? [said, 'robotBtn'] : ['robotBtn'], kind);
    } finally {
      off();
    }
  }
  setRobos('robots');
  const run = sawing({ robotKills: 9 });
  unlocked('tolvar', 'robo');
  run.npcs.push(skier(run.x, run.y + 4));
  const got = recording(['unlock'], () => sawStep(DT));
  assert.deepEqual(got.map((e) => e[1]), ['scrapmaker']);
  assert.equal(run.robotKills, 10);
});

test('blood never passes 160 splats, however many gibs land', () => {
  const run = sawing();
  run.sawUsed = -100;
  for (let i = 0; i < 8; i++) run.npcs.push(skier(run.x + (i % 3) - 1, run.y + 4));
  sawStep(DT);
  assert.ok(run.gibs.length >= 8 * 46);
  latches.firing = false;
  for (let t = 0; t < 3; t += DT) sawStep(DT);
  assert.equal(run.gibs.length, 0);
  assert.equal(run.blood.length, 160);
  assert.ok(run.blood.every((b) => Number.isInteger(b.x) && Number.isInteger(b.y)));
});

// ---- rocks ----

test('rocks: +25 once per skier; a burning or fallen skier is not knocked but still pays if never paid', () => {
  const cases = [
    // [name, skier fields, knocked down, pays]
    ['skiing', {}, true, true],
    ['skiing, paid before', { rockPaid: true }, true, false],
    ['burning', { burn: 1 }, false, true],
    ['fallen, paid', { crash: 2, rockPaid: true }, false, false],
  ];
  for (const [name, fields, knocked, pays] of cases) {
    const run = playRun();
    const s = skier(run.x + 40, run.y + 40, fields);
    run.npcs.push(s);
    run.snowballs.push({ x: s.x, y: s.y, height: 6, vx: 0, vy: 0, vh: 0, age: 0, thrownInTrick: false });
    snowStep(DT);
    assert.equal(run.snowballs.length, 0, `${name}: the rock is spent`);
    assert.equal(run.snowPuffs.length, 7);
    assert.equal(s.crash === 4, knocked, name);
    assert.equal(run.style, pays ? 25 : 0, name);
    assert.equal(s.rockPaid, true);
  }
  const run = playRun();
  const dead = skier(run.x, run.y + 40, { dead: true });
  run.npcs.push(dead);
  run.snowballs.push({ x: dead.x, y: dead.y, height: 6, vx: 0, vy: 0, vh: 0, age: 0, thrownInTrick: false });
  snowStep(DT);
  assert.equal(run.snowballs.length, 1, 'flies past the dead');
});

test('a thrown rock comes down 4 units up at the pointer, and throws come at most every 0.22 s', () => {
  const run = playRun({ anim: 5, speed: 0 });
  const got = recording(['sfx'], () => throwSnow(320 + 60, 400 * 0.3 + 80));
  assert.deepEqual(got, [['sfx', 'throw', undefined, undefined]]);
  const r = run.snowballs[0];
  const T = Math.min(1.1, Math.max(0.35, Math.hypot(78, 104) / 230));
  const h = r.height + r.vh * T - 130 * T * T;
  assert.ok(Math.abs(h - 4) < 1e-9);
  assert.ok(Math.abs(r.x + r.vx * T - (run.x + 78)) < 1e-9 && Math.abs(r.y + r.vy * T - (run.y + 1 + 104)) < 1e-9);
  run.anim += 0.2;
  throwSnow(300, 300);
  assert.equal(run.snowballs.length, 1);
  run.anim += 0.03;
  throwSnow(300, 300);
  assert.equal(run.snowballs.length, 2);
});

// ---- the Beer Can ----

function drinking(seconds) {
  setLmbDown(true);
  stepFor(seconds);
  setLmbDown(false);
  step();
}

test('the Beer Can: a 1.9 s hold finishes no can, 2 s does; a sixth can keeps five; sobering up', () => {
  equip('beer');
  playRun({ dir: 6 }); // standing still
  drinking(1.9);
  assert.equal(beer.drunk, 0);
  const got = recording(['say', 'unlock'], () => drinking(2));
  assert.equal(beer.drunk, 1);
  assert.deepEqual(got.map((e) => e[1]), ['Glug glug glug...']);
  beer.drunk = 4;
  const five = recording(['unlock'], () => drinking(2));
  assert.equal(beer.drunk, 5);
  assert.ok(five.some((e) => e[1] === 'fivepm'));
  drinking(2);
  assert.equal(beer.drunk, 5);
  stepFor(10 - 2 * DT);
  assert.equal(beer.drunk, 5);
  stepFor(2 * DT);
  assert.equal(beer.drunk, 4);
  stepFor(7);
  assert.equal(beer.drunk, 3);
});

test('blood alcohol rises while drinking to 0.3, falls after 3 s idle, and blurs the picture', () => {
  equip('beer');
  playRun({ dir: 6 });
  setLmbDown(true);
  stepFor(9);
  assert.ok(Math.abs(bloodAlcohol - 0.15) < 0.001, String(bloodAlcohol));
  assert.equal(fuzz(), 'blur(1.75px)');
  const max = recording(['unlock'], () => stepFor(9.1));
  assert.equal(bloodAlcohol, 0.3);
  assert.ok(max.some((e) => e[1] === 'maxdrunk'));
  assert.equal(fuzz(), 'blur(3.50px) saturate(1.35)');
  setLmbDown(false);
  stepFor(3);
  assert.equal(bloodAlcohol, 0.3);
  stepFor(36.5);
  assert.equal(bloodAlcohol, 0);
  assert.equal(fuzz(), '');
});

test('two players: only player 1 drinks, and player 2\'s step leaves the can alone', () => {
  equip('beer');
  setPlayerCount(2);
  const one = playRun();
  const two = fresh();
  Object.assign(two, { mode: 'play', x: 20100, y: 60, nextPathObj: Infinity });
  setPlayerRun(1, two);
  kit.gear[3] = 'beer';
  setLmbDown(true);
  for (let t = 0; t < 2; t += DT) {
    beerStep(DT);
    withP(1, () => beerStep(DT));
  }
  assert.equal(beer.drunk, 1);
  assert.equal(one.mode, 'play');
});

// ---- the kippah ----

test('with the kippah and fire breath, a press says "Be kind." and the eyes go white; with the chainsaw nothing is blocked', () => {
  equip('flame', 'kippah');
  wearing('kippah');
  unlocked('pyro', 'tolvar');
  progression.kosherBlock = () => kit.gear[3] === 'flame'; // progression's rule, for the worn kippah
  playRun();
  assert.equal(flameOk(), false);
  setLmbDown(true);
  const got = recording(['say'], () => kosherTry());
  assert.deepEqual(got, [['say', 'Be kind.', 3, 'kind']]);
  assert.equal(eyeNo(), true);
  setLmbDown(false);
  assert.equal(eyeNo(), false);
  equip('saw', 'kippah');
  assert.deepEqual(recording(['say'], () => kosherTry()), []);
  assert.equal(progression.isUnlocked('tolvar'), true);
});
