// The unfiltered obstacle grid and the beach rules: what each 44 x 64 cell
// would hold from the hash alone.
import { hash } from './hash.js';
import { worldSeed, onSeedChange } from './seed.js';
import {
  cellW, cellH, obstacleHalfWidths, TREE, DEAD, ROCK, MOGUL,
  beachStart, seaStart, boatStart, treelineEnd,
} from './constants.js';

export function isBoat(o) {
  return (o.obstacleType === TREE || o.obstacleType === DEAD) && o.y >= boatStart;
}

const BOAT_SAIL = Object.freeze([10, 26]);
const BOAT_CRUISER = Object.freeze([10, 15]);
const BOAT_TANKER = Object.freeze([20, 17]);

// [half width, length] of the boat a sea tree becomes.
export function boatDims(o) {
  const r = hash(Math.trunc(o.x), Math.trunc(o.y), 78);
  return r < 0.4 ? BOAT_SAIL : r < 0.75 ? BOAT_CRUISER : BOAT_TANKER;
}

export function obstacleHalfWidth(o) {
  return isBoat(o) ? boatDims(o)[0] : obstacleHalfWidths[o.obstacleType];
}

// Fills `out` with the raw obstacle of a cell (without its key) and returns
// it, or returns null for an empty cell. Lets hot loops skip the allocation.
export function rawInto(cx, cy, out) {
  if (cy < 2) return null;
  const s = worldSeed.seed;
  const p = Math.min(0.85, 0.44 + (cy * cellH / 6) / 9000);
  if (hash(cx, cy, 1 + s) > p) return null;
  const k = hash(cx, cy, 2 + s);
  const type = k < 0.52 ? 0 : k < 0.64 ? 1 : k < 0.76 ? 2 : k < 0.92 ? 3 : 4;
  const j = 22 - obstacleHalfWidths[type] - 1;
  out.obstacleType = type;
  out.x = (cx + 0.5) * cellW + (2 * hash(cx, cy, 3 + s) - 1) * j;
  out.y = (cy + 0.5) * cellH + (2 * hash(cx, cy, 4 + s) - 1) * 12;
  return out;
}

// The scene, the physics, the skiers, the fire and the rest ask for the same
// few hundred cells every frame; their records are kept in a small
// direct-mapped table, emptied when the seed changes, so play makes no new
// record or key for a cell it has met (a browser's collector otherwise
// gathers megabytes of them a minute). A record is shared by every caller
// and frozen: nobody changes it.
const MEMO_SIZE = 4096;
const memoCx = new Float64Array(MEMO_SIZE).fill(NaN);
const memoCy = new Float64Array(MEMO_SIZE);
const memoRecord = new Array(MEMO_SIZE).fill(null);
onSeedChange(() => memoCx.fill(NaN));

export function rawObs(cx, cy) {
  const slot = (Math.imul(cx | 0, 73856093) ^ Math.imul(cy | 0, 19349663)) & (MEMO_SIZE - 1);
  if (memoCx[slot] === cx && memoCy[slot] === cy) return memoRecord[slot];
  let o = rawInto(cx, cy, { obstacleType: 0, x: 0, y: 0, obstacleKey: '' });
  if (o) {
    o.obstacleKey = cx + ',' + cy;
    o = Object.freeze(o);
  }
  memoCx[slot] = cx;
  memoCy[slot] = cy;
  memoRecord[slot] = o;
  return o;
}

// Whether the beach and the sea let the obstacle stand.
export function obOk(o) {
  const { y, obstacleType: t } = o;
  if (y >= beachStart && y < seaStart) return false;
  if ((t === ROCK || t === MOGUL) && y >= seaStart) return false;
  if ((t === TREE || t === DEAD) && y >= treelineEnd && y < boatStart) return false;
  return true;
}
