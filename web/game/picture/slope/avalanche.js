// The wall of the avalanche: snow over everything above its wavy front, with
// churning lumps, a bright lip, a soft shadow below it and the grain inside.
// It can cover the whole view, so it is set in one image of the view's width
// down to its lowest front row and stamped in one copy.
import { currentRun } from '../../core/state.js';
import { nearest } from '../../core/numbers.js';
import { viewW, viewH } from '../../core/view.js';
import { hash } from '../../world/hash.js';
import { avFront } from '../../play/avalanche.js';
import { themeColors, mixc } from '../colours.js';
import { PixelSheet, hexWord, overWord } from '../pixel_sheet.js';

const sheet = new PixelSheet();
let fronts = new Int32Array(0);

// The lip from nine rows above the front down to three below it: row offset
// from the front, colour, opacity.
const LIP = [
  [-9, '#ffffff', 0.55],
  [-8, '#ffffff', 0.8], [-7, '#ffffff', 0.8], [-6, '#ffffff', 0.8], [-5, '#ffffff', 0.8], [-4, '#ffffff', 0.8],
  [-3, '#dfe8f6', 0.7], [-2, '#dfe8f6', 0.7], [-1, '#dfe8f6', 0.7],
  [0, '#8fa6c9', 0.5], [1, '#b3c5e0', 0.38], [2, '#c9d8ee', 0.24], [3, '#dfe8f6', 0.12],
];
const LIP_WORDS = LIP.map(([dy, hex, a]) => [dy, hexWord(hex, a)]);
const lipOverBody = new Uint32Array(LIP.length);
const WHITE = hexWord('#ffffff');
const DEEP = hexWord('#4d5b73');
const DARK = hexWord('#6c7d99');

// Whether the wall shows in a view whose top is at world y camY.
const avShows = (run, camY) => !!run.avalanche && run.avalanche.y >= camY - 40;

export function drawAv(camX, camY) {
  const run = currentRun;
  if (!avShows(run, camY)) return;
  const cols = Math.ceil(viewW / 2);
  if (fronts.length < cols) fronts = new Int32Array(cols);
  let lowest = -1;
  for (let c = 0; c < cols; c++) {
    const f = nearest(avFront(2 * c + camX) - camY);
    fronts[c] = f;
    if (f > lowest) lowest = f;
  }
  if (lowest < 0) return;
  const h = Math.min(viewH, lowest + 4);
  const w = viewW;
  const px = sheet.begin(0, 0, w, h);
  const stride = sheet.stride;
  const body = hexWord(mixc(themeColors.snow, '#cfe0f5', 0.42));
  const tick = Math.floor(9 * run.anim);
  // The lip over the plain wall is the same every column: mixed once.
  for (let n = 0; n < LIP_WORDS.length; n++) lipOverBody[n] = overWord(LIP_WORDS[n][1], body);
  const set = (x, y, word) => {
    if (y >= 0 && y < h && x < w) px[y * stride + x] = word;
  };
  const lip = (x, y, n) => {
    if (y < 0 || y >= h || x >= w) return;
    const i = y * stride + x;
    const under = px[i];
    px[i] = under === body ? lipOverBody[n] : overWord(LIP_WORDS[n][1], under);
  };
  // The wall down to the front: whole rows above the highest front, then
  // row by row the columns still above theirs.
  let highest = Infinity;
  for (let c = 0; c < cols; c++) if (fronts[c] < highest) highest = fronts[c];
  const full = Math.min(h, Math.max(0, highest));
  for (let y = 0; y < full; y++) px.fill(body, y * stride, y * stride + w);
  for (let y = full; y < h; y++) {
    const row = y * stride;
    for (let c = 0; c < cols; c++) {
      if (fronts[c] <= y) continue;
      px[row + 2 * c] = body;
      if (2 * c + 1 < w) px[row + 2 * c + 1] = body;
    }
  }
  for (let c = 0; c < cols; c++) {
    const f = fronts[c];
    if (f < 0) continue;
    const x = 2 * c;
    const wx = x + camX;
    // Churn: lumps that change nine times a second.
    const k = hash(Math.floor(wx / 2), tick, 9);
    if (k > 0.7) set(x, f - 12 - Math.floor(26 * k), WHITE);
    else if (k < 0.18) set(x, f - 5 - Math.floor(60 * k), k < 0.06 ? DEEP : DARK);
    for (let n = 0; n < LIP_WORDS.length; n++) {
      const y = f + LIP_WORDS[n][0];
      lip(x, y, n);
      lip(x + 1, y, n);
    }
  }
  // Grain on the world's 4 x 4 cells, only inside the wall.
  const g1 = hexWord(themeColors.g1);
  const g2 = hexWord(themeColors.g2);
  const g3 = hexWord(themeColors.g3);
  const inWall = (x, y) => x >= 0 && x < w && y >= 0 && y < fronts[x >> 1] - 1;
  const cx0 = Math.floor(camX / 4);
  const cx1 = Math.floor((camX + w - 1) / 4);
  const cy0 = Math.floor(camY / 4);
  const cy1 = Math.floor((camY + lowest) / 4);
  for (let cy = cy0; cy <= cy1; cy++) {
    for (let cx = cx0; cx <= cx1; cx++) {
      const g = hash(cx, cy, 77);
      if (g > 0.34) continue;
      const x = 4 * cx + (Math.floor(1000 * g) & 3) - camX;
      const y = 4 * cy + (Math.floor(10000 * g) & 3) - camY;
      if (g < 0.02) {
        if (inWall(x, y)) px[y * stride + x] = g3;
      } else if (g < 0.1) {
        for (let d = 0; d < 3; d++) if (inWall(x + d, y)) px[y * stride + x + d] = g2;
      } else if (inWall(x, y)) {
        px[y * stride + x] = g1;
      }
    }
  }
  sheet.stamp();
}
