// The skier's heading steps and the side limit of the slope, shared by the
// movement (physics.js) and the tumble after a crash (crash.js).
import { currentRun } from '../core/state.js';
import { XMAX } from '../world/constants.js';
import { say2 } from './report.js';

export const DMAX = 6;
export const headingAngles = [0, 0.18, 0.36, 0.55, 0.78, 1.08, 1.45];

export const headingAngle = (dir) => Math.sign(dir) * headingAngles[Math.abs(dir)];

export function clampX() {
  const run = currentRun;
  if (Math.abs(run.x) <= XMAX) return;
  run.x = Math.sign(run.x) * XMAX;
  if (run.mode === 'play' && run.wallMsgTimer <= 0) {
    run.wallMsgTimer = 4;
    say2('That hill is far too steep to climb', 2);
  }
}
