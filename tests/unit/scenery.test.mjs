import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as grid from '../../web/game/grid.js';
import { drawObs } from '../../web/game/scenery.js';
import { currentRun } from '../../web/game/state.js';
import { hash } from '../../web/game/world/hash.js';
import { RecordingCanvas } from '../support/recording_canvas.mjs';

grid.setCanvasFactory((w, h) => new RecordingCanvas(w, h));

// Draws one obstacle into a fresh recording view; returns the keys of the
// sprites stamped and the context (for its pixels).
function drawn(o) {
  const view = new RecordingCanvas(200, 200).getContext();
  view.setTransform(grid.backingScale, 0, 0, grid.backingScale, 0, 0);
  const prev = grid.useContext(view);
  try {
    drawObs(o, 100, 150);
  } finally {
    grid.useContext(prev);
  }
  const keyOf = new Map([...grid.spriteCache].map(([k, e]) => [e.canvas, k]));
  return { keys: view.images.map((i) => keyOf.get(i.image)), view };
}

// The first obstacle position in a row of y whose variant hash gives v.
function withVariant(type, v, y) {
  const salt = type === 0 ? 94 : 93;
  for (let x = 0; ; x++) if (Math.floor(hash(x, y, salt) * 4) === v) return { obstacleType: type, x: x + 0.25, y: y + 0.5, obstacleKey: `k${x}` };
}

test('trees and dead trees in the sea are boats, and only boats', () => {
  const seen = new Set();
  for (let i = 0; i < 60; i++) {
    for (const type of [0, 1]) {
      const { keys } = drawn({ obstacleType: type, x: 37 * i - 900, y: 600000 + 71 * i, obstacleKey: 'b' + i });
      assert.equal(keys.length, 1);
      const [, kind, colour] = /^(boatT2|boatB|boat)(\d+)$/.exec(keys[0]);
      assert.ok(Number(colour) < 16);
      seen.add(kind);
    }
  }
  assert.deepEqual([...seen].sort(), ['boat', 'boatB', 'boatT2']);
  const { keys } = drawn({ obstacleType: 0, x: 10, y: 599999, obstacleKey: 'shore' });
  assert.match(keys[0], /^tree[0-3]x?$/, 'just above the line it is still a tree');
});

test('burning trees keep their sprite under flames; burnt ones turn to dead wood or a charred stub', () => {
  currentRun.burningTrees = new Map();
  currentRun.anim = 0.3;
  const t3 = withVariant(0, 3, 3000);
  currentRun.burningTrees.set(t3.obstacleKey, { age: 2 });
  const burning = drawn(t3);
  assert.equal(burning.keys[0], 'tree3');
  assert.ok([...burning.view.pixels.values()].some((c) => ['#fcf4a8', '#f8b800', '#f87800', '#c83008'].includes(c)), 'flames');

  currentRun.burningTrees.set(t3.obstacleKey, { age: 7 });
  const burnt = drawn(t3);
  assert.deepEqual(burnt.keys, ['dead12stump'], 'a burnt variant-3 tree is a stump');
  const bs = grid.backingScale;
  assert.equal(burnt.view.at(100 * bs, 149 * bs), '#2a2a2e', 'the ash line under it');

  const t1 = withVariant(0, 1, 3000);
  currentRun.burningTrees.set(t1.obstacleKey, { age: 12 });
  assert.deepEqual(drawn(t1).keys, ['dead121']);

  const d0 = withVariant(1, 0, 3000);
  currentRun.burningTrees.set(d0.obstacleKey, { age: 8 });
  const stub = drawn(d0);
  assert.deepEqual(stub.keys, [], 'no sprite for a burnt dead tree');
  assert.equal(stub.view.at(100 * bs, 146 * bs), '#17110d');
  assert.equal(stub.view.at(100 * bs, 143 * bs), '#0e0b09');
  currentRun.burningTrees = new Map();
});
