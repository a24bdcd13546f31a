// Flames over burning trees and burning people, eight flame frames a second
// on the drawn run's clock. A fire is a few dozen single pixels: rather than
// a fill each, every burning thing keeps an image of one pixel per logical
// pixel, set again when its flame frame changes and stamped in one copy.
import { fillContext, fillPx, makeCanvas } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { hash } from '../../world/hash.js';
import { currentRun } from '../../core/state.js';

// Fire colours, hot to cold.
export const FLC = ['#fcf4a8', '#f8b800', '#f8b800', '#f87800', '#c83008', '#a81000', '#7c7c7c'];

// The colours as pixels of an image (bytes R, G, B, A on a little-endian machine).
const FLC_WORDS = FLC.map((hex) => (0xff000000 | (parseInt(hex.slice(5, 7), 16) << 16)
  | (parseInt(hex.slice(3, 5), 16) << 8) | parseInt(hex.slice(1, 3), 16)) >>> 0);

// One fire pixel; the size is ignored.
export function flameBlob(x, y, size, colour) {
  fillPx(nearest(x), nearest(y), 1, 1, colour);
}

function flameLevel(height, H) {
  const q = Math.min(0.99, height / H);
  return Math.min(5, Math.floor(6.5 * q));
}

// Every fire fits a box of 13 x 28 logical pixels round its anchor.
const BOX_W = 13;
const BOX_H = 28;
const MAX_FIRES = 48;
const fires = new Map(); // what names the pixels -> { canvas, ctx, image, words }, oldest use first
const firePx = []; // x, y, colour index: relative to the box, in drawing order

// Stamps the fire in firePx at the box's left and top; `name` tells apart
// every different set of pixels, so a fire met again is only copied.
function stampFire(name, left, top) {
  const c = fillContext;
  if (c.globalAlpha !== 1) {
    // Translucent pixels drawn twice darken: keep one fill per pixel.
    for (let k = 0; k < firePx.length; k += 3) fillPx(left + firePx[k], top + firePx[k + 1], 1, 1, FLC[firePx[k + 2]]);
    firePx.length = 0;
    return;
  }
  let fire = fires.get(name);
  if (fire) {
    fires.delete(name);
  } else {
    if (fires.size >= MAX_FIRES) {
      const oldest = fires.keys().next().value;
      fire = fires.get(oldest);
      fires.delete(oldest);
    } else {
      const canvas = makeCanvas(BOX_W, BOX_H);
      const ctx = canvas.getContext('2d');
      const image = ctx.createImageData(BOX_W, BOX_H);
      fire = { canvas, ctx, image, words: new Uint32Array(image.data.buffer) };
    }
    const words = fire.words;
    words.fill(0);
    for (let k = 0; k < firePx.length; k += 3) {
      const x = firePx[k];
      const y = firePx[k + 1];
      if (x >= 0 && x < BOX_W && y >= 0 && y < BOX_H) words[y * BOX_W + x] = FLC_WORDS[firePx[k + 2]];
    }
    fire.ctx.putImageData(fire.image, 0, 0);
  }
  fires.set(name, fire);
  firePx.length = 0;
  c.drawImage(fire.canvas, 0, 0, BOX_W, BOX_H, left, top, BOX_W, BOX_H);
}

// A burning tree or dead tree (anchored at its foot); from 4.5 s the flames are lower.
export function treeFire(x, y, seed, age) {
  const f = Math.floor(8 * currentRun.anim);
  const H = age < 4.5 ? 22 : 13;
  const X = nearest(x);
  const Y = nearest(y);
  const left = X - 6;
  const top = Y - H - 6;
  for (let k = 0; k < 44; k++) {
    const fx = x - 6 + Math.floor(13 * hash(k, f + 31, seed));
    const rise = Math.floor(hash(k, f, seed) ** 1.3 * H);
    firePx.push(nearest(fx) - left, nearest(y - 3 - rise) - top, flameLevel(3 + rise, H));
  }
  firePx.push(X - 2 - left, nearest(y - H - 2 - 2 * Math.floor(3 * hash(f, 3, seed))) - top, 3);
  // Seven tenths of the height falls between pixels: where it lands depends on y.
  const high = nearest(y - 0.7 * H - 2 * Math.floor(3 * hash(f, 5, seed))) - top;
  firePx.push(X + 2 - left, high, 4);
  stampFire(`t${seed},${f},${H},${high}`, left, top);
}

// A burning person (anchored at the feet).
export function burnFx(x, y, seed) {
  const f = Math.floor(8 * currentRun.anim);
  const H = 22;
  const X = nearest(x);
  const Y = nearest(y);
  const left = X - 5;
  const top = Y - 28;
  for (let k = 0; k < 22; k++) {
    const u = hash(k, f, seed);
    const fx = x - 5 + Math.floor(10 * hash(k, f + 31, seed));
    const rise = Math.floor(u * u * 22);
    firePx.push(nearest(fx) - left, nearest(y - 2 - rise) - top, flameLevel(2 + rise, H));
  }
  firePx.push(X - 1 - left, nearest(y - 24 - 2 * Math.floor(3 * hash(f, 3, seed))) - top, 3);
  stampFire(`b${seed},${f}`, left, top);
}
