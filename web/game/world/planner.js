// The green and the blue lane: their base lines and the planner that steers
// them round trees and rocks, row by row. The lift lane and the lane test
// build on these (lanes.js); the lift's towers stand beside the blue lane.
import { worldSeed, onSeedChange } from './seed.js';
import { rawObs, rawInto, obstacleHalfWidth } from './raw.js';
import {
  cellW, cellH, TREE, DEAD, ROCK, greenHalfWidth, blueHalfWidth, planRowH,
} from './constants.js';

const G = (y) => 1 - Math.exp(-Math.max(0, y) / 3500);

function centre(y) {
  const g = G(y);
  return 40 * Math.sin(y / 900) + 15 * Math.sin(y / 310 + 1)
    + worldSeed.wiggle * g * (26 * Math.sin(y / 640 + worldSeed.phase1) + 11 * Math.sin(y / 230 + worldSeed.phase2));
}
const split = (y) => 24 + 190 * G(y);
const greenBase = (y) => centre(y) - split(y) + 14 * Math.sin(y / 420) * G(y);
const blueBase = (y) => centre(y) + split(y) + 14 * Math.sin(y / 500 + 2) * G(y);

// Planner offsets per 16-unit row; row 0 is always 0.
export const laneOffsets = [[0], [0]];
onSeedChange(() => { laneOffsets[0].length = 1; laneOffsets[1].length = 1; });

// How much the lane of half width hw centred at xc between ya and yb runs into
// trees, dead trees and rocks.
export function treePen(xc, ya, yb, hw) {
  let pen = 0;
  const cx1 = Math.floor((xc + hw + 30) / cellW);
  const cy1 = Math.floor((yb + 12) / cellH);
  for (let cy = Math.floor((ya - 12) / cellH); cy <= cy1; cy++) {
    for (let cx = Math.floor((xc - hw - 30) / cellW); cx <= cx1; cx++) {
      const o = rawObs(cx, cy);
      if (!o || o.y < ya - 12 || o.y > yb + 12) continue;
      const t = o.obstacleType;
      if (t !== TREE && t !== DEAD && t !== ROCK) continue;
      const overlap = hw + obstacleHalfWidth(o) - Math.abs(o.x - xc);
      if (overlap > 0) pen += t === ROCK ? overlap * 1.2 : overlap;
    }
  }
  return pen;
}

const STEPS = [-4.5, -2, 0, 2, 4.5];
const WEIGHTS = [1, 0.8, 0.6, 0.45, 0.3, 0.2];
const MAX_OFFSET = 36;
const TIE = 1e-9;
// Widest obstacle half width (the tanker boat), for the band windows below.
const WIDEST = 20;

// The trees, dead trees and rocks of one 16-unit band near a lane's base line,
// after its base line as flat [x, half width, weight] triples. treePen over any candidate centre
// of that band sums exactly these: an obstacle outside the window cannot
// overlap a candidate, and the cell range treePen scans always holds every
// obstacle that can. Each band is gathered once per lane and reused by the
// six rows that look ahead over it.
const bandCache = [new Map(), new Map()];
onSeedChange(() => { bandCache[0].clear(); bandCache[1].clear(); });

const scratch = { obstacleType: 0, x: 0, y: 0, obstacleKey: '' };

function bandObstacles(lane, band) {
  const cache = bandCache[lane];
  let list = cache.get(band);
  if (list) return list;
  // Element 0 is the lane's base line at the band's top.
  list = [0];
  const ya = band * planRowH;
  const yb = ya + planRowH;
  const hw = lane === 0 ? greenHalfWidth : blueHalfWidth;
  const centre = (lane === 0 ? greenBase : blueBase)(ya);
  list[0] = centre;
  const reach = MAX_OFFSET + hw + WIDEST;
  const cx1 = Math.floor((centre + reach) / cellW);
  const cy1 = Math.floor((yb + 12) / cellH);
  for (let cy = Math.floor((ya - 12) / cellH); cy <= cy1; cy++) {
    for (let cx = Math.floor((centre - reach) / cellW); cx <= cx1; cx++) {
      const o = rawInto(cx, cy, scratch);
      if (!o || o.y < ya - 12 || o.y > yb + 12) continue;
      const t = o.obstacleType;
      if (t !== TREE && t !== DEAD && t !== ROCK) continue;
      list.push(o.x, obstacleHalfWidth(o), t === ROCK ? 1.2 : 1);
    }
  }
  cache.set(band, list);
  return list;
}

function bandPen(list, c, hw) {
  const xc = list[0] + c;
  let pen = 0;
  for (let k = 1; k < list.length; k += 3) {
    const overlap = hw + list[k + 1] - Math.abs(list[k] - xc);
    if (overlap > 0) pen += overlap * list[k + 2];
  }
  return pen;
}

// Plans the next row of one lane (0 green, 1 blue).
export function planStep(lane) {
  const list = laneOffsets[lane];
  const i = list.length;
  const y = planRowH * i;
  const prev = list[i - 1];
  const hw = lane === 0 ? greenHalfWidth : blueHalfWidth;
  let best = 0;
  let bestCost = Infinity;
  for (const d of STEPS) {
    const c = Math.max(-MAX_OFFSET, Math.min(MAX_OFFSET, prev + d));
    let cost = 0.04 * Math.abs(c) + 0.03 * Math.abs(d);
    for (let j = 0; j < 6; j++) {
      cost += bandPen(bandObstacles(lane, i + j), c, hw) * WEIGHTS[j];
    }
    // The costs are sums of decimal constants: an exact tie can come out a
    // hair apart, so a later step wins only when clearly cheaper.
    if (cost < bestCost - TIE) { bestCost = cost; best = c; }
  }
  bandCache[lane].delete(i - 1);
  if (lane === 1) {
    const minOffset = greenBase(y) + laneOffsets[0][i] + greenHalfWidth + blueHalfWidth + 6 - blueBase(y);
    if (best < minOffset) best = minOffset;
  }
  list.push(best);
}

function planTo(lane, row) {
  if (lane === 1) planTo(0, row);
  const list = laneOffsets[lane];
  while (list.length <= row) planStep(lane);
}

// The planner offset of a lane at y, between the two rows around it.
export function offAt(lane, y) {
  const r = Math.max(0, y) / planRowH;
  const i = Math.floor(r);
  planTo(lane, i + 1);
  const list = laneOffsets[lane];
  return list[i] + (list[i + 1] - list[i]) * (r - i);
}

export const laneG = (y) => greenBase(y) + offAt(0, y);
export const laneB = (y) => blueBase(y) + offAt(1, y);
