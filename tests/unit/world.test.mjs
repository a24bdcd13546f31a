import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../support/slope_units.mjs';
import * as constantsWorld from '../../web/game/world/constants.js';
import * as hashWorld from '../../web/game/world/hash.js';
import * as seedWorld from '../../web/game/world/seed.js';
import * as rawWorld from '../../web/game/world/raw.js';
import * as plannerWorld from '../../web/game/world/planner.js';
import * as lanesWorld from '../../web/game/world/lanes.js';
import * as liftWorld from '../../web/game/world/lift.js';
import * as signsWorld from '../../web/game/world/signs.js';
import * as obstaclesWorld from '../../web/game/world/obstacles.js';
import * as pathWorld from '../../web/game/world/path.js';
import { currentRun, fresh, setPlayerRun } from '../../web/game/core/state.js';
import { setSelectedDiff } from '../../web/game/core/difficulty.js';

// The world's modules as one namespace.
const w = { ...constantsWorld, ...hashWorld, ...seedWorld, ...rawWorld, ...plannerWorld, ...lanesWorld, ...liftWorld, ...signsWorld, ...obstaclesWorld, ...pathWorld };
const M = w.unitsPerMetre;

function useWorld(mode, custom = '') {
  w.readWorldSetting({ mode, custom });
  w.applyWorld();
}

// Every filtered obstacle of the cells between two y values and |x| < 1,500 units.
function obstaclesBetween(y0, y1, order = 1) {
  const rows = [];
  for (let cy = Math.floor(y0 / w.cellH); cy <= Math.floor(y1 / w.cellH); cy++) rows.push(cy);
  if (order < 0) rows.reverse();
  const found = [];
  for (const cy of rows) {
    for (let cx = -34; cx <= 34; cx++) {
      const o = w.obs0(cx, cy);
      if (o) found.push(o);
    }
  }
  return found;
}

test('hash and strSeed give the published values', () => {
  assert.equal(w.hash(0, 0, 0), 0);
  assert.equal(w.hash(1, 2, 3), 0.5932219938840717);
  assert.equal(w.hash(-3, 5, 2), 0.3149570075329393);
  assert.equal(w.hash(1 + 2 ** 32, 2, 3), w.hash(1, 2, 3), 'inputs wrap to 32 bits');
  assert.equal(w.strSeed('a') >>> 0, 0xe40c292c);
  assert.equal(w.strSeed(''), 2166136261 | 0);
});

test('seeds, labels and the custom seed difficulty', () => {
  useWorld('classic');
  assert.deepEqual({ ...w.worldSeed }, { seed: 0, wiggle: 0, phase1: 0, phase2: 0 });
  assert.equal(w.worldKey(), '');
  useWorld('custom', '');
  assert.equal(w.worldKey(), 'Seed 1');
  assert.equal(w.worldSeed.seed, w.strSeed('seed-1'));
  assert.equal(w.worldSeed.wiggle, 1);
  useWorld('daily');
  assert.match(w.worldKey(), /^Daily \d{4}-\d{2}-\d{2}$/);
  assert.equal(w.dayKey(new Date(2026, 0, 5)), '2026-01-05');
  assert.equal(w.showDate('Daily 2026-01-05'), 'Daily 01/05/2026');
  assert.ok(['normal', 'pro'].includes(w.seedDiff('42')));
  useWorld('classic');
});

test('a stored world setting of the wrong shape falls back field by field', () => {
  const cases = [
    [null, 'classic', ''],
    ['{"mode":"daily"}', 'classic', ''],
    [{ mode: 'weird', custom: '12ab34' }, 'classic', '1234'],
    [{ mode: 'custom', custom: 'x'.repeat(3) + '9'.repeat(30) }, 'custom', '9'.repeat(24)],
    [{ mode: 'daily', custom: { toString: () => '5' } }, 'daily', ''],
    [JSON.parse('{"__proto__":{"mode":"custom"},"custom":7}'), 'classic', '7'],
    [[1, 2], 'classic', ''],
  ];
  for (const [stored, mode, custom] of cases) {
    assert.deepEqual({ ...w.readWorldSetting(stored) }, { mode, custom }, JSON.stringify(stored));
  }
  w.readWorldSetting(null);
});

test('the cabin rows hold only the cabin tree', () => {
  for (const [mode, custom] of [['classic', ''], ['custom', '77']]) {
    useWorld(mode, custom);
    for (let cy = -4; cy < 2; cy++) {
      for (let cx = -200; cx <= 200; cx++) {
        const o = w.obs0(cx, cy);
        if (cx === 0 && cy === -1) assert.equal(o.obstacleKey, 'cabin-tree');
        else assert.equal(o, null, `cell ${cx},${cy}`);
      }
    }
  }
  useWorld('classic');
});

test('lanes stay clear and apart until they end, on both difficulties', () => {
  setPlayerRun(0, fresh());
  for (const [diff, mode, custom] of [['normal', 'classic', ''], ['normal', 'custom', '31337'], ['pro', 'classic', '']]) {
    setSelectedDiff(diff);
    useWorld(mode, custom);
    const end = w.laneEnd();
    let green = 0;
    for (const o of obstaclesBetween(0, 2500 * M)) {
      if (o.y > end) continue;
      const lane = w.inLane(o.x, o.y, 0);
      assert.notEqual(lane, 1, `${diff} ${mode}: ${o.obstacleKey} in the green lane`);
      if (lane === 2) assert.ok(o.obstacleType >= w.MOGUL, `${o.obstacleKey} type ${o.obstacleType} in the blue lane`);
      green += 1;
    }
    assert.ok(green > 1000);
    for (let i = 1; i < 2500 * M / 16; i++) { // row 0 is the fixed start, above the lanes
      const y = 16 * i;
      assert.ok(w.laneB(y) - w.laneG(y) >= 54 - 1e-9, `lanes too close at row ${i}`);
    }
  }
  setSelectedDiff('pro');
  useWorld('classic');
  const past = obstaclesBetween(1510 * M, 3000 * M);
  assert.ok(past.some((o) => w.inLane(o.x, o.y, 0) === 0 && Math.abs(o.x - w.laneG(o.y)) < 28 && o.obstacleType < w.MOGUL),
    'past the Professional lane end the field closes over the lanes');
  setSelectedDiff('normal');
});

test('the lane planner: a tie goes to the earlier step, whatever the order of the sums', () => {
  useWorld('classic');
  w.offAt(0, 16 * 2765);
  // Green row 2764 (y 44,224) of the classic world: from -26, the steps to
  // -30.5 and to -28 cost exactly the same, and the earlier one wins.
  assert.equal(w.laneOffsets[0][2763], -26);
  assert.equal(w.laneOffsets[0][2764], -30.5);
});

test('the beach and the sea: boats never overlap, nothing but ramps and boats in the water', () => {
  useWorld('classic');
  const sea = obstaclesBetween(100040 * M, 100400 * M);
  const boats = sea.filter(w.isBoat);
  assert.ok(boats.length > 50);
  for (const o of sea) {
    if (o.y >= w.beachStart && o.y < w.seaStart) assert.fail(`${o.obstacleKey} on the beach`);
    if (o.y >= w.seaStart) assert.ok(w.isBoat(o) || o.obstacleType === w.RAMP, `${o.obstacleKey} in the sea`);
  }
  const byCell = new Map(boats.map((b) => [b.obstacleKey, b]));
  for (const b of boats) {
    const [cx, cy] = b.obstacleKey.split(',').map(Number);
    const n = byCell.get(`${cx - 1},${cy}`);
    if (!n) continue;
    const [da, db] = [w.boatDims(b), w.boatDims(n)];
    const dy = n.y - b.y;
    const low = dy > 0 ? db : da;
    assert.ok(!(Math.abs(n.x - b.x) < da[0] + db[0] + 5 && Math.abs(dy) < low[1] + 4), `${b.obstacleKey} overlaps its neighbour`);
  }
});

test('the same seed gives the same world in any query order', () => {
  useWorld('custom', '2024');
  const backwards = obstaclesBetween(0, 600 * M, -1).sort((a, b) => a.obstacleKey.localeCompare(b.obstacleKey));
  const laneFar = w.laneB(600 * M);
  useWorld('classic');
  const classic = obstaclesBetween(0, 600 * M);
  useWorld('custom', '2024');
  const forwards = obstaclesBetween(0, 600 * M).sort((a, b) => a.obstacleKey.localeCompare(b.obstacleKey));
  assert.deepEqual(forwards, backwards);
  assert.equal(w.laneB(600 * M), laneFar);
  assert.notDeepEqual(forwards.slice(0, 50), classic.slice(0, 50));
  useWorld('classic');
  assert.deepEqual(obstaclesBetween(0, 600 * M), classic);
});

test('after a seed change the lift towers stand beside the new lanes', () => {
  const towers = () => Array.from(w.LIFT.xs);
  const expected = () => towers().map((_, k) => w.laneB(w.LIFT.y0 + k * w.LIFT.sp) + w.blueHalfWidth + 84);
  useWorld('custom', '99');
  const custom = towers();
  for (const [mode, custom] of [['classic', ''], ['custom', '99'], ['daily', '']]) {
    w.laneB(9000); // the planner has rows of the old seed when the seed changes
    useWorld(mode, custom);
    assert.deepEqual(towers(), expected(), mode);
  }
  useWorld('custom', '99');
  assert.deepEqual(towers(), custom);
  useWorld('classic');
});

test('path obstacles keep out of the green lane, and trees out of the blue one', () => {
  useWorld('classic');
  const run = fresh();
  setPlayerRun(0, run);
  let seed = 7;
  const random = () => ((seed = Math.imul(seed, 48271) % 2147483647) & 0x7fffffff) / 2147483648;
  let placed = 0;
  for (let k = 0; k < 300; k++) {
    run.y = 300 + k * 97;
    run.x = (k % 3 === 0 ? w.laneG : k % 3 === 1 ? w.laneB : w.laneK)(run.y + 600);
    run.pathObstacles.length = 0;
    const o = w.spawnPathObj(random);
    if (!o) {
      assert.equal(run.nextPathObj, run.straightTime + 0.5);
      continue;
    }
    placed += 1;
    const lane = w.inLane(o.x, o.y, 0);
    assert.notEqual(lane, 1);
    if (o.obstacleType !== w.RAMP) assert.notEqual(lane, 2);
    assert.equal(o.obstacleKey, `x${Math.floor(o.x + 0.5)},${Math.floor(o.y + 0.5)}`);
  }
  assert.ok(placed > 50);
  assert.equal(currentRun, run);
});
