// Trail signs: where they stand beside the three lanes.
import { laneK, laneEnd } from './lanes.js';
import { laneG, laneB } from './planner.js';
import { treelineEnd } from './constants.js';
import { currentRun } from '../core/state.js';

const PERIOD = 1440;
// First place of each kind in the repeating pattern (kind 0 starts at n = 1).
const FIRST = [PERIOD, 720, 310];
const START_Y = 40; // kinds 0 and 1 also stand where the lanes start

function signX(kind, y) {
  if (kind === 0) return laneG(y) - 37;
  if (kind === 1) return laneB(y) + 29;
  return laneK(y) + 25;
}

function sign(kind, y) {
  return { kind, x: signX(kind, y), y, key: y + '_' + kind };
}

// Calls fn(kind, y) for every sign place with ya <= y <= yb, in y order per
// kind, until fn answers true; answers whether it did.
function eachPlace(ya, yb, fn) {
  for (let kind = 0; kind < 3; kind++) {
    if (kind < 2 && START_Y >= ya && START_Y <= yb && fn(kind, START_Y)) return true;
    const first = FIRST[kind];
    let k = Math.max(0, Math.ceil((ya - first) / PERIOD));
    for (let y = first + k * PERIOD; y <= yb; y = first + ++k * PERIOD) if (fn(kind, y)) return true;
  }
  return false;
}

// Signs with y in [ya - 60, yb] on the lanes that are still groomed.
export function signsRange(ya, yb) {
  const end = Math.min(yb, laneEnd());
  const list = [];
  eachPlace(ya - 60, end, (kind, y) => { if (y < treelineEnd) list.push(sign(kind, y)); });
  return list.sort((a, b) => a.y - b.y || a.kind - b.kind);
}

// Sign places within 16 units of y, also past the end of the lanes.
export function signSpots(y) {
  const list = [];
  if (y >= treelineEnd) return list;
  eachPlace(y - 16, y + 16, (kind, sy) => {
    list.push(sign(kind, sy));
  });
  return list;
}

// The obstacle being placed, for `crowds`: asked for every cell of the view
// each frame, the test makes no closure.
let placingX = 0, placingY = 0, placingHw = 0;
const crowds = (kind, sy) => Math.abs(placingY - sy) < 14 && Math.abs(placingX - signX(kind, sy)) < placingHw + 10;

// Whether an obstacle of half width hw at (x, y) would crowd a sign place.
export function nearSignSpot(x, y, hw) {
  if (y >= treelineEnd) return false;
  placingX = x;
  placingY = y;
  placingHw = hw;
  return eachPlace(y - 14, y + 14, crowds);
}

export function signsNear() {
  return signsRange(currentRun.y - 420, currentRun.y + 420);
}
