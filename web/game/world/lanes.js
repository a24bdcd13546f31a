// The groomed lanes: green and blue (planned in planner.js), the lift lane
// beside the chairlift, where the lanes end, and the lane test.
import { laneG, laneB } from './planner.js';
import { liftX } from './lift.js';
import { selectedDiff } from '../core/difficulty.js';
import {
  greenHalfWidth, blueHalfWidth, liftLaneHalfWidth, laneStart, liftLaneStart, beachStart, proLaneEnd, foxY,
} from './constants.js';

export function laneK(y) {
  const d = Math.max(0, y - liftLaneStart);
  const g = 1 - Math.exp(-d / 4000);
  return liftX(y) + 30 + liftLaneHalfWidth + 230 * g + 16 * Math.sin(d / 380) * g;
}

export function laneEnd() {
  return selectedDiff === 'pro' ? Math.min(beachStart, proLaneEnd) : beachStart;
}

// 0 outside the lanes, 1 green, 2 blue, 3 the lift lane, each widened by m.
export function inLane(x, y, m) {
  if (y < laneStart || y > laneEnd()) return 0;
  if (Math.abs(x - laneG(y)) < greenHalfWidth + m) return 1;
  if (Math.abs(x - laneB(y)) < blueHalfWidth + m) return 2;
  if (y >= liftLaneStart && Math.abs(x - laneK(y)) < liftLaneHalfWidth + m) return 3;
  return 0;
}

// Where the fox sleeps, beside the green lane.
export const foxX = () => laneG(foxY) - greenHalfWidth - 9;
