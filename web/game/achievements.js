// Achievements and the per-step checks that unlock them.
import { currentRun } from './state.js';

export function unlock() {}
export function isUnlocked() { return false; }
export function loadAchievementTable() {}

// Per play step: the run's records that the checks and the result screen read.
export function checkAch(dt) {
  const run = currentRun;
  if (run.speed > run.topSpeed) run.topSpeed = run.speed;
  if (run.airHeight > 0) run.airTime += dt;
}
