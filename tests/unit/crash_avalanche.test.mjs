import { test } from 'node:test';
import assert from 'node:assert/strict';
import { playerRuns, fresh, setPlayerRun, setPlayerCount, currentRun, withP } from '../../web/game/core/state.js';
import { seaStart } from '../../web/game/world/constants.js';
import { crash } from '../../web/game/play/crash.js';
import { avFront } from '../../web/game/play/avalanche.js';
import { DT, QUIET, playRun, step, withRandom } from './skier_helpers.mjs';

const M = 6;

// Steps until the run is over; returns the tumble's age at the end.
function tumbleToEnd(run) {
  for (let i = 0; i < 10 * 64 && run.mode !== 'over'; i++) step();
  return run.tumble.age;
}

test('the tumble ends the run after 1.3 s on snow and 1.6 s in the sea', () => {
  for (const [y, limit, wet] of [[QUIET.y, 1.3, false], [seaStart + 300, 1.6, true]]) {
    const run = playRun({ y, speed: 150, dir: 2 });
    crash(0);
    assert.equal(run.mode, 'crashing');
    assert.equal(run.tumble.wet, wet);
    const age = tumbleToEnd(run);
    assert.ok(age > limit && age <= limit + DT, `ended at ${age}`);
    assert.equal(run.mode, 'over');
    assert.equal(run.cause, 'crash');
    if (wet) assert.ok(run.tumble.splashAt > 0 && run.tumble.airHeight === 0, 'splashed and floats');
  }
});

test('a crash throws the skier into a tumble by its heading and speed', () => {
  const run = playRun({ speed: 100, dir: -2, airHeight: 3, comboCount: 2 });
  withRandom([0.5], () => crash(2));
  const t = run.tumble;
  assert.equal(run.endBy, 'Rock');
  assert.ok(Math.abs(t.vx - Math.sin(-0.36) * 85) < 1e-9);
  assert.ok(Math.abs(t.vy - Math.cos(-0.36) * 85) < 1e-9);
  assert.equal(t.spin, -16);
  assert.equal(t.airHeight, 3);
  assert.equal(t.vertSpeed, 110);
  assert.equal(t.skis.length, 2);
  assert.equal(t.bits.length, 16);
  assert.deepEqual([run.speed, run.airHeight, run.vertSpeed, run.crashTimer, run.comboCount], [0, 0, 0, 1, 0]);
  const labels = [[0, 'Tree'], [1, 'Dead tree'], [3, 'Sign'], [9, 'Boat']].map(([type]) => {
    playRun();
    crash(type);
    return currentRun.endBy;
  });
  assert.deepEqual(labels, ['Tree', 'Dead tree', 'Sign', 'Boat']);
});

test('a flung chainsaw keeps the run going until it has rested 0.35 s, at most 3 s', () => {
  for (const [vh, check] of [
    [120, (age, saw) => age > saw.restAt + 0.35 && age <= saw.restAt + 0.35 + DT && age > 1.3],
    [5000, (age) => age > 3 && age <= 3 + DT],
  ]) {
    const run = playRun({ speed: 120 });
    crash(0);
    run.tumble.saw = { x: run.x, y: run.y, vx: 90, vy: 80, h: 8, vh, rot: 0, spin: 20, side: 1, restAt: null };
    const age = tumbleToEnd(run);
    assert.ok(check(age, run.tumble.saw), `vh ${vh}: ended at ${age}, rest ${run.tumble.saw.restAt}`);
  }
});

test('Professional: the rumble at 1,430 m, the avalanche past 1,500 m; never on Normal', () => {
  const run = playRun({ diff: 'pro', y: 1429 * M, dir: 6, invincible: 1e9 });
  step();
  assert.equal(run.rumbleWarned, false);
  run.y = 1431 * M;
  step();
  assert.equal(run.rumbleWarned, true);
  assert.equal(run.avalanche, null);
  run.y = 1500 * M;
  step();
  assert.equal(run.avalanche, null, 'not at 1,500 m itself');
  run.y = 1500 * M + 1;
  step();
  assert.ok(run.avalanche);
  // Just above the top of the view (1 unit high under node), then one step of
  // its advance at 1.35 times 118 units/s, as the skier is far ahead.
  const advance = 1.35 * (118 + 0.9 * DT) * DT;
  assert.ok(Math.abs(run.avalanche.y - (run.y - 0.3 - 70 + advance)) < 1e-9, `front ${run.avalanche.y}`);

  const normal = playRun({ diff: 'normal', y: 5000 * M, dir: 6, invincible: 1e9 });
  step();
  assert.equal(normal.avalanche, null);
  assert.equal(normal.rumbleWarned, false);
});

test('the avalanche speeds up, buries the skier it reaches, even mid-tumble', () => {
  const run = playRun({ diff: 'pro', y: 2000 * M, dir: 6, invincible: 1e9 });
  run.avalanche = { y: run.y - 500, age: 0, rumbleTimer: 0, lastBar: 0 };
  step();
  const start = run.avalanche.y;
  for (let i = 1; i < 64; i++) step();
  // Far ahead of the front it runs 1.35 times faster: 118 rising by 0.9/s.
  const moved = run.avalanche.y - start;
  assert.ok(Math.abs(moved - 1.35 * (118 * 63 * DT + 0.9 * (64 * 64 - 1) / 2 * DT * DT)) < 1, `moved ${moved}`);
  assert.ok(typeof avFront(run.x) === 'number');
  assert.ok(Math.abs(avFront(run.x) - run.avalanche.y) < 6);

  crash(0);
  run.avalanche.y = run.y - 20;
  for (let i = 0; i < 64 && run.mode !== 'over'; i++) step();
  assert.equal(run.mode, 'over');
  assert.equal(run.cause, 'avalanche');
  assert.ok(run.tumble.age < 1.3, 'buried before the tumble ran its course');
});

test("two players: the first past 1,500 m starts the other player's avalanche too", () => {
  setPlayerCount(2);
  try {
    const far = fresh();
    Object.assign(far, { mode: 'play', diff: 'pro', x: QUIET.x, y: QUIET.y, dir: 6 });
    setPlayerRun(1, far);
    const lead = playRun({ diff: 'pro', y: 1500 * M + 1, dir: 6, invincible: 1e9 });
    step();
    assert.ok(lead.avalanche);
    assert.ok(far.avalanche, 'player 2 gets one at the same moment');
    assert.ok(Math.abs(far.avalanche.y - (far.y - 70.3)) < 1e-9);
    assert.equal(far.rumbleWarned, false);
    withP(1, () => {
      currentRun.y = 1431 * M;
      step();
    });
    assert.equal(playerRuns[1].rumbleWarned, true, 'the warning still comes at 1,430 m');
  } finally {
    setPlayerCount(1);
    setPlayerRun(1, fresh());
  }
});
