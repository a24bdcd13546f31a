// Flames drawn pixel by pixel each frame: over burning trees and burning
// people. Eight flame frames a second on the drawn run's clock.
import { fillPx, nearest } from '../grid.js';
import { hash } from '../../world/hash.js';
import { currentRun } from '../../core/state.js';

// Fire colours, hot to cold.
export const FLC = ['#fcf4a8', '#f8b800', '#f8b800', '#f87800', '#c83008', '#a81000', '#7c7c7c'];

// One fire pixel; the size is ignored.
export function flameBlob(x, y, size, colour) {
  fillPx(nearest(x), nearest(y), 1, 1, colour);
}

function flameColour(height, H) {
  const q = Math.min(0.99, height / H);
  return FLC[Math.min(5, Math.floor(6.5 * q))];
}

export function treeFire(x, y, seed, age) {
  const f = Math.floor(8 * currentRun.anim);
  const H = age < 4.5 ? 22 : 13;
  for (let k = 0; k < 44; k++) {
    const fx = x - 6 + Math.floor(13 * hash(k, f + 31, seed));
    const rise = Math.floor(hash(k, f, seed) ** 1.3 * H);
    flameBlob(fx, y - 3 - rise, 1, flameColour(3 + rise, H));
  }
  flameBlob(x - 2, y - H - 2 - 2 * Math.floor(3 * hash(f, 3, seed)), 1, FLC[3]);
  flameBlob(x + 2, y - 0.7 * H - 2 * Math.floor(3 * hash(f, 5, seed)), 1, FLC[4]);
}

export function burnFx(x, y, seed) {
  const f = Math.floor(8 * currentRun.anim);
  const H = 22;
  for (let k = 0; k < 22; k++) {
    const u = hash(k, f, seed);
    const fx = x - 5 + Math.floor(10 * hash(k, f + 31, seed));
    const rise = Math.floor(u * u * 22);
    flameBlob(fx, y - 2 - rise, 1, flameColour(2 + rise, H));
  }
  flameBlob(x - 1, y - 24 - 2 * Math.floor(3 * hash(f, 3, seed)), 1, FLC[3]);
}
