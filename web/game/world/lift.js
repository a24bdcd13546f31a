// The chairlift's geometry: tower places, the rope line and the chairs on it.
import { afterSeedChange } from './seed.js';
import { laneB } from './planner.js';
import { blueHalfWidth } from './constants.js';
import { currentRun } from '../core/state.js';

const y0 = -12;
const y1 = 7500;
const n = 25;
export const LIFT = {
  y0, y1, n,
  sp: (y1 - y0) / n,
  ch: 100,
  spd: 42,
  chairs: Math.floor((2 * (y1 - y0)) / 100),
  xs: new Float64Array(n + 1),
  built: false,
};
const L = y1 - y0;

export function buildLift() {
  for (let k = 0; k <= n; k++) LIFT.xs[k] = laneB(y0 + k * LIFT.sp) + blueHalfWidth + 84;
  LIFT.built = true;
}
afterSeedChange(buildLift);

export function liftX(y) {
  if (!LIFT.built) buildLift();
  const u = Math.max(0, Math.min(n - 0.0001, (y - y0) / LIFT.sp));
  const k = Math.floor(u);
  return LIFT.xs[k] + (LIFT.xs[k + 1] - LIFT.xs[k]) * (u - k);
}

// Position of chair i along the rope loop, in [0, 2L).
export function liftP(i, anim = currentRun.anim) {
  const p = (LIFT.ch * i + LIFT.spd * anim) % (2 * L);
  return p < 0 ? p + 2 * L : p;
}

// World place of a rope position: the downhill side first, then back up.
export function chairAt(p) {
  return p < L ? { x: liftX(y0 + p) + 6, y: y0 + p, up: false } : { x: liftX(y1 - (p - L)) - 6, y: y1 - (p - L), up: true };
}

// Key of chair i's current pass: index and lap.
export function chairKey(i, anim = currentRun.anim) {
  return i + '_' + Math.floor((LIFT.ch * i + LIFT.spd * anim) / (2 * L));
}
