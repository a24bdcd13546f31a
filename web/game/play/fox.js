// The fox of a fox run: asleep beside the green lane at 20,000 m, it wakes
// when the player comes close, yelps and runs off away from the player,
// stepping round trees and rocks, and is gone 2.6 s later.
import { currentRun } from '../core/state.js';
import { cellW, cellH, TREE, DEAD, ROCK, foxY, obstacleHalfWidths } from '../world/constants.js';
import { foxX } from '../world/lanes.js';
import { obs } from '../world/obstacles.js';
import { obOk } from '../world/raw.js';
import { sfx, unlock } from './report.js';

const ASLEEP = 0, WOKEN = 1, RUNNING = 2, GONE = 3;
const RUN_SPEED = 105;
const SIDE_SPEED = 85;

const blocks = (o) => o.obstacleType === TREE || o.obstacleType === DEAD || o.obstacleType === ROCK;
const near = (o, x, y) => Math.abs(o.x - x) < obstacleHalfWidths[o.obstacleType] + 7 && Math.abs(o.y - y) < 6;

// A tree, dead tree or rock of the 5 x 5 cells round (x, y), or of the
// player's path, stands there.
function foxBlocked(run, x, y) {
  const cx = Math.floor(x / cellW);
  const cy = Math.floor(y / cellH);
  for (let gy = cy - 2; gy <= cy + 2; gy++) {
    for (let gx = cx - 2; gx <= cx + 2; gx++) {
      const o = obs(gx, gy);
      if (o && blocks(o) && near(o, x, y)) return true;
    }
  }
  const path = run.pathObstacles;
  for (let i = 0; i < path.length; i++) {
    const o = path[i];
    if (blocks(o) && obOk(o) && !run.cutTrees.has(o.obstacleKey) && near(o, x, y)) return true;
  }
  return false;
}

export function foxStep(dt) {
  const run = currentRun;
  if (!run.foxOn) return;
  if (!run.fox) run.fox = { stage: ASLEEP, stageTime: 0, offsetX: 0, facing: -1, breath: 0, offsetY: 0, sidestep: 0 };
  const f = run.fox;
  if (f.stage === GONE) return;
  f.breath += dt;
  const x = foxX() + f.offsetX;
  const y = foxY + f.offsetY;
  if (f.stage === ASLEEP) {
    if (run.mode !== 'play' || run.lift || Math.abs(run.x - x) >= 26 || Math.abs(run.y - y) >= 20) return;
    f.stage = WOKEN;
    f.stageTime = 0;
    f.facing = run.x > x ? -1 : 1;
    sfx('yelp');
    unlock('dingo');
    return;
  }
  f.stageTime += dt;
  if (f.stage === WOKEN) {
    if (f.stageTime >= 0.45) {
      f.stage = RUNNING;
      f.stageTime = 0;
    }
    return;
  }
  const nextX = f.offsetX + RUN_SPEED * dt * f.facing;
  if (foxBlocked(run, foxX() + nextX + 6 * f.facing, y)) {
    if (f.sidestep === 0) f.sidestep = foxBlocked(run, x, y + 12) ? -1 : 1;
    f.offsetY += SIDE_SPEED * dt * f.sidestep;
  } else {
    f.offsetX = nextX;
    f.sidestep = 0;
  }
  if (f.stageTime >= 2.6) f.stage = GONE;
}
