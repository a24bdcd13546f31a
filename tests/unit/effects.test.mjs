// The short-lived effects pinned cell by cell: fire-breath flames, thrown
// rocks and their puffs, chainsaw stumps, the pickup crates, frags and
// explosions, the avalanche's wall and the invincibility sparkle.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../support/slope_units.mjs';
import { setCanvasFactory, gritCol, keySeed, useContext } from '../../web/game/picture/grid.js';
import { drawFlames, drawSnow, drawStump, drawIvSpark } from '../../web/game/picture/slope/effects.js';
import { putFrags, putFalling, putExplosions } from '../../web/game/picture/slope/explosions.js';
import { PixelBatch } from '../../web/game/picture/pixel_sheet.js';
import { drawAv } from '../../web/game/picture/slope/avalanche.js';
import { CRATES, crateCell, crateSprite, drawIvBox } from '../../web/game/picture/slope/crates.js';
import { avFront } from '../../web/game/play/avalanche.js';
import { themeColors, mixc } from '../../web/game/picture/colours.js';
import { hash } from '../../web/game/world/hash.js';
import { FLC, treeFire, burnFx } from '../../web/game/picture/slope/flames.js';
import { currentRun } from '../../web/game/core/state.js';
import { RecordingCanvas, recordDrawing } from '../support/recording_canvas.mjs';
import { setViewSize } from '../../web/game/core/view.js';

// The bursts' layer of a view: frags, falling helicopters and explosions in
// one batch, stamped at once.
const blastBatch = new PixelBatch();
function drawBlasts(camX, camY) {
  putFrags(currentRun, camX, camY, blastBatch);
  putFalling(currentRun, camX, camY, blastBatch);
  putExplosions(currentRun, camX, camY, blastBatch);
  blastBatch.flush();
}

setViewSize({ DPR: 1, cssPixelScale: 1, backingScale: 1, fullViewW: 100, viewW: 100, viewH: 100 });
setCanvasFactory((w, h) => new RecordingCanvas(w, h));

const record = (draw) => recordDrawing(draw, { composite: false });
const flame = (age, fields = {}) => ({ x: 50, y: 60, height: 10, vx: 0, vy: 0, vh: 0, phase: 0, airborne: false, newborn: false, age, life: 0.4, ...fields });

// The pixels of the one image a batch painter stamped, in view coordinates.
function stamped(ctx) {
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

// The flames are stamped as one image: the pixels it holds.
const flamePixels = () => stamped(record(() => drawFlames(0, 0)));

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
    const ctx = recordDrawing(paint, { size: 300, scale: 3, alpha });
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

const quiet = { fragsInFlight: [], fireHeli: null, rescueHeli: null, smoke: [], rings: [], flash: null, particles: [] };
const fx = (fields) => {
  Object.assign(currentRun, { anim: 0, ...quiet, ...fields });
  return stamped(record(() => drawBlasts(0, 0)));
};

test('a crate: bands every fifth row, speckles on (7c + 5r) mod 11 = 0 over the top and side colours', () => {
  const look = CRATES.ivBox;
  const [body, band, top, left, right, speckle] = look.body;
  const cases = [
    [0, 4, band], [-11, 9, band], [10, 19, band], // bands win, speckle or not
    [0, 0, speckle], [-11, 0, speckle], [10, 8, speckle], [-5, 7, speckle],
    [1, 0, top], [-11, 1, left], [10, 1, right], [1, 1, body], [3, 2, body],
  ];
  for (const [c, r, colour] of cases) assert.equal(crateCell(look, c, r), colour, `cell ${c}, ${r}`);
});

test('the crate sprites: 36 x 34 cells on the foot, rivets at the corners, a bobbing stamp and three sparkles', () => {
  setViewSize({ DPR: 1, cssPixelScale: 1, backingScale: 2, fullViewW: 100, viewW: 100, viewH: 100 });
  try {
    for (const key of Object.keys(CRATES)) {
      const cells = crateSprite(key).canvas.getContext().pixels;
      const cell = (x, y) => cells.get(x + ',' + y);
      const grit = (colour, x, y) => gritCol(colour, x, y, keySeed(key));
      for (const [x, y] of [[7, 10], [8, 11], [27, 10], [7, 23], [28, 24]]) assert.equal(cell(x, y), grit(CRATES[key].rivet, x, y), `${key} rivet ${x}, ${y}`);
      assert.equal(cell(9, 13), grit(CRATES[key].body[5], 9, 13), `${key} speckle`);
      assert.equal(cell(18, 28), grit('#b3c5e0', 18, 28), `${key} shadow at the foot`);
      assert.equal(cell(18, 27), grit(CRATES[key].outline, 18, 27), `${key} outline above it`);
    }
    // Stamped one pixel up or down with sin(4 anim); the sparkles orbit 6 above the foot.
    for (const [anim, bob] of [[0, 0], [Math.PI / 8, 1], [3 * Math.PI / 8, -1]]) {
      currentRun.anim = anim;
      const ctx = new RecordingCanvas(200, 200).getContext();
      ctx.setTransform(2, 0, 0, 2, 0, 0);
      const prev = useContext(ctx);
      try { drawIvBox(50, 60); } finally { useContext(prev); }
      assert.deepEqual(ctx.images[0].args.slice(0, 2), [50 - 9, 60 + bob - 14]);
      const sparkles = [...ctx.pixels.values()];
      assert.equal(sparkles.length, 3 * 4);
      assert.ok(sparkles.every((c) => CRATES.ivBox.sparkles.includes(c)));
      const t = 3 * anim;
      assert.equal(ctx.at(2 * (50 + Math.round(10 * Math.cos(t))), 2 * (60 + bob - 6 + Math.round(6 * Math.sin(t)))), CRATES.ivBox.sparkles[0]);
    }
  } finally {
    setViewSize({ DPR: 1, cssPixelScale: 1, backingScale: 1, fullViewW: 100, viewW: 100, viewH: 100 });
  }
});

test('a frag leaves 10 above the snow and arcs to its burst height over its shadow', () => {
  const frag = (progress, blastHeight) => ({ startX: 20, startY: 80, targetX: 60, targetY: 80, progress, blastHeight });
  // [progress, burst height, x, height]
  for (const [u, bh, x, height] of [[0, 38, 20, 10], [0.5, 38, 40, 46], [1, 38, 60, 38], [1, 10, 60, 10]]) {
    const px = fx({ fragsInFlight: [frag(u, bh)] });
    const y = 80 - height;
    assert.equal(px.get(`${x},${y - 2}`), '#9aa0aa', `fuse at ${u}, ${bh}`);
    assert.equal(px.get(`${x + 1},${y}`), '#1c2410');
    assert.equal(px.get(`${x - 1},${y - 1}`), '#5b7a30');
    assert.equal(px.get(`${x},80`), '#b4c0d6', 'shadow on the ground');
  }
});

test('explosions: rings widen and fade, the flash shrinks, particles change colour with age', () => {
  // A fresh ring (radius 2, 12 points, every third left out) is white; at
  // 0.2 s it is 11 wide each way and pale.
  const fresh = fx({ rings: [{ x: 50, y: 50, height: 0, age: 0, size: 1 }] });
  assert.equal(fresh.size, 8);
  assert.equal(fresh.get('52,50'), '#ffffff');
  const wide = fx({ rings: [{ x: 50, y: 50, height: 0, age: 0.2, size: 1 }] });
  assert.equal(wide.get('61,50'), '#dfe8f6');
  assert.ok([...wide.values()].every((c) => c === '#dfe8f6'));
  for (const [age, arm] of [[0.05, 4], [0.1, 2]]) {
    const px = fx({ flash: { x: 50, y: 60, height: 10, age } });
    assert.equal(px.size, 4 * arm + 1);
    assert.ok(px.has(`${50 + arm},50`) && px.has(`50,${50 - arm}`));
  }
  assert.equal(record(() => { Object.assign(currentRun, quiet, { flash: { x: 50, y: 60, height: 10, age: 0.12 } }); drawBlasts(0, 0); }).images.length, 0);
  // [kind, age/life, colour]
  const cases = [
    ['f', 0.1, '#ffffff'], ['f', 0.2, '#ffe066'], ['f', 0.5, '#ff9a2a'], ['f', 0.7, '#d8402f'], ['f', 0.9, '#5a3028'],
    ['s', 0.2, '#3a3a3e'], ['s', 0.5, '#66666c'], ['s', 0.8, '#9a9aa2'],
    ['p', 0.4, '#ffe066'], ['p', 0.6, '#ff9a2a'], ['d', 0.9, '#7a2218'],
  ];
  for (const [kind, k, colour] of cases) {
    const px = fx({ particles: [{ kind, x: 40, y: 40, height: 0, age: k, life: 1, colour: '#7a2218' }] });
    assert.deepEqual([...px], [['40,40', colour]], `${kind} at ${k}`);
  }
  // Old smoke thins out: only on pixels whose x + y is even.
  const old = [40, 41].map((x) => ({ kind: 's', x, y: 40, height: 0, age: 0.8, life: 1 }));
  assert.deepEqual([...fx({ particles: old }).keys()], ['40,40']);
});

test('a falling helicopter sheds five sparks round it and smoke that lightens with age', () => {
  const falling = { x: 50, y: 80, facing: 1, dying: true, fallHeight: 20 };
  const px = fx({ fireHeli: falling, smoke: [0.2, 0.6, 1].map((age, i) => ({ x: 20 + i, y: 20, height: 0, age })) });
  assert.deepEqual(['20,20', '21,20', '22,20'].map((k) => px.get(k)), ['#3a3a3e', '#6a6a70', '#9a9aa2']);
  const sparks = [...px].filter(([k]) => !k.endsWith(',20'));
  assert.ok(sparks.length >= 3 && sparks.length <= 5);
  for (const [key, colour] of sparks) {
    const [x, y] = key.split(',').map(Number);
    assert.ok(Math.abs(x - 50) <= 7 && Math.abs(y - 58) <= 4, key);
    assert.ok(['#ffe066', '#ff9a2a', '#d8402f'].includes(colour));
  }
  assert.equal(record(() => { Object.assign(currentRun, quiet, { fireHeli: { ...falling, dying: false } }); drawBlasts(0, 0); }).images.length, 0);
});

test('the avalanche wall covers everything above its wavy front, with its lip and a fading shadow below', () => {
  Object.assign(currentRun, { anim: 0.4, avalanche: { y: 40 } });
  const ctx = record(() => drawAv(0, 0));
  assert.equal(ctx.images.length, 1);
  const { image } = ctx.images[0].image.getContext().lastPut;
  const rgba = (x, y) => [...image.data.slice((y * image.width + x) * 4, (y * image.width + x) * 4 + 4)];
  const hex = (c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));
  const body = hex(mixc(themeColors.snow, '#cfe0f5', 0.42));
  const over = (c, alpha) => {
    const a = Math.round(alpha * 255) / 255; // as an image keeps it
    return hex(c).map((v, i) => Math.round(v * a + body[i] * (1 - a)));
  };
  const inside = new Set([body, ...['g1', 'g2', 'g3'].map((g) => hex(themeColors[g])), [255, 255, 255], hex('#4d5b73'), hex('#6c7d99')].map(String));
  for (let x = 0; x < 100; x++) {
    const f = Math.round(avFront(x - (x % 2)));
    for (let y = 0; y < f - 12; y++) {
      const [r, g, b, a] = rgba(x, y);
      assert.ok(a === 255 && inside.has(String([r, g, b])), `wall at ${x}, ${y}`);
    }
    assert.deepEqual(rgba(x, f - 1), [...over('#dfe8f6', 0.7), 255], `lip at ${x}`);
    assert.deepEqual(rgba(x, f), [...hex('#8fa6c9'), 128], `shadow at ${x}`);
    assert.equal(rgba(x, f + 3)[3], 31);
    for (let y = f + 4; y < image.height; y++) assert.equal(rgba(x, y)[3], 0, `clear below at ${x}, ${y}`);
  }
  // Grain lies in the wall where the snow's cells put it.
  let grains = 0;
  for (let cy = 0; cy < 6; cy++) {
    for (let cx = 0; cx < 25; cx++) {
      const h = hash(cx, cy, 77);
      if (h > 0.34 || h < 0.1) continue;
      const x = 4 * cx + (Math.floor(1000 * h) & 3);
      const y = 4 * cy + (Math.floor(10000 * h) & 3);
      assert.deepEqual(rgba(x, y).slice(0, 3), hex(themeColors.g1), `grain at ${x}, ${y}`);
      grains++;
    }
  }
  assert.ok(grains > 10);
  currentRun.avalanche = null;
  assert.equal(record(() => drawAv(0, 0)).images.length, 0);
  currentRun.avalanche = { y: -41 };
  assert.equal(record(() => drawAv(0, 0)).images.length, 0, 'more than 40 above the view');
});

test('the invincibility sparkle: seven sparkles, each a plus for the first 0.3 of its phase, then a dot in the same place', () => {
  const sparkle = (anim) => {
    currentRun.anim = anim;
    return recordDrawing(() => drawIvSpark(50, 60), { size: 200, scale: 2, composite: false });
  };
  // Sparkle 0 keeps its place while floor(5 anim) stays 0; in device pixels
  // (two a logical pixel) it sits on the half-pixel grid.
  const x = 2 * (50 - 5 + 12 * hash(0, 0, 61));
  const y = 2 * (60 - 20 + 17 * hash(0, 0, 62));
  const at = [Math.round(x), Math.round(y)];
  const plus = sparkle(0);
  assert.equal(plus.at(...at), '#ffffff');
  for (const [dx, dy] of [[-1, 0], [1, 0], [0, -1], [0, 1]]) assert.equal(plus.at(at[0] + dx, at[1] + dy), '#ffffff');
  const dot = sparkle(0.1);
  assert.equal(dot.at(...at), '#ffffff');
  assert.equal(dot.at(at[0] + 1, at[1]), undefined);
  assert.ok(dot.pixels.size <= 7 * 5 && dot.pixels.size >= 7);
});
