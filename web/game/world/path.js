// Obstacles placed into the path of a skier who skis straight for too long.
import { obs, inLiftCorridor } from './obstacles.js';
import { obstacleHalfWidth } from './raw.js';
import { inLane } from './lanes.js';
import { obstacleHalfWidths, cellW, cellH, TREE, DEAD, RAMP } from './constants.js';
import { currentRun, currentPlayer, playerCount, playerRuns } from '../core/state.js';
import { viewH } from '../core/view.js';
import { nearest } from '../core/numbers.js';

function dropPassed(run) {
  const top = run.y - viewH;
  const list = run.pathObstacles;
  let keep = 0;
  for (const o of list) if (o.y >= top) list[keep++] = o;
  list.length = keep;
}

// Whether obstacle o stands too close to a new one of half width hw at (x, y).
function crowds(o, x, y, hw) {
  return Math.abs(o.x - x) < hw + obstacleHalfWidth(o) + 3 && Math.abs(o.y - y) < 14;
}

function clear(x, y, hw, list) {
  const cx0 = Math.floor(x / cellW);
  const cy0 = Math.floor(y / cellH);
  for (let cy = cy0 - 1; cy <= cy0 + 1; cy++) {
    for (let cx = cx0 - 1; cx <= cx0 + 1; cx++) {
      const o = obs(cx, cy);
      if (o && crowds(o, x, y, hw)) return false;
    }
  }
  for (const o of list) if (crowds(o, x, y, hw)) return false;
  return true;
}

// Finds a free place just below the view for an obstacle of the given type,
// or null after 14 tries.
export function placePathObj(type, random = Math.random) {
  const run = currentRun;
  dropPassed(run);
  const hw = obstacleHalfWidths[type];
  const y = run.y + 0.72 * viewH + 24;
  for (let attempt = 0; attempt < 14; attempt++) {
    const spread = attempt < 4 ? 3 : 10;
    const x = run.x + (random() * 2 - 1) * spread;
    const lane = inLane(x, y, hw);
    if (lane === 1 || (lane === 2 && type !== RAMP)) continue;
    if (inLiftCorridor(x, y, hw)) continue;
    if (!clear(x, y, hw, run.pathObstacles)) continue;
    const o = { obstacleType: type, x, y, obstacleKey: 'x' + nearest(x) + ',' + nearest(y) };
    run.pathObstacles.push(o);
    return o;
  }
  return null;
}

export function spawnPathObj(random = Math.random) {
  const run = currentRun;
  run.nextPathObj = run.straightTime + 3 + random() * 3;
  const r = random();
  const type = r < 0.4 ? TREE : r < 0.8 ? DEAD : RAMP;
  const placed = placePathObj(type, random);
  if (!placed) {
    run.nextPathObj = run.straightTime + 0.5;
    return null;
  }
  if (playerCount === 2) {
    const other = playerRuns[1 - currentPlayer];
    dropPassed(other);
    other.pathObstacles.push({ ...placed });
  }
  return placed;
}
