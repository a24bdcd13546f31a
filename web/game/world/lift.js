// The chairlift's geometry: tower places, the rope line and the chairs on it.
import { afterSeedChange } from './seed.js';
import { laneB } from './planner.js';
import { blueHalfWidth } from './constants.js';
import { currentRun } from '../core/state.js';
import { tones, hsl2hex } from '../core/tones.js';
import { hash } from './hash.js';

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

// Key of chair i's current pass: index and lap.
export function chairKey(i, anim = currentRun.anim) {
  return i + '_' + Math.floor((LIFT.ch * i + LIFT.spd * anim) / (2 * L));
}

// ---- the riders ----

// A chair's seed on one pass: each time round it carries somebody new.
export const chairSeed = (i, lap) => 977 * i + lap;

const RIDER_HATS = ['#2f6fe0', '#f2f2f2', '#d62828', '#2a2a2a', '#f2b21d', '#2fa84f'];
const RIDER_SKINS = ['#f1c9a5', '#d9a273', '#8c5a3b'];
const RIDER_SKIS = ['#1e3a8a', '#b91c1c', '#065f46', '#92400e', '#4c1d95', '#1f2937'];
const riders = new Map();

// The look of a chair pass's rider (`LiftRider`), made once per seed.
export function rider(seed) {
  let look = riders.get(seed);
  if (look) return look;
  look = Object.freeze({
    jacketTones: Object.freeze(tones(hsl2hex(360 * hash(seed, 5, 3), 0.7 + 0.2 * hash(seed, 6, 3), 0.46 + 0.08 * hash(seed, 7, 3)))),
    hatColor: RIDER_HATS[Math.floor(6 * hash(seed, 8, 3))],
    robotRoll: hash(seed, 12, 3),
    skinColor: RIDER_SKINS[Math.floor(3 * hash(seed, 9, 3))],
    skiColor: RIDER_SKIS[Math.floor(6 * hash(seed, 10, 3))],
    presenceRoll: hash(seed, 11, 3),
  });
  riders.set(seed, look);
  return look;
}

export const riderOn = (look) => look.presenceRoll < 0.6;
