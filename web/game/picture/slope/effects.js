// Vehicles, pickups and effects: the painters the scene calls in its depth
// order. The flames, thrown rocks, stumps and the invincibility sparkle are
// here; the helicopters, crates, explosions and the avalanche's wall have
// files of their own.
import { currentRun } from '../../core/state.js';
import { fillPx } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { PixelBatch, hexWord } from '../pixel_sheet.js';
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

// Fire-breath flames: white-yellow when new, grey at the end, breaking up
// into a few pixels as they age. A stream holds a few hundred pixels, set in
// one image and stamped in one copy.
const FLAME_WORDS = FLC.map((hex) => hexWord(hex));
const flameBatch = new PixelBatch();

export function drawFlames(camX, camY) {
  const list = currentRun.flames;
  if (list.length === 0) return;
  const f = Math.floor(10 * currentRun.anim);
  for (let n = 0; n < list.length; n++) {
    const p = list[n];
    const q = p.age / p.life;
    const i = Math.min(6, Math.floor(7 * q));
    const x = nearest(p.x - camX) + nearest(3 * q * Math.sin(14 * p.age + p.phase));
    const y = nearest(p.y - camY - p.height);
    flameBatch.put(x, y, FLAME_WORDS[i]);
    if (q <= 0.45) continue;
    const e = Math.floor(8 * q);
    const s = Math.trunc(50 * p.phase);
    for (let k = 0; k < 3; k++) {
      const dx = nearest((2 * hash(k, f + e, s) - 1) * 8 * q);
      const dy = nearest((2 * hash(k + 5, f + e, s) - 1) * 6 * q);
      flameBatch.put(x + dx, y + dy, FLAME_WORDS[Math.min(6, i + (k >> 1))]);
    }
  }
  flameBatch.flush();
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

// The invincibility sparkle: seven sparkles on the half-pixel grid round the
// player, each jumping to a new place five times a second, staggered; a
// small plus for the first 0.3 of its phase, then a dot.
const SPARKLE = ['#ffffff', '#7fe0ff', '#ff6fe0', '#fff07a'];
const half = (v) => nearest(2 * v) / 2;

export function drawIvSpark(x, y) {
  const anim = currentRun.anim;
  for (let i = 0; i < 7; i++) {
    const c = 5 * anim + 0.57 * i;
    const n = Math.floor(c);
    const sx = half(x - 5 + 12 * hash(i, n, 61));
    const sy = half(y - 20 + 17 * hash(i, n, 62));
    const colour = SPARKLE[(i + n) & 3];
    if (c - n < 0.3) {
      fillPx(sx - 0.5, sy, 1.5, 0.5, colour);
      fillPx(sx, sy - 0.5, 0.5, 1.5, colour);
    } else {
      fillPx(sx, sy, 0.5, 0.5, colour);
    }
  }
}
