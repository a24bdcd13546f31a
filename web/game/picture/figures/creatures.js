// The animals of the slope: the sleeping fox, the fox woken and running,
// and the rabbit that pops out of the snow.
import { fillPx, fillContext } from '../grid.js';
import { nearest } from '../../core/numbers.js';

const ORANGE = '#d9742a', SHADE = '#b3561a', CREAM = '#f4ead8', DARK = '#2a1d16', INK = '#111111';

// The sleeping fox curled up, breathing, with its Z marks; b is its breath clock.
export function foxSleep(x, y, b) {
  x = nearest(x); y = nearest(y);
  const up = (1.4 * b) % 2 < 1 ? 1 : 0;
  fillPx(x - 5, y - 5 - up, 11, 1 + up, ORANGE);
  fillPx(x - 7, y - 4, 15, 3, ORANGE);
  fillPx(x - 6, y - 1, 13, 1, SHADE);
  fillPx(x - 4, y - 2, 9, 1, '#f0a060');
  fillPx(x + 3, y - 3, 5, 2, ORANGE);
  fillPx(x + 1, y - 2, 2, 1, CREAM);
  fillPx(x + 6, y - 4, 2, 1, SHADE);
  fillPx(x - 9, y - 4, 4, 3, ORANGE);
  fillPx(x - 9, y - 5, 1, 1, DARK);
  fillPx(x - 7, y - 5, 1, 1, DARK);
  fillPx(x - 8, y - 3, 2, 1, DARK);
  fillPx(x - 10, y - 2, 1, 1, INK);
  for (let k = 0; k < 2; k++) {
    const ph = (0.5 * b + 0.5 * k) % 1;
    if (ph > 0.8) continue;
    const zx = x - 9 - nearest(3 * ph), zy = y - 9 - nearest(10 * ph);
    const c = k ? '#9bbbe3' : '#7fa6d6';
    fillPx(zx, zy, 3, 1, c);
    fillPx(zx + 1, zy + 1, 1, 1, c);
    fillPx(zx, zy + 2, 3, 1, c);
  }
}

// The fox woken (pose 0, upright with an exclamation mark) or running
// (poses 1 and 2, two leg frames). Drawn facing left; facing > 0 mirrors it.
export function foxAwake(x, y, facing, pose) {
  x = nearest(x); y = nearest(y);
  const f = (px, py, w, h, c) => fillPx(facing > 0 ? 2 * x - px - w : px, py, w, h, c);
  if (pose === 0) {
    f(x + 4, y - 4, 4, 2, ORANGE);
    f(x + 7, y - 5, 2, 2, CREAM);
    f(x - 3, y - 6, 7, 6, ORANGE);
    f(x - 3, y - 1, 7, 1, SHADE);
    f(x - 2, y - 5, 2, 4, CREAM);
    f(x - 4, y - 11, 5, 4, ORANGE);
    f(x - 4, y - 8, 2, 1, CREAM);
    f(x - 4, y - 13, 1, 2, ORANGE);
    f(x - 1, y - 13, 1, 2, ORANGE);
    f(x - 4, y - 13, 1, 1, DARK);
    f(x - 1, y - 13, 1, 1, DARK);
    f(x - 3, y - 10, 1, 1, INK);
    f(x - 5, y - 9, 1, 1, INK);
    f(x - 2, y - 19, 1, 4, '#d62828');
    f(x - 2, y - 14, 1, 1, '#d62828');
    return;
  }
  f(x + 6, y - 7, 5, 2, ORANGE);
  f(x + 11, y - 7, 2, 2, CREAM);
  f(x - 5, y - 7, 11, 4, ORANGE);
  f(x - 4, y - 4, 9, 1, SHADE);
  f(x - 4, y - 5, 3, 1, CREAM);
  f(x - 10, y - 9, 5, 3, ORANGE);
  f(x - 11, y - 7, 3, 1, CREAM);
  f(x - 8, y - 11, 1, 2, ORANGE);
  f(x - 6, y - 11, 1, 2, ORANGE);
  f(x - 8, y - 11, 1, 1, DARK);
  f(x - 6, y - 11, 1, 1, DARK);
  f(x - 8, y - 8, 1, 1, INK);
  f(x - 11, y - 8, 1, 1, INK);
  const legs = pose === 1 ? [[-6, 3], [-3, 2], [2, 3], [5, 2]] : [[-4, 2], [-2, 3], [3, 2], [4, 3]];
  for (const [dx, h] of legs) {
    f(x + dx, y - 3, 1, h, SHADE);
    f(x + dx, y - 3 + h - 1, 1, 1, DARK);
  }
}

const smooth = (u) => u * u * (3 - 2 * u);

// How far the rabbit's head has risen out of its hole at an age in seconds.
export function rabbitRise(age) {
  const r = age < 0.7 ? 11 * smooth(age / 0.7)
    : age < 1.9 ? 11
      : 11 * (1 - smooth(Math.min(1, (age - 1.9) / 0.7)));
  return nearest(r);
}

export function rabbitPop(x, gy, age) {
  const r = rabbitRise(age);
  if (r <= 0) return;
  x = nearest(x); gy = nearest(gy);
  const c = fillContext;
  c.save();
  c.beginPath();
  c.rect(x - 10, gy - 30, 20, 30);
  c.clip();
  try {
    const top = gy + 10 - r - 4;
    const tw = age > 0.8 && age < 1.9 && Math.floor(7 * age) % 2 === 1 ? 1 : 0;
    fillPx(x - 3 + tw, top - 6, 2, 6, '#8a8f98');
    fillPx(x + 1 - tw, top - 6, 2, 6, '#8a8f98');
    fillPx(x - 2 + tw, top - 5, 1, 4, '#e0a8b0');
    fillPx(x + 1 - tw, top - 5, 1, 4, '#e0a8b0');
    fillPx(x - 3, top, 6, 5, '#8a8f98');
    fillPx(x - 2, top + 3, 4, 2, '#d9dde3');
    fillPx(x - 3, top + 2, 1, 2, '#d9dde3');
    fillPx(x + 2, top + 2, 1, 2, '#d9dde3');
    fillPx(x - 1, top + 2, 2, 1, '#e58a9a');
    fillPx(x - 1, top + 4, 2, 1, '#ffffff');
    fillPx(x - 2, top + 1, 1, 1, INK);
    fillPx(x + 1, top + 1, 1, 1, INK);
  } finally {
    c.restore();
  }
}
