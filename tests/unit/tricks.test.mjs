import { test } from 'node:test';
import assert from 'node:assert/strict';
import { landTrick, startTrick, pickTrick, trickName, nearMissCheck } from '../../web/game/play/tricks.js';
import { playStep } from '../../web/game/play/physics.js';
import { DT, playRun, stepFor, withRandom, obstacle } from './skier_helpers.mjs';

// Lands a trick that started at `startAt` at run time `landAt`.
function land(run, name, pts, startAt, landAt) {
  run.trick = { name, pts, startAt, trickProgress: 1, trickDuration: 1 };
  run.runTime = landAt;
  landTrick();
}

test('a trick chains when it starts within 1.5 s of the last landing', () => {
  for (const [gap, chained] of [[1.5, true], [1.51, false]]) {
    const run = playRun();
    land(run, 'Backflip', 150, 9, 10);
    land(run, 'Superman', 100, 10 + gap, 11 + gap);
    assert.equal(run.comboCount, chained ? 2 : 1, `gap ${gap}`);
    assert.equal(run.style, chained ? 313 : 250, `gap ${gap}`);
    assert.equal(run.tricks, 2);
  }
});

test('a combo of 150, 150 and 500 pays 150, 225 and 625: 1,000 in all', () => {
  const run = playRun();
  const paid = [];
  let style = 0;
  for (const [i, [name, pts]] of [['Backflip', 150], ['Front Flip', 150], ['Triple Backflip', 500]].entries()) {
    land(run, name, pts, 10 + 2 * i, 11 + 2 * i);
    paid.push(run.style - style);
    style = run.style;
  }
  assert.deepEqual(paid, [150, 225, 625]);
  assert.equal(run.style, 1000);
  assert.equal(run.bestCombo, 3);
  assert.deepEqual(run.comboNames, ['Backflip', 'Front Flip', 'Triple Backflip']);
});

test('a crash breaks the combo', async () => {
  const run = playRun({ dir: 6 });
  land(run, 'Backflip', 150, 9, 10);
  run.pathObstacles.push(obstacle(0, run.x, run.y));
  playStep(DT);
  assert.equal(run.comboCount, 0);
  land(run, 'Backflip', 150, 10.5, 11);
  assert.equal(run.comboCount, 1);
});

test('the same trick three times in a row counts up even far apart', () => {
  const run = playRun();
  for (let i = 0; i < 3; i++) land(run, 'Cannonball', 100, 100 * i, 100 * i + 1);
  assert.equal(run.sameTrickCount, 3);
  assert.equal(run.comboCount, 1);
  land(run, 'Superman', 100, 400, 401);
  assert.equal(run.sameTrickCount, 1);
  assert.equal(run.lastTrick, 'Superman');
});

test('the trick pick: rare tricks by their odds, then the four common ones evenly', () => {
  const cases = [
    [0, 'Triple Backflip'], [0.0099, 'Triple Backflip'], [0.01, '720 Spin'], [0.0599, '720 Spin'],
    [0.065, 'Double Backflip'], [0.115, 'Double Front Flip'], [0.165, 'Backflip'], [0.255, 'Front Flip'],
    [0.345, 'Corkscrew'], [0.4299, 'Corkscrew'],
  ];
  for (const [r, name] of cases) assert.equal(pickTrick(r), name, `r ${r}`);
  const common = [0, 0.25, 0.5, 0.99].map((c) => withRandom([c], () => pickTrick(0.43)));
  assert.deepEqual(common, ['360 Spin', 'Superman', 'Cannonball', 'Criss Cross Applesauce']);
});

test('"Criss Cross Applesauce" on a snowboard is a Kickflip', () => {
  assert.equal(trickName('Criss Cross Applesauce', true), 'Kickflip');
  assert.equal(trickName('Criss Cross Applesauce', false), 'Criss Cross Applesauce');
  assert.equal(trickName('Backflip', true), 'Backflip');
});

test('a ramp trick lasts its flight and lands with its points', () => {
  const run = playRun({ runTime: 5, vertSpeed: 135 });
  withRandom([0.5, 0.6], () => startTrick());
  assert.equal(run.trick.name, 'Cannonball');
  assert.equal(run.trick.startAt, 5);
  assert.equal(run.trick.trickDuration, 270 / 260);
  run.airHeight = 0.1;
  let progress = 0;
  while (run.airHeight > 0) {
    progress = run.trick.trickProgress;
    stepFor(DT);
  }
  assert.ok(progress > 0.9 && progress <= 1, `progress ${progress}`);
  assert.equal(run.trick, null);
  assert.equal(run.style, 100);
  assert.equal(run.tricks, 1);
});

// Passes an obstacle from above to below at a sideways distance `dx`.
function pass(run, o, dx) {
  for (let dy = -12; dy <= 12; dy += 0.5) nearMissCheck(o, dx, dy);
}

test('near misses: the 5-unit band beside a tree or rock, fast, on the ground', () => {
  const tree = obstacle(0, 0, 0, '1,1');
  const rock = obstacle(2, 0, 0, '2,1');
  const cases = [
    // obstacle, dx, run fields, near misses
    [tree, 7.5, {}, 1], [tree, -12.49, {}, 1], [tree, 12.5, {}, 0], [tree, 7.4, {}, 0],
    [rock, 9, {}, 1], [rock, 13.9, {}, 1], [rock, 14, {}, 0], [rock, 8.9, {}, 0],
    [tree, 10, { speed: 20 }, 0], [tree, 10, { speed: 20.5 }, 1], [tree, 10, { airHeight: 7 }, 0],
  ];
  for (const [o, dx, fields, expected] of cases) {
    const run = playRun({ speed: 100, ...fields });
    pass(run, o, dx);
    assert.equal(run.nearMiss, expected, `${o.obstacleKey} dx ${dx} ${JSON.stringify(fields)}`);
    assert.equal(run.style, 25 * expected);
  }
});

test('skiing past a tree just outside its reach earns a near miss, not a crash', () => {
  for (const [side, nearMiss, mode] of [[8, 1, 'play'], [7, 0, 'crashing'], [13, 0, 'play']]) {
    const run = playRun({ y: 20, dir: 0, speed: 100 });
    run.pathObstacles.push(obstacle(0, run.x + side, run.y + 30, 'lone'));
    stepFor(0.6);
    assert.equal(run.nearMiss, nearMiss, `beside at ${side}`);
    assert.equal(run.mode, mode, `beside at ${side}`);
  }
});
