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
export function renderAch() {}
// The equipped ski's colour spec (boards.js tells boards from skis).
export function skiCol() { return '#2f6fe0'; }
export { isSurf } from './boards.js';
// The worn pieces as the figures draw them; nothing is worn until the item
// tables exist. An accessory spec is the item's two colours [main, second]
// with at most one mark set on the array: acc (the item id), mask, snork or
// belt; with no mark it is a scarf.
export function scarfCol() { return null; }
export function hxCol() { return null; }
export function SCS(body) { return body ? [body] : []; }
export function hatOn() { return null; }
// Whether the worn body or head accessory is `id` and usable.
export function accessoryOn() { return false; }
