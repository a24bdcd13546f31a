// Vehicles, pickups and effect particles: the painters the scene calls in
// its depth order. Those still empty draw nothing yet.
import { currentRun } from '../../core/state.js';
import { fillPx, nearest, drawCtx, makeCanvas, viewW, viewH } from '../grid.js';
import { hash } from '../../world/hash.js';
import { FLC } from './flames.js';

const LIVE_WOOD = ['#4a2c14', '#6b4423', '#8a5b2f'];
const DEAD_WOOD = ['#2f2118', '#4a3626', '#5e4631'];

// The stump a chainsaw cut leaves: a 3 x 5 stub on its shadow.
export function drawStump(stump, x, y) {
  const [outline, core, fleck] = stump.dead ? DEAD_WOOD : LIVE_WOOD;
  fillPx(x - 5, y, 11, 1, '#c3d3ea');
  fillPx(x - 4, y + 1, 9, 1, '#d3dff0');
  fillPx(x - 2, y - 1, 5, 1, outline);
  fillPx(x - 1, y - 5, 3, 4, outline);
  fillPx(x, y - 4, 1, 3, core);
  fillPx(x, y - 3, 1, 1, fleck);
  fillPx(x - 1, y - 5, 3, 1, '#e0c08e');
  fillPx(x, y - 5, 1, 1, '#b98a54');
  fillPx(x + 1, y - 5, 1, 1, '#ffffff');
}
export function drawPepper(x, y) {}
export function drawIvBox(x, y) {}
export function drawSawBox(x, y) {}
export function drawGrenBox(x, y) {}
export function drawWreck(wreck, x, y) {}
export function drawHeliShadow(heli, camX, camY) {}
export function drawHeli(heli, camX, camY, rescue) {}
export function drawSearch(heli, camX, camY) {}

// Fire-breath flames: white-yellow when new, grey at the end, breaking up
// into a few pixels as they age. A stream holds a few hundred pixels; one
// fill each would cost the canvas far more than setting them in an image of
// one pixel per logical pixel, stamped in one copy.
const FLAME_WORDS = FLC.map((hex) => (0xff000000 | (parseInt(hex.slice(5, 7), 16) << 16)
  | (parseInt(hex.slice(3, 5), 16) << 8) | parseInt(hex.slice(1, 3), 16)) >>> 0);
const flamePx = []; // x, y, colour index
let surface = null;
let usedW = 0;
let usedH = 0;

// The flames' image, grown to the largest stream seen.
function flameSurface(w, h) {
  if (!surface || surface.w < w || surface.h < h) {
    const W = Math.max(w, surface ? surface.w : 0);
    const H = Math.max(h, surface ? surface.h : 0);
    const canvas = makeCanvas(W, H);
    const ctx = canvas.getContext('2d');
    const image = ctx.createImageData(W, H);
    surface = { canvas, ctx, image, words: new Uint32Array(image.data.buffer), w: W, h: H };
    usedW = usedH = 0;
  }
  return surface;
}

export function drawFlames(camX, camY) {
  const list = currentRun.flames;
  if (list.length === 0) return;
  const f = Math.floor(10 * currentRun.anim);
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  const put = (x, y, i) => {
    flamePx.push(x, y, i);
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  };
  for (let n = 0; n < list.length; n++) {
    const p = list[n];
    const q = p.age / p.life;
    const i = Math.min(6, Math.floor(7 * q));
    const x = nearest(p.x - camX + 3 * q * Math.sin(14 * p.age + p.phase));
    const y = nearest(p.y - camY - p.height);
    put(x, y, i);
    if (q <= 0.45) continue;
    const e = Math.floor(8 * q);
    const s = Math.trunc(50 * p.phase);
    for (let k = 0; k < 3; k++) {
      const dx = nearest((2 * hash(k, f + e, s) - 1) * 8 * q);
      const dy = nearest((2 * hash(k + 5, f + e, s) - 1) * 6 * q);
      put(x + dx, y + dy, Math.min(6, i + (k >> 1)));
    }
  }
  // Only what the view can show.
  x0 = Math.max(x0, -1);
  y0 = Math.max(y0, -1);
  x1 = Math.min(x1, viewW + 1);
  y1 = Math.min(y1, viewH + 1);
  if (x1 < x0 || y1 < y0) {
    flamePx.length = 0;
    return;
  }
  const w = x1 - x0 + 1;
  const h = y1 - y0 + 1;
  const sf = flameSurface(w, h);
  const words = sf.words;
  const clearW = Math.max(w, usedW);
  for (let row = 0, rows = Math.max(h, usedH); row < rows; row++) words.fill(0, row * sf.w, row * sf.w + clearW);
  usedW = w;
  usedH = h;
  for (let k = 0; k < flamePx.length; k += 3) {
    const x = flamePx[k] - x0;
    const y = flamePx[k + 1] - y0;
    if (x >= 0 && x < w && y >= 0 && y < h) words[y * sf.w + x] = FLAME_WORDS[flamePx[k + 2]];
  }
  flamePx.length = 0;
  sf.ctx.putImageData(sf.image, 0, 0, 0, 0, w, h);
  drawCtx.drawImage(sf.canvas, 0, 0, w, h, x0, y0, w, h);
}

// Thrown rocks over their shadows, and the puffs they leave.
export function drawSnow(camX, camY) {
  const run = currentRun;
  const rocks = run.snowballs;
  for (let n = 0; n < rocks.length; n++) {
    const r = rocks[n];
    const x = nearest(r.x - camX);
    const ground = nearest(r.y - camY);
    fillPx(x - 1, ground, 3, 1, 'rgba(70, 90, 130, 0.22)');
    const y = nearest(r.y - camY - r.height) - 1;
    fillPx(x - 1, y - 1, 2, 2, '#7d828c');
    fillPx(x - 1, y - 1, 1, 1, '#9ba0aa');
    fillPx(x, y, 1, 1, '#555a64');
  }
  const puffs = run.snowPuffs;
  for (let n = 0; n < puffs.length; n++) {
    const p = puffs[n];
    fillPx(nearest(p.x - camX), nearest(p.y - camY - p.height), 1, 1, p.age < 0.3 ? '#9ba0aa' : '#6a6f79');
  }
}
export function drawGrenFx(camX, camY) {}
export function drawAv(camX, camY) {}
export function drawIvSpark(x, y) {}
