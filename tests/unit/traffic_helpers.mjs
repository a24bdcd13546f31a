// Shared set-up for the tests of the slope's traffic (pickups, frags,
// helicopters, thunder, birds, the fox): a player standing still in play,
// whole simulation steps in the game's order, a seeded random source and
// helicopters made to order.
import { VIEW } from './slope_life_helpers.mjs';
import { DT, playRun, withRandom } from './skier_helpers.mjs';
import { stepOne } from '../../web/game/play/step.js';
import { DMAX } from '../../web/game/play/skier.js';
import { spawnFireHeli } from '../../web/game/play/helicopters.js';
import { thunderInit } from '../../web/game/play/thunder.js';

export { VIEW, DT, withRandom };

// A player in play that stands still (heading across the slope: no speed).
export function standingRun(fields = {}) {
  thunderInit();
  return playRun({ dir: DMAX, ...fields });
}

// One whole step of the current player, in the game's order.
export function tick(dt = DT) {
  stepOne(dt, true);
}

export function tickFor(seconds, dt = DT) {
  for (let t = 0; t < seconds - 1e-9; t += dt) tick(dt);
}

// Steps until cond() holds or the time runs out; returns the seconds taken
// (Infinity when it never held).
export function tickUntil(cond, limit, dt = DT) {
  for (let t = 0; t <= limit; t += dt) {
    if (cond()) return t;
    tick(dt);
  }
  return cond() ? limit : Infinity;
}

// A small seeded generator (mulberry32) in place of Math.random while fn runs.
export function withSeed(seed, fn) {
  let a = seed >>> 0;
  const saved = Math.random;
  Math.random = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  try {
    return fn();
  } finally {
    Math.random = saved;
  }
}

// The fire helicopter, dispatched and then put at (x, y) relative to the player.
export function fireHeliAt(run, dx, dy) {
  withRandom([0.9], spawnFireHeli);
  Object.assign(run.fireHeli, { x: run.x + dx, y: run.y + dy });
  return run.fireHeli;
}

// A rescue helicopter or drone on its way to body.
export function rescueHeliAt(run, dx, dy, body, fields = {}) {
  run.rescueHeli = {
    x: run.x + dx, y: run.y + dy, facing: -1, dying: false, fallHeight: 38, fallSpeed: 0, smokeTimer: 0,
    lastX: null, lastY: null, gvx: 0, gvy: 0, homeSide: 1, pick: body, rescuePhase: 'go', liftTime: 0,
    isDrone: false, ...fields,
  };
  return run.rescueHeli;
}

