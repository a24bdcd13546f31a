// The slope's obstacle sprites (trees, dead trees, stumps, rocks, moguls,
// ramps) and the choice of sprite per obstacle, burning or burnt.
import { blit, blitF, blitSway, cutBends, fillPx, getSprite, shadowRows } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { hash } from '../../world/hash.js';
import { currentRun, playerRuns, playerCount, currentPlayer } from '../../core/state.js';
import { treeFire } from './flames.js';
import { boat, boat2, tanker } from './boats.js';
import { today } from '../../core/calendar.js';
import { STAR, starCentre } from './star.js';
import { prepareCrateSprites } from './crates.js';

// ---- palettes ----
// Tree palettes: outline, dark, mid, light, highlight, snow, snow shade.
export const T0 = ['#0a3320', '#145a31', '#1f8a47', '#35b35c', '#8be69a', '#ffffff', '#cfe0f5'];
export const TBLUE = ['#0b3430', '#1b6b57', '#2c9a78', '#52c79a', '#aaf0d2', '#ffffff', '#cfe0f5'];
export const TDARK = ['#0a2c1c', '#124e30', '#1a7646', '#2c9f5e', '#6ad698', '#ffffff', '#cfe0f5'];
const WOOD_OUTLINE = '#241a10';
const WOOD = ['#3b2a1b', '#5a4331', '#7d6249', '#a08a6c'];
const WOOD_HOLE = '#120c06';
export const RP = ['#232a38', '#4b5568', '#6b7689', '#8d98ab', '#b4bfd0', '#dfe7f2'];
export const SNP = ['#3f5278', '#8aa5cf', '#b0c7ea', '#d3e2f6', '#eef5ff', '#ffffff'];
const WHITE = '#ffffff';
const SNOW_SHADE = '#cfe0f5';
const FEET_SHADOW = ['#b3c5e0', '#c9d8ee', '#c9d8ee', '#c9d8ee'];
const TREE_SHADOW = ['#c3d3ea', '#c3d3ea', '#d3dff0', '#d3dff0'];

// ---- Christmas star ----
// 21 to 25 December, local time.
export function xmasOn() {
  const d = today();
  return d.month === 11 && d.date >= 21 && d.date <= 25;
}

// ---- green tree ----
function paintTree(px, variant, star) {
  const P = variant === 2 ? TBLUE : variant === 3 ? TDARK : T0;
  const foot = 74;
  const cx = 20;
  shadowRows(px, cx + 3, foot, [22, 17, 12, 7], TREE_SHADOW);
  // Trunk: 14 rows ending just above the foot, wider at the base.
  for (let r = 0; r < 14; r++) {
    const w = r >= 12 ? 6 : 4;
    const l = cx - w / 2;
    const y = foot - 14 + r;
    px(l, y, w, 1, '#4a2c14');
    px(l + 1, y, w - 2, 1, '#6b4423');
    if (r % 3 === 0) px(l + 1, y, 1, 1, '#8a5b2f');
  }
  // Canopy: five overlapping tiers, the lowest first.
  for (let k = 0; k < 5; k++) {
    const b = nearest(14 - 2.4 * k) + (variant === 1 ? 1 : 0);
    const base = foot - (12 + 10 * k);
    const snowRows = k === 4 ? 5 : 3;
    for (let r = 0; r <= 16; r++) {
      const y = base - 16 + r;
      const ragged = (r + k) % 4 === 3;
      const hw = r === 16 ? b + 1 : nearest(b * (r / 16) ** 0.85) + (ragged ? 1 : 0);
      for (let c = -hw; c <= hw; c++) {
        let colour;
        const u = hw === 0 ? 0 : c / hw;
        if (c === -hw || c === hw || r === 16) {
          colour = P[0];
        } else if (r < snowRows) {
          colour = u > 0.1 ? P[6] : P[5];
        } else {
          let tone = u < -0.42 ? 3 : u < 0.12 ? 2 : 1;
          if ((c + r) & 1) {
            if (Math.abs(u + 0.42) < 0.12) tone = tone === 3 ? 2 : 3;
            else if (Math.abs(u - 0.12) < 0.12) tone = tone === 2 ? 1 : 2;
          }
          if (r >= 13) tone = Math.max(1, tone - 1);
          if ((7 * c + 13 * r + 5 * k) % 11 === 0) tone = Math.max(1, tone - 1);
          colour = tone === 3 && (c + 2 * r) % 7 === 0 ? P[4] : P[tone];
          if (ragged && hw > 2 && (c === -hw + 1 || c === hw - 1)) colour = P[5];
        }
        px(cx + c, y, 1, 1, colour);
      }
    }
  }
  if (star) {
    for (let r = 0; r < 6; r++) {
      for (let i = 0; i < 7; i++) {
        if (STAR[r][i] !== 'Y') continue;
        px(cx - 3 + i, r, 1, 1, starCentre(i, r) ? '#fff3a6' : '#ffd23f');
      }
    }
  }
}

const treePainters = [0, 1, 2, 3].map((v) => [(px) => paintTree(px, v, false), (px) => paintTree(px, v, true)]);

const treeSprite = (v, withStar) =>
  getSprite(withStar ? TREE_KEYS_STAR[v] : TREE_KEYS[v], 40, 84, 20, 74, treePainters[v][withStar ? 1 : 0]);

export function tree(x, y, variant, star) {
  blitSway(treeSprite(variant & 3, !!star && xmasOn()), x, y, 0.045 * x + 0.01 * y);
}
const TREE_KEYS = ['tree0', 'tree1', 'tree2', 'tree3'];
const TREE_KEYS_STAR = ['tree0x', 'tree1x', 'tree2x', 'tree3x'];

// ---- dead wood ----
// Bark of a trunk row: outline at the ends, lit from the left, with
// dithering along the tone border and a few darker and lighter cells.
function barkColour(c, r, hw) {
  if (c === -hw || c === hw) return WOOD_OUTLINE;
  const u = c / hw;
  let tone = u < -0.35 ? 2 : u < 0.25 ? 1 : 0;
  if ((c + r) & 1 && Math.abs(u + 0.35) < 0.2) tone = tone === 2 ? 1 : 2;
  if ((5 * c + 3 * r) % 6 === 0) tone = Math.max(0, tone - 1);
  if ((3 * c + 7 * r) % 11 === 0) tone = Math.min(3, tone + 1);
  return WOOD[tone];
}

function knotHole(px, x, y) {
  px(x - 1, y - 2, 3, 5, WOOD_OUTLINE);
  px(x - 1, y - 1, 2, 3, WOOD_HOLE);
  px(x - 1, y + 3, 3, 1, WOOD[3]);
}

function paintDead(px, variant) {
  const foot = 52;
  const height = nearest(50 * 0.85); // 43
  const t0 = foot - height;
  const centreAt = (y) => 22 + nearest(2.4 * Math.sin(((y - t0) / height) * 3.4 + 1.3 * variant));
  const rowOf = (d) => foot - nearest(0.85 * d);
  const A = (d) => centreAt(rowOf(d));
  const crownY = t0 + 2;
  const crownX = centreAt(crownY);
  // Branch polylines: points in cells, thickness from t0 to t1, snowy or not.
  const branches = [
    { pts: [[A(13), rowOf(13)], [A(13) - 7, rowOf(16)], [A(13) - 13, rowOf(12)], [A(13) - 19, rowOf(15)]], t: [3, 1], snow: true },
    { pts: [[A(25), rowOf(25)], [A(25) + 6, rowOf(30)], [A(25) + 12, rowOf(29)], [A(25) + 17, rowOf(36)]], t: [3, 1], snow: true },
    { pts: [[A(29) + 5, rowOf(31)], [A(29) + 8, rowOf(37)], [A(29) + 7, rowOf(43)]], t: [2, 1], snow: true },
    { pts: [[A(35), rowOf(35)], [A(35) - 5, rowOf(40)], [A(35) - 9, rowOf(39)], [A(35) - 12, rowOf(45)]], t: [2, 1], snow: true },
    { pts: [[A(8), rowOf(8)], [A(8) + 6, rowOf(10)], [A(8) + 8, rowOf(8)]], t: [2, 2], snow: true },
    { pts: [[crownX, crownY], [crownX - 2, crownY - nearest(0.85 * 5)]], t: [2, 1], snow: false },
    { pts: [[crownX, crownY], [crownX + 3, crownY - nearest(0.85 * 3)]], t: [2, 1], snow: false },
  ];
  const stepBranch = (br, visit) => {
    const segs = br.pts.length - 1;
    let step = 0;
    for (let s = 0; s < segs; s++) {
      const [x0, y0] = br.pts[s];
      const [x1, y1] = br.pts[s + 1];
      const n = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0), 1);
      for (let i = 0; i <= n; i++) {
        const along = (s + i / n) / segs;
        const t = Math.max(1, nearest(br.t[0] + (br.t[1] - br.t[0]) * along));
        visit(nearest(x0 + ((x1 - x0) * i) / n), nearest(y0 + ((y1 - y0) * i) / n), t, step++);
      }
    }
  };
  shadowRows(px, 22 + 2, foot, [22, 17, 12, 7], TREE_SHADOW);
  for (const br of branches) {
    stepBranch(br, (X, Y, t) => px(X - Math.floor(t / 2) - 1, Y - 1, t + 2, 4, WOOD_OUTLINE));
  }
  for (let r = 0; r < height; r++) {
    const y = t0 + r;
    let hw = nearest(1 + 3.4 * (r / height) ** 1.3);
    if (r >= height - 2) hw += 2;
    else if (r >= height - 4) hw += 1;
    const cx = centreAt(y);
    for (let c = -hw; c <= hw; c++) {
      const colour = r < 2 ? (r === 1 && (c === -hw || c === hw) ? WOOD_OUTLINE : WHITE) : barkColour(c, r, hw);
      px(cx + c, y, 1, 1, colour);
    }
  }
  const holeY = foot - nearest(0.62 * height);
  knotHole(px, centreAt(holeY), holeY);
  for (const br of branches) {
    stepBranch(br, (X, Y, t, step) => {
      const l = X - Math.floor(t / 2);
      px(l, Y, t, 2, WOOD[1]);
      px(l, Y, 1, 2, WOOD[2]);
      px(l + t - 1, Y + 1, 1, 1, WOOD[0]);
      if (br.snow && step % 3 === 0) px(l, Y - 1, t + 1, 1, WHITE);
    });
  }
  footSnow(px, centreAt(foot - 1), foot, 4);
}

// Snow drifts against the foot of a trunk of half-width hw.
function footSnow(px, cx, foot, hw) {
  px(cx - hw - 7, foot - 1, 7, 1, WHITE);
  px(cx + hw + 1, foot - 1, 6, 1, WHITE);
  px(cx - hw - 4, foot - 2, 3, 1, WHITE);
}

function paintStump(px) {
  const foot = 22;
  const cx = 22;
  const rows = 16;
  const top = foot - rows;
  shadowRows(px, cx + 2, foot, [22, 17, 12, 7], TREE_SHADOW);
  const cutDepth = (c) => Math.max(0, nearest(4 - 0.55 * (c + 6))) + ((c & 3) === 1 ? 1 : 0);
  for (let r = 0; r < rows; r++) {
    const hw = r === rows - 1 ? 8 : r >= 13 ? 7 : r >= 9 ? 6 : 5;
    for (let c = -hw; c <= hw; c++) {
      const cut = cutDepth(c);
      if (r < cut) continue;
      const colour = r === cut ? WOOD_OUTLINE : r === cut + 1 ? WHITE : barkColour(c, r, hw);
      px(cx + c, top + r, 1, 1, colour);
    }
  }
  // A broken branch stub with snow on it, a snow fleck and a knot hole.
  const stubX = cx - 4;
  const stubY = top + cutDepth(-4) - 2;
  px(stubX - 1, stubY - 1, 4, 4, WOOD_OUTLINE);
  px(stubX, stubY, 2, 2, WOOD[1]);
  px(stubX, stubY - 1, 2, 1, WHITE);
  px(cx + 2, top + cutDepth(2) + 1, 3, 1, WHITE);
  knotHole(px, cx, top + 10);
  footSnow(px, cx, foot, 8);
}

const DEAD_KEYS = ['dead120', 'dead121'];
const deadPainters = [(px) => paintDead(px, 0), (px) => paintDead(px, 1)];

const stumpSprite = () => getSprite('dead12stump', 44, 30, 22, 22, paintStump);
const deadSprite = (i) => getSprite(DEAD_KEYS[i], 44, 60, 22, 52, deadPainters[i]);

export function deadStump(x, y) {
  blit(stumpSprite(), x, y);
}

// Variant 2 is variant 0 mirrored, variant 3 the stump.
export function dead(x, y, variant) {
  const v = variant & 3;
  if (v === 3) {
    deadStump(x, y);
    return;
  }
  const e = deadSprite(v === 1 ? 1 : 0);
  if (v === 2) blitF(e, x, y);
  else blit(e, x, y);
}

// ---- rocks and moguls ----
// One rock part: rows [left, right] of column offsets from cx, from row top
// down, shaded from the upper left in palette P.
export function rockPart(px, cx, top, rows, seed, snowy, P) {
  const n = rows.length;
  for (let i = 0; i < n; i++) {
    const [l, r] = rows[i];
    const v = n > 1 ? i / (n - 1) : 0;
    for (let c = l; c <= r; c++) {
      const x = cx + c;
      const u = r > l ? (c - l) / (r - l) : 0.5;
      let colour;
      if (c === l || c === r || i === 0 || i === n - 1) {
        colour = P[0];
      } else {
        let tv = 1.7 * (1 - u) + 2.1 * (1 - v) - 0.25;
        if (u > 0.55) tv -= 1;
        if (u > 0.8) tv -= 0.5;
        if (v < 0.45 && u < 0.35) tv += 0.6;
        let tone = Math.floor(tv);
        if (tv - tone > 0.6 && (x + i) & 1) tone++;
        if ((5 * x + 7 * i + seed) % 13 === 0) tone--;
        if ((3 * x + 11 * i + seed) % 17 === 0) tone++;
        colour = P[Math.min(4, Math.max(0, tone)) + 1];
      }
      if (snowy) {
        if (i < 3 && u > 0.12 && u < 0.88) colour = u > 0.6 ? SNOW_SHADE : WHITE;
        else if (i === 3 && x & 1 && u > 0.2 && u < 0.8) colour = WHITE;
      } else if (i === 1 && u > 0.3 && u < 0.7) {
        colour = P[5];
      }
      px(x, top + i, 1, 1, colour);
    }
  }
}

// A dome of h rows, w cells at its widest.
export function rockProf(w, h) {
  const rows = [];
  for (let y = 0; y < h; y++) {
    let k = Math.min(1, Math.sin(Math.min(1, (1.12 * y) / (h - 1)) * (Math.PI / 2)) ** 0.7);
    if (y === h - 1) k *= 0.93;
    const hw = Math.max(1, nearest((w / 2) * k));
    rows.push([-hw, hw]);
  }
  return rows;
}

const STONE = [[-2, 2], [-3, 3], [-4, 4], [-4, 4], [-3, 4], [-3, 3]];
const BOULDER = [[-3, 2], [-5, 4], [-7, 6], [-8, 8], [-9, 9], [-10, 10], [-10, 11], [-11, 11], [-11, 12],
  [-12, 12], [-12, 12], [-12, 12], [-12, 12], [-11, 12], [-11, 11], [-10, 10], [-9, 9], [-8, 8]];
const MOGUL = [[-4, 4], [-7, 7], [-9, 9], [-11, 11], [-12, 12], [-13, 13], [-14, 14], [-14, 14], [-13, 13]];

// A part whose last row sits on the foot row.
const standing = (px, cx, foot, rows, seed, snowy, P) => rockPart(px, cx, foot - rows.length + 1, rows, seed, snowy, P);

function paintRock(px, variant) {
  const foot = 22;
  const cx = 20;
  const side = variant === 0 ? 1 : -1;
  shadowRows(px, cx, foot, [32, 24, 16], FEET_SHADOW);
  standing(px, cx + 15 * side, foot, STONE, 7 + variant, false, RP);
  standing(px, cx - side, foot, BOULDER, 3 + 4 * variant, true, RP);
}

function paintRock3(px) {
  const foot = 22;
  const cx = 24;
  shadowRows(px, cx, foot, [36, 28, 20], FEET_SHADOW);
  standing(px, cx - 3, foot, rockProf(22, 17), 7, false, RP);
  standing(px, cx - 17, foot, rockProf(10, 9), 9, false, RP);
  standing(px, cx + 14, foot, rockProf(8, 7), 11, false, RP);
}

const rockPainters = [(px) => paintRock(px, 0), (px) => paintRock(px, 1)];

const rockSprite = (v) => (v === 2
  ? getSprite('rock3', 48, 28, 24, 22, paintRock3)
  : getSprite(v === 1 ? 'rock1' : 'rock0', 40, 28, 20, 22, rockPainters[v === 1 ? 1 : 0]));

export function rock(x, y, variant) {
  blit(rockSprite(variant | 0), x, y);
}

const mogulPainters = [0, 1].map((v) => (px) => {
  shadowRows(px, 18, 10, [30, 22, 14], FEET_SHADOW);
  standing(px, 18 + (v === 0 ? -1 : 1), 10, MOGUL, 5 + 3 * v, false, SNP);
});

const mogulSprite = (v) => getSprite(v ? 'mogul1' : 'mogul0', 36, 16, 18, 10, mogulPainters[v]);

export function mogul(x, y, variant) {
  blit(mogulSprite(variant & 1), x, y);
}

// ---- ramp ----
function paintRamp(px) {
  const cx = 28;
  shadowRows(px, cx, 28, [52, 44, 36, 28], ['#aebfdc', '#aebfdc', '#c5d3ea', '#c5d3ea']);
  const deckTop = 4;
  const deckRows = 18;
  for (let r = 0; r < deckRows; r++) {
    const hw = 13 + nearest((11 * r) / 17);
    const plank = Math.floor(r / 3);
    const dark = plank & 1;
    const pr = r % 3;
    for (let c = -hw; c <= hw; c++) {
      const e = hw - Math.abs(c);
      const left = c < 0;
      let colour;
      if (r === 0 || e === 0) colour = '#1b2744';
      else if ((r === 5 || r === 12) && e === 2) colour = '#f3e2b5';
      else if (e === 1) colour = '#5e3a18';
      else if (e === 2) colour = left ? '#cf9a52' : '#a8702f';
      else if (e === 3) colour = left ? '#a8702f' : '#7a4a21';
      else if (r === 1) colour = '#8b5a2b';
      else if (pr === 0) colour = e > 3 && (e === 4 || Math.abs(c) <= 1) ? '#2a1808' : '#6e4520';
      else if ((3 * c + 7 * r) % 11 === 0) colour = dark ? '#8f6230' : '#a87b3e';
      else if (pr === 1 && left) colour = dark ? '#b9874a' : '#cfa35f';
      else colour = dark ? '#a9783a' : '#c19450';
      px(cx + c, deckTop + r, 1, 1, colour);
    }
  }
  // Two chevrons pointing downhill.
  for (const start of [4, 11]) {
    for (let s = 0; s < 6; s++) {
      const off = nearest(9 - (8 * s) / 5);
      const y = deckTop + start + s;
      px(cx - off - 1, y + 1, 2, 1, '#8fb4e6');
      px(cx + off, y + 1, 2, 1, '#8fb4e6');
      px(cx - off - 1, y, 2, 1, '#2e7bd0');
      px(cx + off, y, 2, 1, '#2e7bd0');
    }
  }
  // Front face: six rows of boards under the deck.
  const faceTop = deckTop + deckRows;
  for (let fr = 0; fr < 6; fr++) {
    for (let c = -24; c <= 24; c++) {
      const j = c + 24;
      const board = Math.floor(j / 7);
      const inBoard = j % 7;
      let colour;
      if (fr === 5 || c === -24 || c === 24) colour = '#1b2744';
      else if (fr === 0) colour = '#d9a85f';
      else if (inBoard === 6) colour = '#4a2c12';
      else if (fr === 2 && inBoard === 3) colour = '#2a1808';
      else if (fr === 4) colour = board & 1 ? '#6a421c' : '#7a4e22';
      else colour = board & 1 ? '#9a6330' : '#b17a3e';
      px(cx + c, faceTop + fr, 1, 1, colour);
    }
  }
}

const rampSprite = () => getSprite('ramp3', 56, 34, 28, 28, paintRamp);

export function ramp(x, y) {
  blit(rampSprite(), x, y);
}

// Paints every sprite of the slope's obstacles that is not painted yet at
// this scale, and cuts every bend of the swaying trees, so that the first of
// each met on the way down costs nothing (the boats, met only past
// 100,000 m, are left to their first sight); the pickup crates too.
export function prepareSlopeSprites() {
  const xmas = xmasOn();
  for (let v = 0; v < 4; v++) {
    cutBends(treeSprite(v, false));
    if (xmas) cutBends(treeSprite(v, true));
  }
  deadSprite(0);
  deadSprite(1);
  stumpSprite();
  for (let v = 0; v < 3; v++) rockSprite(v);
  mogulSprite(0);
  mogulSprite(1);
  rampSprite();
  prepareCrateSprites();
}

// ---- obstacles ----
const BOAT_ZONE_Y = 600000; // 100,000 m: trees past it stand in the sea as boats

// The fire state of a tree: this run's, or in two-player mode the other's.
function burningOf(key) {
  const own = currentRun.burningTrees.get(key);
  if (own || playerCount !== 2) return own;
  return playerRuns[1 - currentPlayer].burningTrees.get(key);
}

export function drawObs(o, x, y) {
  const type = o.obstacleType;
  const X = Math.trunc(o.x);
  const Y = Math.trunc(o.y);
  if (type === 2) {
    rock(x, y, Math.floor(hash(X, Y, 95) * 3));
    return;
  }
  if (type !== 0 && type !== 1) return;
  if (o.y >= BOAT_ZONE_Y) {
    const r = hash(X, Y, 78);
    const colour = Math.floor(hash(X, Y, 77) * 16);
    const mirrored = hash(X, Y, 79) < 0.5;
    (r < 0.4 ? boat : r < 0.75 ? boat2 : tanker)(x, y, colour, mirrored);
    return;
  }
  const variant = Math.floor(hash(X, Y, type === 0 ? 94 : 93) * 4);
  const fire = burningOf(o.obstacleKey);
  if (!fire) {
    if (type === 0) tree(x, y, variant, hash(X, Y, 91) < 0.04);
    else dead(x, y, variant);
    return;
  }
  if (fire.age < 6) {
    if (type === 0) tree(x, y, variant, hash(X, Y, 91) < 0.04);
    else dead(x, y, variant);
    treeFire(x, y, X, fire.age);
    return;
  }
  // Burnt: a tree turns to dead wood, dead wood to a charred stub.
  if (type === 0) {
    dead(x, y, variant);
  } else {
    fillPx(nearest(x) - 2, nearest(y) - 6, 4, 6, '#17110d');
    fillPx(nearest(x) - 1, nearest(y) - 8, 2, 2, '#0e0b09');
  }
  fillPx(x - 3, y - 1, 7, 1, '#2a2a2e');
  if (fire.age < 10) {
    const anim = currentRun.anim;
    for (let k = 0; k < 2; k++) {
      const g = (0.7 * anim + 0.5 * k) % 1;
      fillPx(x - 2 + 3 * k + nearest(Math.sin(6 * g + k)), y - 8 - nearest(16 * g), 2, 2, g < 0.6 ? '#6b6b6b' : '#929292');
    }
  }
}
