// Shared set-up for the skier tests: a run in play at a chosen place, stepped
// with binary-exact 1/64 s steps the way the frame loop's update does it.
import '../support/slope_units.mjs';
import '../support/inert_document.mjs';
import { fresh, setCurrentRun, latches } from '../../web/game/core/state.js';
import { update } from '../../web/game/play/step.js';

export const DT = 1 / 64;
// Rows above y 128 hold no obstacles, and far out to the side there are no
// lanes, signs or lift towers: a quiet place to ski.
export const QUIET = { x: 20000, y: 60 };

export function playRun(fields = {}) {
  const run = fresh();
  Object.assign(run, { mode: 'play', nextPathObj: Infinity }, QUIET, fields);
  setCurrentRun(run);
  Object.assign(latches, { firing: false, upHeld: false, upT: 0, padDir: 0, asks: [] });
  return run;
}

// One simulation step of the current player's run, as the frame loop makes it.
export function step(dt = DT) {
  update(dt);
}

export function stepFor(seconds, dt = DT) {
  for (let t = 0; t < seconds; t += dt) step(dt);
}

// Math.random replaced by a fixed sequence (repeating) while fn runs.
export function withRandom(values, fn) {
  const saved = Math.random;
  let i = 0;
  Math.random = () => values[i++ % values.length];
  try {
    return fn();
  } finally {
    Math.random = saved;
  }
}

export function obstacle(obstacleType, x, y, obstacleKey = `x${Math.round(x)},${Math.round(y)}`) {
  return { obstacleType, x, y, obstacleKey };
}
