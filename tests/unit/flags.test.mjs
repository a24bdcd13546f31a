// The flag pictures: the crosses and the stars-and-stripes pixel by pixel
// at icon size, and every painter giving a colour for every pixel at any
// size.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FLAGS, ICON_W, ICON_H, paintFlagPixels } from '../../web/game/picture/flags/flags.js';

const RED = '#d8312b', WHITE = '#f4f4f4';
const grid = (id, w = ICON_W, h = ICON_H) => {
  const rows = [];
  for (let y = 0; y < h; y++) {
    const row = [];
    for (let x = 0; x < w; x++) row.push(FLAGS.get(id).painter(x, y, w, h));
    rows.push(row);
  }
  return rows;
};
const expectGrid = (id, colourAt) => {
  const got = grid(id);
  for (let y = 0; y < ICON_H; y++) {
    for (let x = 0; x < ICON_W; x++) assert.equal(got[y][x], colourAt(x, y), `${id} at ${x},${y}`);
  }
};
const between = (v, a, b) => v >= a && v <= b;

test('the Nordic crosses of Sweden and Norway at icon size', () => {
  expectGrid('sweden', (x, y) => (between(x, 5, 7) || between(y, 5, 7) ? '#f8d020' : '#1f6fb0'));
  expectGrid('norway', (x, y) => {
    if (between(x, 5, 6) || between(y, 5, 6)) return '#27407e';
    return between(x, 4, 8) || between(y, 4, 8) ? WHITE : RED;
  });
});

test('the United States: a dotted 8 x 7 canton and 13 stripes over the full height', () => {
  expectGrid('usa', (x, y) => {
    if (x <= 7 && y <= 6) return x % 3 === 1 && y % 3 === 1 ? WHITE : '#2a3f8f';
    return Math.floor((13 * y) / 12) % 2 === 0 ? RED : WHITE;
  });
});

test('every painter gives a colour for every pixel at every size, the same each time', () => {
  assert.equal(FLAGS.size, 39);
  const sizes = [[1, 1], [2, 1], [3, 2], [18, 12], [36, 24], [37, 25], [7, 13], [120, 80]];
  for (const [id, flag] of FLAGS) {
    assert.ok(flag.displayName, id);
    for (const [w, h] of sizes) {
      const first = grid(id, w, h);
      for (const row of first) for (const c of row) assert.match(c, /^#[0-9a-f]{6}$/, `${id} at ${w}x${h}`);
      assert.deepEqual(grid(id, w, h), first, `${id} at ${w}x${h} twice`);
    }
  }
  const data = new Uint8ClampedArray(4 * 18 * 12);
  paintFlagPixels(data, FLAGS.get('japan').painter, 18, 12);
  assert.deepEqual([...data.slice(4 * (6 * 18 + 9), 4 * (6 * 18 + 9) + 4)], [0xd8, 0x31, 0x2b, 255]);
});

test('a few landmarks of the drawn flags at a larger size', () => {
  const at = (id, x, y, w = 60, h = 40) => FLAGS.get(id).painter(x, y, w, h);
  const cases = [
    ['japan', 30, 20, RED], ['japan', 2, 2, WHITE],
    ['switzerland', 30, 20, WHITE], ['switzerland', 33, 20, WHITE], ['switzerland', 33, 23, RED],
    ['canada', 5, 20, RED], ['canada', 20, 2, WHITE], ['canada', 30, 20, RED],
    ['china', 12, 12, '#f8d020'], ['china', 50, 35, RED],
    ['brazil', 30, 20, '#27407e'], ['brazil', 10, 20, '#f8d020'], ['brazil', 1, 1, '#1f9a4a'],
    ['australia', 0, 8, RED], ['australia', 10, 2, '#27407e'], ['australia', 15, 30, WHITE], ['australia', 40, 25, '#1f2a6e'],
    ['greece', 1, 1, '#1f4fb0'], ['greece', 11, 5, WHITE], ['greece', 40, 6, WHITE],
    ['scotland', 0, 0, WHITE], ['scotland', 30, 2, '#0b5cad'],
    ['vatican', 10, 10, '#f8c81c'], ['vatican', 55, 35, WHITE],
    ['czechia', 2, 20, '#27407e'], ['czechia', 40, 5, WHITE], ['czechia', 40, 35, RED],
    ['southkorea', 1, 1, WHITE], ['southkorea', 30, 20, '#0047a0'],
  ];
  for (const [id, x, y, colour] of cases) assert.equal(at(id, x, y), colour, `${id} at ${x},${y}`);
});
