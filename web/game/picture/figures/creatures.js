// The rabbit that pops out of the snow. (The fox of a fox run is
// units/fox.js.)
import { fillPx, fillContext } from '../grid.js';
import { nearest } from '../../core/numbers.js';

const INK = '#111111';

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
