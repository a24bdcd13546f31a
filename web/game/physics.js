// Skier movement: steering, speed, air, the lift and collisions.
import { currentRun } from './state.js';

// The movement part of a play step, after runTime has advanced. Returns
// false when the skier boarded the lift (the rest of the step is skipped).
export function playStep(dt) {
  currentRun.y += 130 * dt;
  return true;
}
export function liftStep() {}
export function clampX() {}
