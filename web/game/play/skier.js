// What the movement (physics.js), the tumble after a crash (crash.js), the
// near misses (tricks.js) and the input share about the skier: the heading
// steps, the side limit of the slope, whether it has crashed, the height that
// clears obstacles and its hit box against trees and rocks.
import { currentRun } from '../core/state.js';
import { XMAX, ROCK } from '../world/constants.js';
import { say2 } from './report.js';

export const DMAX = 6;
export const headingAngles = [0, 0.18, 0.36, 0.55, 0.78, 1.08, 1.45];

export const headingAngle = (dir) => Math.sign(dir) * headingAngles[Math.abs(dir)];

export const crashed = (run = currentRun) => run.crashTimer !== 0;

// Airborne at this height or more, the skier passes over trees and rocks.
export const CLEAR_HEIGHT = 7;

// Half the width and half the depth of the hit box against a tree, dead tree
// or rock (boats have their own width).
export const hitHalfWidth = (type) => (type === ROCK ? 9 : 7.5);
export const hitHalfDepth = (type) => (type === ROCK ? 4.5 : 3);

export function clampX() {
  const run = currentRun;
  if (Math.abs(run.x) <= XMAX) return;
  run.x = Math.sign(run.x) * XMAX;
  if (run.mode === 'play' && run.wallMsgTimer <= 0) {
    run.wallMsgTimer = 4;
    say2('That hill is far too steep to climb', 2);
  }
}
