import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as grid from '../../web/game/picture/grid.js';
import { nearest } from '../../web/game/core/numbers.js';
import { RecordingCanvas } from '../support/recording_canvas.mjs';

grid.setCanvasFactory((w, h) => new RecordingCanvas(w, h));

function fakeWindow(innerWidth, innerHeight, devicePixelRatio) {
  globalThis.window = { innerWidth, innerHeight, devicePixelRatio };
  globalThis.document = { documentElement: { style: { setProperty() {} } } };
}

test('device pixel ratio, pixel scale and view sizes', () => {
  const cases = [
    // innerW, innerH, dpr, players -> DPR, cssPixelScale, fullViewW, viewW, viewH
    [1280, 800, 1.4, 1, 1, 3, 427, 427, 267],
    [1280, 800, 1.5, 1, 2, 3, 427, 427, 267],
    [1280, 800, 3, 1, 2, 3, 427, 427, 267],
    [1280, 800, undefined, 1, 1, 3, 427, 427, 267],
    [690, 460, 1, 1, 1, 2, 345, 345, 230],
    [1920, 1080, 1, 1, 1, 5, 384, 384, 216],
    [1920, 1080, 2, 2, 2, 5, 384, 192, 216],
    [1282, 800, 1, 2, 1, 3, 428, 214, 267],
    [1285, 800, 1, 2, 1, 3, 429, 215, 267],
    [300, 200, 1, 1, 1, 2, 150, 150, 100],
  ];
  for (const [w, h, dpr, players, DPR, css, full, vw, vh] of cases) {
    const g = grid.gridFor(w, h, dpr, players);
    assert.deepEqual(
      [g.DPR, g.cssPixelScale, g.backingScale, g.fullViewW, g.viewW, g.viewH],
      [DPR, css, css * DPR, full, vw, vh], `${w}x${h} at ${dpr}, ${players} players`);
  }
});

test('interface scale variables', () => {
  // c = max(1/DPR, nearest(16/13 g DPR) / DPR); --cbw = 13 c / g.
  assert.deepEqual(grid.interfaceScale(1280, 800, 1), { uis: '1.000', uig: '0.874', cbw: '14.867px' });
  assert.deepEqual(grid.interfaceScale(450, 300, 2), { uis: '0.500', uig: '0.328', cbw: '19.823px' });
});

test('grit depends only on colour, cell and seed, and leaves other colour texts alone', () => {
  assert.equal(grid.gritCol('#1f8a47', 3, 9, 500), grid.gritCol('#1f8a47', 3, 9, 500));
  assert.equal(grid.gritCol('rgba(0,0,0,.5)', 1, 1, 1), 'rgba(0,0,0,.5)');
  assert.equal(grid.gritCol('#fff', 1, 1, 1), '#fff');
  for (let x = 0; x < 40; x++) assert.match(grid.gritCol('#ffffff', x, 5, 321), /^#[0-9a-f]{6}$/);
  // Most cells are 0.97 of the slightly desaturated colour: #808080 stays grey.
  const seen = new Set();
  for (let x = 0; x < 200; x++) seen.add(grid.gritCol('#808080', x, 0, 7));
  assert.ok(seen.has('#7c7c7c'), 'the common cell tone');
  assert.ok(seen.size >= 3, 'some cells are darker or lighter');
});

test('a sprite keeps its grit on every scale and survives resizes that keep the scale', () => {
  grid.spriteCache.clear();
  const paint = (px) => { px(0, 0, 4, 4, '#8d98ab'); px(1, 1, 1, 1, 'rgba(0,0,0,0.5)'); };
  const cellColours = (entry, bs) => {
    const out = [];
    for (let cy = 0; cy < 4; cy++) for (let cx = 0; cx < 4; cx++) {
      out.push(entry.canvas.context.at(Math.floor((cx * bs) / 2 + 0.5), Math.floor((cy * bs) / 2 + 0.5)));
    }
    return out;
  };
  fakeWindow(1280, 800, 1); // backingScale 3
  grid.resize();
  const a = grid.getSprite('probe', 4, 4, 2, 4, paint);
  assert.equal(a.scale, 3);
  assert.deepEqual([a.canvas.width, a.canvas.height, a.ox, a.oy], [8, 8, 3, 6]);
  fakeWindow(1300, 790, 1.2); // still 3
  grid.resize();
  assert.equal(grid.getSprite('probe', 4, 4, 2, 4, paint), a, 'the same image');
  fakeWindow(1280, 800, 2); // 6: stale
  grid.resize();
  const b = grid.getSprite('probe', 4, 4, 2, 4, paint);
  assert.notEqual(b, a);
  assert.equal(b.scale, 6);
  assert.deepEqual(cellColours(b, 6), cellColours(a, 3), 'identical colours on the new scale');
  // The same paint under another key has another grit pattern somewhere.
  const c = grid.getSprite('probe2', 4, 4, 2, 4, paint);
  assert.notDeepEqual(cellColours(c, 6), cellColours(b, 6));
});

test('fillPx recolours only the three fur colours, linePx plots dots and stripes', () => {
  const canvas = new RecordingCanvas(50, 50);
  const prev = grid.useContext(canvas.getContext());
  try {
    grid.setFur('husky');
    grid.fillPx(0, 0, 1, 1, '#7a4e2d');
    grid.fillPx(1, 0, 1, 1, '#c9a37a');
    grid.fillPx(2, 0, 1, 1, '#123456');
    grid.setFur('fox');
    grid.fillPx(3, 0, 1, 1, '#6a4326');
    grid.setFur(null);
    grid.fillPx(4, 0, 1, 1, '#7a4e2d');
    const c = canvas.getContext();
    assert.deepEqual([0, 1, 2, 3, 4].map((x) => c.at(x, 0)), ['#2d323c', '#f2f2f4', '#123456', '#d9742a', '#7a4e2d']);
    grid.linePx(0, 2, 5, 4, 'stripe');
    assert.deepEqual([0, 1, 2, 3, 4, 5].map((x) => c.at(x, x < 2 ? 2 : x < 4 ? 3 : 4)),
      ['#2f6fe0', '#2f6fe0', '#2fa84f', '#2fa84f', '#2f6fe0', '#2f6fe0']);
    grid.linePx(10, 10, 10, 10, '#abcdef');
    assert.equal(c.at(10, 10), '#abcdef');
  } finally {
    grid.useContext(prev);
  }
  assert.deepEqual(['husky', 'fox', 'rabbit', 'murlo', 'unknown'].map(grid.furOf), ['husky', 'fox', 'rabbit', null, null]);
});

// Counts every device pixel each fillRect covers, with its colour, under the
// grid's plain scale transform.
class CountingContext {
  constructor() { this.hits = new Map(); this.calls = 0; this.fillStyle = ''; this.scale = 1; }
  setTransform(a) { this.scale = a; }
  fillRect(x, y, w, h) {
    this.calls += 1;
    const s = this.scale;
    for (let py = y * s; py < (y + h) * s; py++) {
      for (let px = x * s; px < (x + w) * s; px++) {
        const k = `${px},${py} ${this.fillStyle}`;
        this.hits.set(k, (this.hits.get(k) ?? 0) + 1);
      }
    }
  }
}

test('linePx paints the pixels of one fill per step, each as often, in fewer rectangles', () => {
  // The plain reading: one pixel per step along the longer axis.
  const dots = (x1, y1, x2, y2, colour) => {
    const c = new CountingContext();
    c.setTransform(3);
    const n = Math.max(Math.abs(x2 - x1), Math.abs(y2 - y1), 1);
    for (let i = 0; i <= n; i++) {
      c.fillStyle = colour === 'stripe' ? ((i >> 1) & 1 ? '#2fa84f' : '#2f6fe0') : colour;
      c.fillRect(nearest(x1 + ((x2 - x1) * i) / n), nearest(y1 + ((y2 - y1) * i) / n), 1, 1);
    }
    return c;
  };
  const cases = [
    // x1, y1, x2, y2, colour, most rectangles
    [0, 0, 9, 0, '#112233', 1],
    [9, 0, 0, 0, '#112233', 1],
    [4, 8, 4, -3, '#112233', 1],
    [0, 0, 10, 3, '#112233', 4],
    [10, 3, 0, 0, '#112233', 4],
    [0, 0, 2, 11, '#112233', 3],
    [0, 0, 6, 6, '#112233', 7],
    [0.4, 0.6, 7.3, 2.2, '#112233', 4],
    [0, 0, 11, 0, 'stripe', 6],
    [3, 5, 3, 5, 'rgba(150,170,255,.55)', 2],
    [3, 5, 3.4, 5.6, 'rgba(150,170,255,.55)', 2],
  ];
  for (const [x1, y1, x2, y2, colour, most] of cases) {
    const c = new CountingContext();
    c.setTransform(3);
    const prev = grid.useContext(c);
    try {
      grid.linePx(x1, y1, x2, y2, colour);
    } finally {
      grid.useContext(prev);
    }
    const name = `${x1},${y1} to ${x2},${y2} in ${colour}`;
    assert.deepEqual([...c.hits].sort(), [...dots(x1, y1, x2, y2, colour).hits].sort(), name);
    assert.ok(c.calls <= most, `${name}: ${c.calls} rectangles`);
  }
});
