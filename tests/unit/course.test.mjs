import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as grid from '../../web/game/picture/grid.js';
import { setViewSize } from '../../web/game/core/view.js';
import { currentRun } from '../../web/game/core/state.js';
import { trailSign, winnerFlag } from '../../web/game/picture/slope/course.js';
import { drawCake, prepareCabinSprites } from '../../web/game/picture/slope/cabin.js';
import { liftSprite } from '../../web/game/picture/slope/chairlift.js';
import { markBits } from '../../web/game/picture/slope/mark_font.js';
import { RecordingCanvas } from '../support/recording_canvas.mjs';

grid.setCanvasFactory((w, h) => new RecordingCanvas(w, h));
const S = 2;
setViewSize({ DPR: 1, cssPixelScale: 2, backingScale: S, fullViewW: 200, viewW: 200, viewH: 150 });

// Draws into a fresh recording view at time t; returns the keys of the
// sprites stamped and a reader of the logical pixels painted directly.
function drawn(t, paint) {
  const view = new RecordingCanvas(200 * S, 150 * S).getContext();
  view.setTransform(S, 0, 0, S, 0, 0);
  const prev = grid.useContext(view);
  currentRun.anim = t;
  try {
    paint();
  } finally {
    grid.useContext(prev);
  }
  const keyOf = new Map([...grid.spriteCache].map(([k, e]) => [e.canvas, k]));
  return { keys: view.images.map((i) => keyOf.get(i.image)), at: (x, y) => view.at(x * S, y * S), view };
}

test('a trail sign standing, burning, burnt and smoking until 14 s', () => {
  const fire = new Set(['#fcf4a8', '#f8b800', '#f87800', '#c83008', '#a81000']);
  const smoke = new Set(['#6a6a70', '#9a9aa2']);
  const count = (r, colours) => {
    let n = 0;
    for (let y = 40; y <= 102; y++) for (let x = 80; x <= 120; x++) if (colours.has(r.at(x, y))) n++;
    return n;
  };
  // The char's steps stand side by side in one sprite, 15 columns each.
  const charStep = (r) => r.view.images[1].args[0] / (15 * S);
  for (const [age, sprites, step, flames, smokes] of [
    [null, ['trailsign1'], null, false, false],
    [0.5, ['trailsign1', 'signchar'], 4, true, false],
    [5.9, ['trailsign1', 'signchar'], 40, true, false],
    [6, ['trailsignB'], null, false, true],
    [13.9, ['trailsignB'], null, false, true],
    [14, ['trailsignB'], null, false, false],
  ]) {
    const r = drawn(3.3, () => trailSign(100, 100, 1, age === null ? null : { age }));
    assert.deepEqual(r.keys, sprites, `age ${age}`);
    if (step !== null) assert.equal(charStep(r), step, `age ${age}: char step`);
    assert.equal(count(r, fire) > 0, flames, `age ${age}: flames`);
    assert.equal(count(r, smoke) > 0, smokes, `age ${age}: smoke`);
    assert.equal(r.at(94, 100), 'rgba(70,90,130,.22)', `age ${age}: the flat shadow`);
  }
});

test('finish banners: "WINNER" in white on the lane colour, left or right of the pole; fireworks half of each 1.6 s', () => {
  for (const side of [-1, 1]) {
    const r = drawn(0, () => winnerFlag(100, 100, side, '#9fd0ad'));
    const sprite = grid.spriteCache.get('winner' + side + '#9fd0ad');
    const px = (x, y) => sprite.canvas.getContext().at((sprite.ox / S + x) * S, (sprite.oy / S + y) * S);
    assert.equal(px(0, -10), '#2a1808', 'the pole');
    assert.equal(px(0, -28), '#f8d020', 'its tip');
    const left = side > 0 ? 1 : -31;
    assert.equal(px(left, -25), '#2a1808', 'banner outline');
    assert.equal(px(left + 1, -23), '#9fd0ad', 'the lane colour');
    const text = markBits('WINNER').map((row, r) => [...row].map((_, c) => (px(left + 2 + c, -22 + r) === '#ffffff' ? '#' : '.')).join(''));
    assert.deepEqual(text, markBits('WINNER'));
    assert.equal(r.keys.length, 1);
  }
  // Sparks or a rocket while the phase is below 0.5, nothing after.
  const o = 0.7 + 0.37 * '#9fd0ad'.charCodeAt(2);
  for (const [p, lit] of [[0.05, true], [0.3, true], [0.49, true], [0.55, false], [0.9, false]]) {
    const t = 1.6 * (10 + p) - o;
    const r = drawn(t, () => winnerFlag(100, 120, 1, '#9fd0ad'));
    assert.equal(r.view.pixels.size > 0, lit, `phase ${p}`);
  }
});

test('the birthday cake: outline blocks take the colour beside them, the candle changes eight times a second', () => {
  const frames = [0, 0.1, 0.13, 0.24, 0.26].map((t) => drawn(t, () => drawCake(50, 50)).keys);
  assert.deepEqual(frames.map((k) => k[1]), ['cakef80', 'cakef80', 'cakef81', 'cakef81', 'cakef80']);
  assert.ok(frames.every((k) => k[0] === 'cakebd13'));
  // Cells of the sprite: the outline block left of the icing's first white
  // block (row 1, column 2) is white with a one-cell outline above and left.
  const sprite = grid.spriteCache.get('cakebd13');
  const cell = (cx, cy) => sprite.canvas.getContext().at(cx, cy);
  const near = (colour, want) => {
    const v = (c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));
    return v(colour).every((b, i) => Math.abs(b - v(want)[i]) < 40);
  };
  assert.ok(near(cell(4, 2), '#2a1808'), 'outline above');
  assert.ok(near(cell(5, 3), '#fff4e0'), 'the icing inside');
  // The bottom row's second block: the plate's colour, outlined below and left only.
  assert.ok(near(cell(3, 14), '#dfe3ea'), 'plate colour');
  assert.ok(near(cell(2, 14), '#2a1808') && near(cell(3, 15), '#2a1808'), 'outline towards the air');
});

test('roof shingles of the cabin and the lift station: columns in two colours, shifted by 3 on every other row', () => {
  const SHINGLES = ['#7a2e1e', '#8f3a26'];
  const buildings = [
    // [sprite key, paints it, column width in cells]
    ['cabin10', prepareCabinSprites, 11],
    ['liftStation5', () => liftSprite(true), 10],
  ];
  for (const [key, paint, width] of buildings) {
    paint();
    const seed = grid.keySeed(key);
    const cells = grid.spriteCache.get(key).canvas.getContext().pixels;
    // Which shingle colour a cell holds (through the sprite's grit): 0, 1, or -1.
    const shingle = (x, y) => SHINGLES.findIndex((c) => cells.get(x + ',' + y) === grid.gritCol(c, x, y, seed));
    const phases = new Map(); // row -> where its columns change colour, mod width
    for (let y = 0; y < 200; y++) {
      for (let x = 1; x < 220; x++) {
        assert.notEqual(cells.get(x + ',' + y), grid.gritCol('#5e2416', x, y, seed), `${key}: no dark line at ${x}, ${y}`);
        const [a, b] = [shingle(x - 1, y), shingle(x, y)];
        if (a < 0 || b < 0) continue;
        if (a !== b) {
          const phase = x % width;
          assert.equal(phases.get(y) ?? phase, phase, `${key}: columns ${width} wide on row ${y}`);
          phases.set(y, phase);
        } else {
          let run = 1;
          while (shingle(x - run, y) === b) run++;
          assert.ok(run <= width, `${key}: a column wider than ${width} at ${x}, ${y}`);
        }
      }
    }
    const rows = [...phases.keys()];
    assert.ok(rows.length >= 6, `${key}: shingle rows found`);
    for (const y of rows) {
      if (phases.has(y + 1)) {
        const shift = (phases.get(y + 1) - phases.get(y) + width) % width;
        assert.ok(shift === 3 || shift === width - 3, `${key}: rows ${y} and ${y + 1} shifted by 3`);
      }
      if (phases.has(y + 2)) assert.equal(phases.get(y + 2), phases.get(y), `${key}: rows ${y} and ${y + 2} alike`);
    }
  }
});
