// The short-lived effects pinned cell by cell: fire-breath flames, thrown
// rocks and their puffs, chainsaw stumps.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setDrawCtx, setCanvasFactory } from '../../web/game/picture/grid.js';
import { drawFlames, drawSnow, drawStump } from '../../web/game/picture/slope/effects.js';
import { FLC, treeFire, burnFx } from '../../web/game/picture/slope/flames.js';
import { currentRun } from '../../web/game/core/state.js';
import { RecordingCanvas } from '../support/recording_canvas.mjs';
import { setViewSize } from '../../web/game/core/view.js';

setViewSize({ DPR: 1, cssPixelScale: 1, backingScale: 1, fullViewW: 100, viewW: 100, viewH: 100 });
setCanvasFactory((w, h) => new RecordingCanvas(w, h));

function record(draw) {
  const ctx = new RecordingCanvas(100, 100).getContext('2d');
  const prev = setDrawCtx(ctx);
  try { draw(); } finally { setDrawCtx(prev); }
  return ctx;
}
const flame = (age, fields = {}) => ({ x: 50, y: 60, height: 10, vx: 0, vy: 0, vh: 0, phase: 0, airborne: false, newborn: false, age, life: 0.4, ...fields });

// The flames are stamped as one image: the pixels it holds, in view
// coordinates of logical pixels.
function flamePixels() {
  const ctx = record(() => drawFlames(0, 0));
  assert.equal(ctx.images.length, 1);
  const { image, args } = ctx.images[0];
  const [, , w, h, x0, y0] = args;
  const out = new Map();
  for (const [key, colour] of image.getContext().pixels) {
    const [x, y] = key.split(',').map(Number);
    if (x < w && y < h) out.set(x + x0 + ',' + (y + y0), colour);
  }
  return out;
}

test('a flame is one pixel, white-yellow when new and grey at the end; past 45 % of its life it breaks up', () => {
  Object.assign(currentRun, { anim: 1, flames: [flame(0)] });
  assert.deepEqual([...flamePixels()], [['50,50', FLC[0]]]);
  currentRun.flames = [flame(0.39)];
  const px = flamePixels();
  assert.ok(px.size >= 2 && px.size <= 4);
  assert.ok([...px.values()].every((c) => c === FLC[6]));
  currentRun.flames = [flame(0), flame(0, { x: 53, y: 62 })];
  assert.deepEqual([...flamePixels().keys()].sort(), ['50,50', '53,52'], 'the previous stream is gone');
});

test('a rock over its shadow, its puffs, and a stump of a tree and of dead wood', () => {
  Object.assign(currentRun, {
    snowballs: [{ x: 20, y: 30, height: 8 }],
    snowPuffs: [{ x: 40, y: 40, height: 2, age: 0.1 }, { x: 42, y: 40, height: 2, age: 0.4 }],
  });
  const ctx = record(() => drawSnow(0, 0));
  assert.deepEqual(['19,20', '20,20', '19,21', '20,21'].map((k) => ctx.pixels.get(k)), ['#9ba0aa', '#7d828c', '#7d828c', '#555a64']);
  assert.equal(ctx.pixels.get('20,30'), 'rgba(70, 90, 130, 0.22)');
  assert.deepEqual([ctx.pixels.get('40,38'), ctx.pixels.get('42,38')], ['#9ba0aa', '#6a6f79']);
  for (const [dead, outline] of [[false, '#4a2c14'], [true, '#2f2118']]) {
    const s = record(() => drawStump({ dead }, 50, 50));
    assert.equal(s.pixels.get('48,49'), outline, 'root');
    assert.equal(s.pixels.get('49,45'), '#e0c08e', 'cut top');
    assert.equal(s.pixels.get('45,50'), '#c3d3ea', 'shadow');
  }
});

// Fires are kept as images named by what sets their pixels and stamped; a
// translucent fire is filled pixel by pixel, which is what a stamp must show.
test('a stamped fire shows the pixels of one fill each, met again, after others and past the number kept', () => {
  const drawnBy = (paint, alpha) => {
    const ctx = new RecordingCanvas(300, 300).getContext('2d');
    ctx.setTransform(3, 0, 0, 3, 0, 0);
    ctx.globalAlpha = alpha;
    ctx.compositeImages = true;
    const prev = setDrawCtx(ctx);
    try { paint(); } finally { setDrawCtx(prev); }
    return [...ctx.pixels].sort().join(' ');
  };
  const cases = [];
  for (let n = 0; n < 70; n++) {
    // Fractional anchors, both heights, a few seeds shared by several fires, frames repeating.
    cases.push([n % 2 ? treeFire : burnFx, 20 + 1.37 * n, 40 + 0.29 * n, n % 5, n % 3 ? 2 : 5, (n % 9) / 8]);
  }
  for (const [fire, x, y, seed, age, anim] of [...cases, ...cases.slice(0, 20), ...cases.slice(40)]) {
    currentRun.anim = anim;
    const filled = drawnBy(() => fire(x, y, seed, age), 0.5);
    assert.ok(filled.length > 0);
    assert.equal(drawnBy(() => fire(x, y, seed, age), 1), filled, `${fire.name} at ${x}, ${y}, seed ${seed}, age ${age}, anim ${anim}`);
  }
});
