import { test } from 'node:test';
import assert from 'node:assert/strict';
import { inLane } from '../../web/game/world/lanes.js';
import { laneG } from '../../web/game/world/planner.js';
import { LIFT, liftX } from '../../web/game/world/lift.js';
import { upPress, turn, targetSpeed, pointerDir, playStep } from '../../web/game/play/physics.js';
import { headingAngle } from '../../web/game/play/skier.js';
import { DT, QUIET, playRun, step, stepFor, obstacle } from './skier_helpers.mjs';

const TREE = 0, ROCK = 2, MOGUL = 3, RAMP = 4;

test('a short tap hops on release and stays up about 0.49 s', () => {
  const run = playRun({ dir: 6 });
  upPress(true);
  stepFor(0.125);
  assert.equal(run.airHeight, 0, 'no climbing hop during a short hold');
  upPress(false);
  assert.equal(run.vertSpeed, 64);
  assert.equal(run.hops, 1);
  let airborne = 0;
  while (run.airHeight > 0) {
    step();
    airborne += DT;
  }
  // 2 x 64 / 260 = 0.49 s, a step or two more with whole steps.
  assert.ok(airborne > 0.49 && airborne < 0.53, `airborne ${airborne}`);
  assert.equal(run.y, QUIET.y, 'a hop does not move the skier');
});

test('holding climbs at 32 units/s, in small hops, and never above y 0', () => {
  const run = playRun({ dir: 6, y: 100 });
  upPress(true);
  stepFor(1);
  // The hold turns into a climb once it has lasted more than 0.18 s (12 steps).
  assert.equal(run.y, 100 - 53 * 32 * DT);
  assert.ok(run.airHeight > 0, 'climbing hops');
  let highest = run.y;
  for (let i = 0; i < 4 * 64; i++) {
    step();
    highest = Math.min(highest, run.y);
  }
  assert.equal(highest, 0);
  assert.equal(run.climbed, 100);
  upPress(false);
  assert.equal(run.hops, 0, 'releasing a climb does not hop');
});

test('straight skiing builds up to the top speed off the lanes and in a lane', () => {
  // Off the lanes: the target passes 252 units/s after (252 - 130) / 6 s.
  const off = playRun({ y: 130, invincible: 1e9 });
  stepFor(20.25);
  assert.ok(off.speed < 252 && off.speed > 250, `speed ${off.speed}`);
  stepFor(0.25);
  assert.equal(off.speed, 252);
  assert.equal(inLane(off.x, off.y, 0), 0);
  assert.equal(off.trail.length, 900, 'the track keeps the newest 900 points');

  // In the green lane the top is 300, after (300 - 130) / 6 s.
  const lane = playRun({ x: laneG(40), y: 40, invincible: 1e9 });
  for (let t = 0; t < 28.25; t += DT) {
    lane.x = laneG(lane.y);
    step();
  }
  assert.ok(lane.speed < 300 && lane.speed > 298, `speed ${lane.speed}`);
  for (let t = 0; t < 0.25; t += DT) {
    lane.x = laneG(lane.y);
    step();
  }
  assert.equal(lane.speed, 300);
});

test('target speed by heading, fast mode and Turbo', () => {
  const cases = [
    // fields, expected target
    [{ dir: 0 }, 130],
    [{ dir: -3 }, 112],
    [{ dir: 6 }, 0],
    [{ dir: 0, straightTime: 10 }, 190],
    [{ dir: 2, fast: true }, 120 * 1.45],
    [{ dir: 0, straightTime: 100, fast: true }, 252],
    [{ dir: 4, turbo: 1, runTime: 2.9 }, 360],
    [{ dir: 4, turbo: 1, runTime: 3 }, 92 * (60 / 42)],
    [{ dir: 0, turbo: 1, runTime: 9, fast: true, straightTime: 40 }, 360],
  ];
  for (const [fields, expected] of cases) {
    const run = playRun(fields);
    assert.equal(targetSpeed(run), expected, JSON.stringify(fields));
  }
});

test('fully sideways stops the skier at 110 units/s², and the heading ends at ±6', () => {
  for (const side of [1, -1]) {
    const run = playRun({ dir: 5 * side, speed: 220 });
    turn(side);
    turn(side);
    assert.equal(run.dir, 6 * side);
    stepFor(1);
    assert.ok(Math.abs(run.speed - 110) < 1e-9, `speed ${run.speed}`);
    stepFor(1);
    assert.equal(run.speed, 0);
    assert.equal(Math.sign(run.x - QUIET.x), side);
  }
});

test('heights of 7 and more clear trees and rocks; lower ones hit', () => {
  const cases = [
    [TREE, 7, null], [TREE, 6.9, 'Tree'], [ROCK, 7, null], [ROCK, 6.9, 'Rock'], [1, 6.9, 'Dead tree'],
  ];
  for (const [type, height, endBy] of cases) {
    const run = playRun({ dir: 6, airHeight: height });
    run.pathObstacles.push(obstacle(type, run.x, run.y));
    playStep(DT);
    assert.equal(run.endBy, endBy, `type ${type} at ${height}`);
    assert.equal(run.mode, endBy ? 'crashing' : 'play');
  }
});

test('hit boxes: a tree is 7.5 wide each side, a rock 9 and 4.5 deep', () => {
  const cases = [
    [TREE, 7.4, 0, true], [TREE, 7.5, 0, false], [TREE, 0, 2.9, true], [TREE, 0, -3, false],
    [ROCK, 8.9, 0, true], [ROCK, 9, 0, false], [ROCK, 0, 4.4, true], [ROCK, 0, 4.5, false],
  ];
  for (const [type, dx, dy, hit] of cases) {
    const run = playRun({ dir: 6 });
    run.pathObstacles.push(obstacle(type, run.x - dx, run.y - dy));
    playStep(DT);
    assert.equal(run.mode === 'crashing', hit, `type ${type} dx ${dx} dy ${dy}`);
  }
});

// Speed that the step eases down to exactly `v` with `dir` 6 (target 0).
const arriving = (v) => v + 110 * DT;

test('moguls need more than 20 units/s and ramps more than 2, and launch by speed', () => {
  const cases = [
    [MOGUL, 20, null], [MOGUL, 20.5, 45], [RAMP, 2, null], [RAMP, 2.5, 95 + 0.4 * 2.5], [RAMP, 100, 135],
  ];
  for (const [type, speed, launch] of cases) {
    const run = playRun({ dir: 6, speed: arriving(speed) });
    run.pathObstacles.push(obstacle(type, run.x, run.y));
    playStep(DT);
    // Launches come after the air step, so the step ends with the launch itself.
    assert.equal(run.vertSpeed, launch ?? 0, `type ${type} at ${speed}`);
    assert.equal(run.airHeight, launch === null ? 0 : 0.1);
    if (type === RAMP && launch !== null) {
      assert.ok(run.trick, 'a ramp starts a trick');
      assert.equal(run.trick.trickDuration, Math.max(0.3, (2 * launch) / 260));
    }
    if (type === MOGUL && launch !== null) assert.equal(run.bumps, 1);
  }
});

test('the same ramp never launches twice in a row; another ramp does', () => {
  const run = playRun({ dir: 6, speed: arriving(100) });
  const first = obstacle(RAMP, run.x, run.y, 'ramp-a');
  run.pathObstacles.push(first);
  playStep(DT);
  assert.ok(run.airHeight > 0);
  const land = () => {
    run.airHeight = 0;
    run.vertSpeed = 0;
    run.trick = null;
    run.speed = arriving(100);
  };
  land();
  first.x = run.x;
  first.y = run.y;
  playStep(DT);
  assert.equal(run.airHeight, 0, 'same ramp again: no launch');
  land();
  run.pathObstacles.push(obstacle(RAMP, run.x, run.y, 'ramp-b'));
  playStep(DT);
  assert.ok(run.airHeight > 0, 'a second ramp launches');
});

test('pointer steering picks the nearest heading step as seen from the skier', () => {
  // Node has no window: the view is 1 x 1 and the skier sits at (0.5, 0.3).
  const cases = [
    [0.5, 100, 0],
    [0.5 + 100 * Math.tan(0.36), 100.3, 2],
    [0.5 - 100 * Math.tan(0.55), 100.3, -3],
    [0.5 + 100, 0.3, 6], // level with the skier: 90 degrees
    [0.4, -50, -6], // above: turns fully sideways
    [0.6, -50, 6],
  ];
  for (const [x, y, dir] of cases) assert.equal(pointerDir(x, y), dir, `pointer ${x}, ${y}`);
  const run = playRun({ dir: 0, pointerTarget: { x: 0.5 + 100, y: 0.3 } });
  step();
  assert.equal(run.dir, 6);
  turn(-1);
  assert.equal(run.pointerTarget, null, 'a key takes steering back');
  assert.equal(run.dir, 5);
});

test('the skier rides the lift to the top and leaves beside the line at 50 units/s', () => {
  const run = playRun({ x: LIFT.xs[LIFT.n], y: LIFT.y1, dir: 2, fast: true, trick: null });
  step();
  assert.ok(run.lift, 'boards at the bottom station');
  assert.equal(run.liftRides, 1);
  assert.equal(run.fast, false);
  assert.equal(run.dir, 0);
  let guard = 0;
  while (run.lift && guard++ < 300 * 64) step();
  assert.equal(run.lift, null);
  assert.equal(run.y, LIFT.y0 + 6);
  assert.ok(Math.abs(run.x - (liftX(run.y) - 6)) < 1, `x ${run.x}`);
  assert.equal(run.speed, 50);
  assert.equal(run.liftGrace, 1.2);
  const rideTime = run.runTime;
  assert.ok(rideTime > 170 && rideTime < 185, `ride ${rideTime} s`);
});

test('the side limit puts the skier back and says so once in 4 s', () => {
  const run = playRun({ x: 45000, dir: 6, speed: 200 });
  step();
  assert.equal(run.x, 44990);
  assert.equal(run.wallMsgTimer, 4);
  run.x = -50000;
  run.dir = -6;
  step();
  assert.equal(run.x, -44990);
});

test('the ski track: two points per stride, wide ones gap-free, a gap after air', () => {
  const run = playRun({ dir: 0, speed: 60 });
  step();
  assert.equal(run.trail.length, 2, 'the first points are at the skier');
  assert.deepEqual(run.trail[0], [run.x - 2, run.y]);
  assert.deepEqual(run.trail[1], [run.x + 1, run.y]);
  stepFor(0.5);
  // Below 30 m/s the points are one unit apart: no holes in the track.
  const ys = run.trail.filter((_, i) => i % 2 === 0).map((p) => p[1]);
  for (let i = 1; i < ys.length; i++) assert.ok(ys[i] - ys[i - 1] <= 1 + 1e-9);
  const before = run.trail.length;
  run.airHeight = 0.1;
  run.vertSpeed = 30;
  while (run.airHeight > 0) step();
  assert.equal(run.trail.length, before + 2, 'after a jump the track restarts with one stride');
  assert.equal(headingAngle(-3), -0.55);
});
