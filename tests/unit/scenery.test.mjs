import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../support/slope_units.mjs';
import * as grid from '../../web/game/picture/grid.js';
import { backingScale } from '../../web/game/core/view.js';
import { drawObs, mogul, ramp, prepareSlopeSprites, xmasOn } from '../../web/game/picture/slope/scenery.js';
import { currentRun, playerRuns, setPlayerCount, withP } from '../../web/game/core/state.js';
import { setSceneSettings } from '../../web/game/play/settings.js';
import { hash } from '../../web/game/world/hash.js';
import { RecordingCanvas } from '../support/recording_canvas.mjs';
import { drawSawBox, drawIvBox, drawGrenBox, drawPepper } from '../../web/game/picture/slope/crates.js';

grid.setCanvasFactory((w, h) => new RecordingCanvas(w, h));

// Draws one obstacle into a fresh recording view; returns the keys of the
// sprites stamped and the context (for its pixels).
function drawn(o) {
  const view = new RecordingCanvas(200, 200).getContext();
  view.compositeImages = true; // fires are stamped images
  view.setTransform(backingScale, 0, 0, backingScale, 0, 0);
  const prev = grid.useContext(view);
  try {
    drawObs(o, 100, 150);
  } finally {
    grid.useContext(prev);
  }
  // A swaying tree is stamped from one of its bends.
  const keyOf = new Map();
  for (const [k, e] of grid.spriteCache) {
    keyOf.set(e.canvas, k);
    for (const b of e.bends?.values() ?? []) keyOf.set(b.image, k);
  }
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

test('every boat sits on its foam: no sea between the hull and the wake', () => {
  const kinds = new Map();
  for (let i = 0; kinds.size < 3 && i < 200; i++) {
    const { keys } = drawn({ obstacleType: 0, x: 37 * i - 900, y: 600000 + 71 * i, obstacleKey: 'b' + i });
    kinds.set(/^\D+/.exec(keys[0])[0], keys[0]);
  }
  assert.equal(kinds.size, 3);
  for (const [kind, key] of kinds) {
    // At the scale of two cells per logical pixel a cell is one canvas pixel,
    // and the anchor is the foot; the middle column from above the hull's last
    // rows down through the foam to the shadow's last row is all painted.
    const { canvas, ox, oy } = grid.spriteCache.get(key);
    const gaps = [];
    for (let y = oy - 6; y <= oy + 3; y++) if (!canvas.getContext().at(ox, y)) gaps.push(y - oy);
    assert.deepEqual(gaps, [], `${kind}: rows relative to the foot`);
  }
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
  const bs = backingScale;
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

test('a tree set alight by the other player burns in both views', () => {
  const t = withVariant(0, 2, 3100);
  const flames = (v) => [...v.pixels.values()].filter((c) => c === '#fcf4a8' || c === '#f8b800').length;
  setPlayerCount(2);
  try {
    for (const r of playerRuns) r.burningTrees = new Map();
    playerRuns[1].burningTrees.set(t.obstacleKey, { age: 1 });
    const inOwnView = withP(1, () => drawn(t));
    const inOtherView = drawn(t);
    assert.ok(flames(inOwnView.view) > 0 && flames(inOtherView.view) > 0, 'flames in both views');
    playerRuns[1].burningTrees.set(t.obstacleKey, { age: 7 });
    assert.deepEqual(drawn(t).keys, ['dead120'], 'burnt in the other view too');
  } finally {
    setPlayerCount(1);
    for (const r of playerRuns) r.burningTrees = new Map();
  }
});

test('a swaying tree is one copy of a bend cut once in two-row strips; with Tree Sway off the sprite itself is stamped', () => {
  const t = withVariant(0, 0, 3200);
  currentRun.burningTrees = new Map();
  currentRun.anim = 1.3;
  const sprite = grid.spriteCache.get('tree0') ?? (drawn(t), grid.spriteCache.get('tree0'));
  const copies = drawn(t).view.images;
  assert.equal(copies.length, 1, 'one copy into the view');
  const bent = copies[0].image;
  assert.notEqual(bent, sprite.canvas);

  // The strips: two rows each, shifted most at the top and not at all from the anchor row down.
  const bs = backingScale;
  const strips = bent.getContext().images;
  assert.equal(strips.length, Math.ceil(sprite.canvas.height / 2));
  const wind = grid.windAt(1.3, 0.045 * 100 + 0.01 * 150);
  const shiftOf = (s) => s.args[4] - strips.at(-1).args[4];
  const top = wind * 1.7 * bs * ((sprite.oy - 1) / sprite.oy) ** 2;
  assert.ok(Math.abs(shiftOf(strips[0]) - top) <= grid.bendStep(bs) / 2 + 0.1, `top shifted ${shiftOf(strips[0])}, about ${top}`);
  for (let i = 1; i < strips.length; i++) assert.ok(Math.abs(shiftOf(strips[i])) <= Math.abs(shiftOf(strips[i - 1])) + 1e-9);
  for (const s of strips.filter((s) => s.args[1] >= sprite.oy - 1)) assert.equal(shiftOf(s), 0, `row ${s.args[1]} stays put`);
  for (const s of strips) assert.deepEqual([s.args[3], s.args[7]], [s.args[1] === sprite.canvas.height - 1 ? 1 : 2, s.args[3]]);

  // The same wind again reuses the bend; the image is stamped at the sprite's place.
  assert.equal(drawn(t).view.images[0].image, bent);
  assert.equal(bent.getContext().images.length, strips.length);
  assert.equal(copies[0].args[1], 150 - sprite.oy / bs);

  setSceneSettings({ sway: false });
  try {
    const still = drawn(t).view.images;
    assert.equal(still.length, 1);
    assert.equal(still[0].image, sprite.canvas);
    assert.deepEqual(still[0].args.slice(0, 2), [100 - sprite.ox / bs, 150 - sprite.oy / bs]);
  } finally {
    setSceneSettings({ sway: true });
  }
});

test('the slope\'s sprites painted ahead are the ones its obstacles use: meeting them paints nothing more', () => {
  grid.spriteCache.clear();
  prepareSlopeSprites();
  const painted = [...grid.spriteCache.keys()].sort();
  const trees = ['tree0', 'tree1', 'tree2', 'tree3'].flatMap((k) => (xmasOn() ? [k, k + 'x'] : [k]));
  const crates = ['grenBox', 'ivBox', 'pepperBox', 'sawBox'];
  assert.deepEqual(painted, [...new Set(['dead120', 'dead121', 'dead12stump', 'mogul0', 'mogul1', 'ramp3', 'rock0', 'rock1', 'rock3', ...trees, ...crates])].sort());
  const entries = new Map(grid.spriteCache);
  const bends = (key) => [...(grid.spriteCache.get(key).bends?.keys() ?? [])].sort((a, b) => a - b);
  const cut = new Map(trees.map((k) => [k, bends(k)]));
  currentRun.burningTrees = new Map();
  // Every wind of a long run, on trees everywhere: all bends were cut ahead.
  for (let t = 0; t < 60; t += 0.37) {
    currentRun.anim = t;
    for (let x = 0; x < 400; x += 7) for (const type of [0, 1, 2]) drawn({ obstacleType: type, x, y: 3000 + x, obstacleKey: `p${type}.${x}` });
  }
  const view = new RecordingCanvas(200, 200).getContext();
  const prev = grid.useContext(view);
  try {
    mogul(50, 50, 0);
    mogul(50, 50, 1);
    ramp(50, 50);
    for (const crate of [drawSawBox, drawIvBox, drawGrenBox, drawPepper]) crate(50, 50);
  } finally {
    grid.useContext(prev);
  }
  assert.deepEqual([...grid.spriteCache.keys()].sort(), painted);
  for (const [key, entry] of grid.spriteCache) assert.equal(entry, entries.get(key), key);
  for (const k of trees) {
    assert.ok(cut.get(k).length >= 10, `${k}: ${cut.get(k).length} bends`);
    assert.deepEqual(bends(k), cut.get(k), `${k}: no bend cut during play`);
  }
});
