// The groomed lanes and the grain of the snow, sand and sea. Both are fixed
// pictures of the world, so they are painted once into a pixel buffer that
// wraps around in both directions (a ring a little larger than the view):
// each frame paints only the rows and columns the camera has newly uncovered
// and stamps the view out of the ring in at most four image copies.
import { hash } from '../../world/hash.js';
import { laneK, laneEnd } from '../../world/lanes.js';
import { laneG, laneB } from '../../world/planner.js';
import { onSeedChange } from '../../world/seed.js';
import {
  greenHalfWidth, blueHalfWidth, liftLaneHalfWidth, laneStart, liftLaneStart, beachStart, seaStart,
} from '../../world/constants.js';
import { nearest } from '../../core/numbers.js';
import { currentPlayer } from '../../core/state.js';
import { themeColors } from '../colours.js';
import { fillContext, makeCanvas } from '../grid.js';
import { backingScale, viewW, viewH } from '../../core/view.js';
import { markBits } from './mark_font.js';

// Distance between painted marks: 500 m.
export const markSpacing = 3000;

const LANES = [
  { centre: laneG, half: greenHalfWidth, edge: 'edgeG', start: laneStart },
  { centre: laneB, half: blueHalfWidth, edge: 'edgeB', start: laneStart },
  { centre: laneK, half: liftLaneHalfWidth, edge: 'edgeK', start: liftLaneStart },
];

const RULE = '#8497b8';
const INK = '#44546f';
const SEA_GRAIN = ['#7fd3ee', '#a6e4f6', '#eafcff'];
const SAND_GRAIN = ['#d4be84', '#c4ab70', '#f4e8c0'];

// Whether the point lies on a painted distance mark inside a lane: the grain
// and the ski tracks leave those rows clean.
export function inMark(x, y) {
  const n = nearest(y / markSpacing);
  if (n < 1 || Math.abs(y - n * markSpacing) > 4 || y > laneEnd()) return false;
  if (Math.abs(x - laneG(y)) < greenHalfWidth || Math.abs(x - laneB(y)) < blueHalfWidth) return true;
  return y >= liftLaneStart && Math.abs(x - laneK(y)) < liftLaneHalfWidth;
}

// ---- painting into a pixel target ----
// A target is a byte buffer of device pixels (`data`, `stride` pixels wide)
// showing world pixels [x0, x1) x [y0, y1), each `scale` device pixels
// square, with world (x0, y0) at device (bx, by).
export function pixelTarget(data, stride, scale, bx, by, x0, y0, x1, y1) {
  return { data, stride, scale, bx, by, x0, y0, x1, y1 };
}

const rgbCache = new Map();
function rgb(colour) {
  let v = rgbCache.get(colour);
  if (!v) {
    const n = parseInt(colour.slice(1, 7), 16);
    v = [(n >> 16) & 255, (n >> 8) & 255, n & 255];
    rgbCache.set(colour, v);
  }
  return v;
}

// An opaque run of w world pixels of row y from x, clipped to the target.
function run(t, x, y, w, colour) {
  if (y < t.y0 || y >= t.y1) return;
  const a = Math.max(x, t.x0);
  const b = Math.min(x + w, t.x1);
  if (b <= a) return;
  const [r, g, bl] = rgb(colour);
  const s = t.scale;
  const data = t.data;
  const top = t.by + (y - t.y0) * s;
  const left = t.bx + (a - t.x0) * s;
  const n = (b - a) * s;
  for (let dy = 0; dy < s; dy++) {
    let i = ((top + dy) * t.stride + left) * 4;
    for (let k = 0; k < n; k++, i += 4) {
      data[i] = r;
      data[i + 1] = g;
      data[i + 2] = bl;
      data[i + 3] = 255;
    }
  }
}

// The three lanes of the target's rows: band, rounded start, centre dash,
// distance marks and edges.
export function paintLanes(t) {
  const end = laneEnd();
  const band = themeColors.band;
  const dash = themeColors.dash;
  const g1 = themeColors.g1;
  for (let y = Math.max(t.y0, laneStart); y < t.y1 && y <= end; y++) {
    const n = nearest(y / markSpacing);
    const d = y - n * markSpacing;
    const onMark = n >= 1 && d >= -4 && d <= 4;
    for (const lane of LANES) {
      if (y < lane.start) continue;
      const hw = lane.half;
      const c = nearest(lane.centre(y));
      const l = c - hw;
      if (l + 2 * hw + 1 <= t.x0 || l - 1 >= t.x1) continue;
      const k = y - lane.start;
      const u = k < 9 ? (9 - k) / 9 : 0;
      const i = u === 0 ? 0 : nearest(9 * (1 - Math.sqrt(1 - u * u)));
      const w = 2 * hw - 2 * i;
      run(t, l + i, y, w, band);
      if (k < 9) {
        run(t, l + i - 1, y, 1, band);
        run(t, l + i + w, y, 1, band);
      }
      if (u === 0) {
        if (y & 8) run(t, c, y, 1, dash);
        if (onMark) {
          if (d === -4 || d === 4) run(t, l, y, 2 * hw, RULE);
          else run(t, l + 1, y, 2 * hw - 2, g1);
          if (d >= -2 && d <= 2) markRow(t, lane, n, d + 2, y);
        }
      }
      const edge = themeColors[lane.edge];
      run(t, l + i, y, 1, edge);
      run(t, l + i + w - 1, y, 1, edge);
    }
  }
}

// One row of a mark's label, centred on the lane's centre at the mark,
// left out where the label is wider than the lane allows.
function markRow(t, lane, n, row, y) {
  const bits = markBits(n * 500 + 'm');
  const width = bits[0].length;
  if (width > 2 * lane.half - 4) return;
  const left = nearest(lane.centre(n * markSpacing) - width / 2);
  const text = bits[row];
  for (let c = 0; c < width; c++) if (text.charCodeAt(c) === 35) run(t, left + c, y, 1, INK);
}

// The grain: at most one fleck in each 4 x 4 cell of the world, in the
// colours of the snow, the sand or the sea below it.
export function paintGrain(t) {
  const snow = [themeColors.g1, themeColors.g2, themeColors.g3];
  const cx0 = Math.floor(t.x0 / 4) - 1;
  const cx1 = Math.floor((t.x1 - 1) / 4);
  const cy0 = Math.floor(t.y0 / 4);
  const cy1 = Math.floor((t.y1 - 1) / 4);
  for (let cy = cy0; cy <= cy1; cy++) {
    for (let cx = cx0; cx <= cx1; cx++) {
      const h = hash(cx, cy, 41);
      if (h > 0.16) continue;
      const gx = 4 * cx + (Math.floor(1000 * h) & 3);
      const gy = 4 * cy + (Math.floor(10000 * h) & 3);
      // A dash reaching onto a mark is left out too.
      const dash = h >= 0.012 && h < 0.05;
      if (inMark(gx, gy) || (dash && inMark(gx + 2, gy))) continue;
      const palette = gy >= seaStart ? SEA_GRAIN : gy >= beachStart ? SAND_GRAIN : snow;
      if (dash) run(t, gx, gy, 3, palette[1]);
      else run(t, gx, gy, 1, palette[h < 0.012 ? 2 : 0]);
    }
  }
}

// ---- the ring ----
// World pixel (x, y) lives at ring pixel (x mod W, y mod H); `valid` is the
// top-left corner of the W x H world rectangle the ring holds now. One ring
// per player's view.
const rings = [null, null];

// The ring is this much wider than the view on each side, and moves only as
// far as it must to hold the view: a camera shaking by up to this many pixels
// round a point (the shake behind an avalanche) repaints nothing.
const SLACK = 2;

// The ring of a player's view, for tests.
export const groundRing = (player) => rings[player];

// A new seed plans new lanes: every ring is painted afresh.
let seedCount = 0;
onSeedChange(() => { seedCount++; });

const mod = (a, m) => ((a % m) + m) % m;

function ringFor(player) {
  const s = backingScale;
  const key = [s, viewW, viewH, seedCount, laneEnd(), themeColors.band, themeColors.dash, themeColors.g1,
    themeColors.g2, themeColors.g3, themeColors.edgeG, themeColors.edgeB, themeColors.edgeK].join();
  let ring = rings[player];
  const W = viewW + 2 * SLACK;
  const H = viewH + 2 * SLACK;
  if (!ring || ring.key !== key) {
    const canvas = ring && ring.scale === s && ring.W === W && ring.H === H ? ring.canvas : makeCanvas(W * s, H * s);
    const c = canvas.getContext('2d');
    const image = ring && ring.canvas === canvas ? ring.image : c.createImageData(W * s, H * s);
    ring = { key, scale: s, W, H, canvas, c, image, valid: null };
    rings[player] = ring;
  }
  return ring;
}

// Paints the world rectangle [x0, x1) x [y0, y1) (no larger than the ring)
// into the ring, piece by piece between the ring's seams.
function paintRect(ring, x0, y0, x1, y1) {
  const { W, H } = ring;
  for (let y = y0; y < y1;) {
    const ry = mod(y, H);
    const yEnd = Math.min(y1, y + (H - ry));
    for (let x = x0; x < x1;) {
      const rx = mod(x, W);
      const xEnd = Math.min(x1, x + (W - rx));
      paintPiece(ring, rx, ry, x, y, xEnd, yEnd);
      x = xEnd;
    }
    y = yEnd;
  }
}

function paintPiece(ring, rx, ry, x0, y0, x1, y1) {
  const s = ring.scale;
  const data = ring.image.data;
  const stride = ring.W * s;
  const w = (x1 - x0) * s;
  for (let dy = 0; dy < (y1 - y0) * s; dy++) {
    const i = ((ry * s + dy) * stride + rx * s) * 4;
    data.fill(0, i, i + w * 4);
  }
  const t = pixelTarget(data, stride, s, rx * s, ry * s, x0, y0, x1, y1);
  paintLanes(t);
  paintGrain(t);
  ring.c.putImageData(ring.image, 0, 0, rx * s, ry * s, w, (y1 - y0) * s);
}

// Where the ring's rectangle goes along one axis to hold the view [cam,
// cam + view): it moves as little as it can.
const holdAt = (held, cam, view, size) => Math.min(Math.max(held, cam + view - size), cam);

// Brings the ring up to the view at (camX, camY): what the ring did not hold
// is painted, the rest is kept.
function update(ring, camX, camY) {
  const { W, H } = ring;
  const v = ring.valid;
  let x = v && holdAt(v.x, camX, viewW, W);
  let y = v && holdAt(v.y, camY, viewH, H);
  if (!v || Math.abs(x - v.x) >= W || Math.abs(y - v.y) >= H) {
    // Painted afresh round the view, with the slack on every side.
    x = camX - SLACK;
    y = camY - SLACK;
    paintRect(ring, x, y, x + W, y + H);
  } else {
    // New rows across the whole width, then new columns beside the kept rows.
    const keptY0 = Math.max(y, v.y);
    const keptY1 = Math.min(y + H, v.y + H);
    if (y < v.y) paintRect(ring, x, y, x + W, keptY0);
    if (y > v.y) paintRect(ring, x, keptY1, x + W, y + H);
    if (x < v.x) paintRect(ring, x, keptY0, v.x, keptY1);
    if (x > v.x) paintRect(ring, v.x + W, keptY0, x + W, keptY1);
  }
  ring.valid = { x, y };
}

// The lanes and the grain of the view whose top-left corner is the world
// point (camX, camY), drawn over the snow and the beach.
export function drawGround(camX, camY) {
  const ring = ringFor(currentPlayer);
  update(ring, camX, camY);
  const { W, H, scale: s, canvas } = ring;
  const rx = mod(camX, W);
  const ry = mod(camY, H);
  // The view starts at (rx, ry) in the ring and wraps round its edges: up to
  // four pieces, the second column and row from the ring's left and top.
  const wA = Math.min(viewW, W - rx);
  const hA = Math.min(viewH, H - ry);
  const wB = viewW - wA;
  const hB = viewH - hA;
  const c = fillContext;
  c.drawImage(canvas, rx * s, ry * s, wA * s, hA * s, 0, 0, wA, hA);
  if (wB > 0) c.drawImage(canvas, 0, ry * s, wB * s, hA * s, wA, 0, wB, hA);
  if (hB > 0) c.drawImage(canvas, rx * s, 0, wA * s, hB * s, 0, hA, wA, hB);
  if (wB > 0 && hB > 0) c.drawImage(canvas, 0, 0, wB * s, hB * s, wA, hA, wB, hB);
}
