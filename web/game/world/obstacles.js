// The filtered obstacle of a grid cell: the raw grid with the lanes, the lift
// corridor, the sign places, the fox's spot and the sea rules applied.
import { rawObs, obOk, isBoat, boatDims, obstacleHalfWidth } from './raw.js';
import { inLane, foxX } from './lanes.js';
import { LIFT, liftX } from './lift.js';
import { nearSignSpot } from './signs.js';
import { currentRun } from '../core/state.js';
import { CTREE, XSAFE, foxY, seaStart, MOGUL, RAMP } from './constants.js';

export function inLiftCorridor(x, y, hw) {
  return y > LIFT.y0 - 30 && y < LIFT.y1 + 30 && Math.abs(x - liftX(y)) < 14 + hw;
}

function standingBoat(cx, cy) {
  const n = rawObs(cx, cy);
  return n && isBoat(n) && obOk(n) ? n : null;
}

export function obs0(cx, cy) {
  if (cx === 0 && cy === -1) return CTREE;
  const o = rawObs(cx, cy);
  if (!o || !obOk(o) || Math.abs(o.x) > XSAFE) return null;
  const { x, y, obstacleType: type } = o;
  if (currentRun.foxOn && Math.abs(y - foxY) < 16 && Math.abs(x - foxX()) < 24) return null;
  const hw = obstacleHalfWidth(o);
  if (inLiftCorridor(x, y, hw)) return null;
  const lane = inLane(x, y, hw);
  if (lane === 1 || (lane === 2 && type !== MOGUL && type !== RAMP)) return null;
  if (nearSignSpot(x, y, hw)) return null;
  if (type === RAMP && y >= seaStart) {
    for (const side of [-1, 1]) {
      const b = standingBoat(cx + side, cy);
      if (b && Math.abs(b.x - x) < boatDims(b)[0] + 13 + 4 && Math.abs(b.y - y) < 18) return null;
    }
  }
  if (isBoat(o)) {
    const n = standingBoat(cx - 1, cy);
    if (n) {
      const da = boatDims(o);
      const db = boatDims(n);
      const dy = n.y - y;
      const low = dy > 0 ? db : da;
      if (Math.abs(n.x - x) < da[0] + db[0] + 5 && Math.abs(dy) < low[1] + 4) return null;
    }
  }
  return o;
}

// obs0 without the trees the current run has cut down.
export function obs(cx, cy) {
  const o = obs0(cx, cy);
  return o && currentRun.cutTrees.has(o.obstacleKey) ? null : o;
}

