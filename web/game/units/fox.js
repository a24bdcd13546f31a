// The fox of a fox run (one run in fifty): asleep beside the green lane at
// 20,000 m, it wakes when the player comes close, yelps and runs off away
// from the player, stepping round trees and rocks, and is gone 2.6 s later.
// Its place is the world's (world/lanes.js `foxX`, world/constants.js
// `foxY`), which keeps obstacles away from it on a fox run.
import { currentRun } from '../core/state.js';
import { rnd } from '../core/random.js';
import { nearest } from '../core/numbers.js';
import { viewW, viewH } from '../core/view.js';
import { cellW, cellH, TREE, DEAD, ROCK, foxY, obstacleHalfWidths } from '../world/constants.js';
import { foxX } from '../world/lanes.js';
import { obs } from '../world/obstacles.js';
import { obOk } from '../world/raw.js';
import { sfx, unlock } from '../play/report.js';
import { fillPx } from '../picture/grid.js';
import { put } from '../picture/depth.js';

const ASLEEP = 0, WOKEN = 1, RUNNING = 2, GONE = 3;
const RUN_SPEED = 105;
const SIDE_SPEED = 85;

const blocks = (o) => o.obstacleType === TREE || o.obstacleType === DEAD || o.obstacleType === ROCK;
const near = (o, x, y) => Math.abs(o.x - x) < obstacleHalfWidths[o.obstacleType] + 7 && Math.abs(o.y - y) < 6;

// A tree, dead tree or rock of the 5 x 5 cells round (x, y), or of the
// player's path, stands there.
function blocked(run, x, y) {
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

function step(dt) {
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
  if (blocked(run, foxX() + nextX + 6 * f.facing, y)) {
    if (f.sidestep === 0) f.sidestep = blocked(run, x, y + 12) ? -1 : 1;
    f.offsetY += SIDE_SPEED * dt * f.sidestep;
  } else {
    f.offsetX = nextX;
    f.sidestep = 0;
  }
  if (f.stageTime >= 2.6) f.stage = GONE;
}

// ---- the figures ----

const ORANGE = '#d9742a', SHADE = '#b3561a', CREAM = '#f4ead8', DARK = '#2a1d16', INK = '#111111';

// The sleeping fox curled up, breathing, with its Z marks; b is its breath clock.
export function foxSleep(x, y, b) {
  x = nearest(x); y = nearest(y);
  const up = (1.4 * b) % 2 < 1 ? 1 : 0;
  fillPx(x - 5, y - 5 - up, 11, 1 + up, ORANGE);
  fillPx(x - 7, y - 4, 15, 3, ORANGE);
  fillPx(x - 6, y - 1, 13, 1, SHADE);
  fillPx(x - 4, y - 2, 9, 1, '#f0a060');
  fillPx(x + 3, y - 3, 5, 2, ORANGE);
  fillPx(x + 1, y - 2, 2, 1, CREAM);
  fillPx(x + 6, y - 4, 2, 1, SHADE);
  fillPx(x - 9, y - 4, 4, 3, ORANGE);
  fillPx(x - 9, y - 5, 1, 1, DARK);
  fillPx(x - 7, y - 5, 1, 1, DARK);
  fillPx(x - 8, y - 3, 2, 1, DARK);
  fillPx(x - 10, y - 2, 1, 1, INK);
  for (let k = 0; k < 2; k++) {
    const ph = (0.5 * b + 0.5 * k) % 1;
    if (ph > 0.8) continue;
    const zx = x - 9 - nearest(3 * ph), zy = y - 9 - nearest(10 * ph);
    const c = k ? '#9bbbe3' : '#7fa6d6';
    fillPx(zx, zy, 3, 1, c);
    fillPx(zx + 1, zy + 1, 1, 1, c);
    fillPx(zx, zy + 2, 3, 1, c);
  }
}

// The fox woken (pose 0, upright with an exclamation mark) or running
// (poses 1 and 2, two leg frames). Drawn facing left; facing > 0 mirrors it.
export function foxAwake(x, y, facing, pose) {
  x = nearest(x); y = nearest(y);
  const f = (px, py, w, h, c) => fillPx(facing > 0 ? 2 * x - px - w : px, py, w, h, c);
  if (pose === 0) {
    f(x + 4, y - 4, 4, 2, ORANGE);
    f(x + 7, y - 5, 2, 2, CREAM);
    f(x - 3, y - 6, 7, 6, ORANGE);
    f(x - 3, y - 1, 7, 1, SHADE);
    f(x - 2, y - 5, 2, 4, CREAM);
    f(x - 4, y - 11, 5, 4, ORANGE);
    f(x - 4, y - 8, 2, 1, CREAM);
    f(x - 4, y - 13, 1, 2, ORANGE);
    f(x - 1, y - 13, 1, 2, ORANGE);
    f(x - 4, y - 13, 1, 1, DARK);
    f(x - 1, y - 13, 1, 1, DARK);
    f(x - 3, y - 10, 1, 1, INK);
    f(x - 5, y - 9, 1, 1, INK);
    f(x - 2, y - 19, 1, 4, '#d62828');
    f(x - 2, y - 14, 1, 1, '#d62828');
    return;
  }
  f(x + 6, y - 7, 5, 2, ORANGE);
  f(x + 11, y - 7, 2, 2, CREAM);
  f(x - 5, y - 7, 11, 4, ORANGE);
  f(x - 4, y - 4, 9, 1, SHADE);
  f(x - 4, y - 5, 3, 1, CREAM);
  f(x - 10, y - 9, 5, 3, ORANGE);
  f(x - 11, y - 7, 3, 1, CREAM);
  f(x - 8, y - 11, 1, 2, ORANGE);
  f(x - 6, y - 11, 1, 2, ORANGE);
  f(x - 8, y - 11, 1, 1, DARK);
  f(x - 6, y - 11, 1, 1, DARK);
  f(x - 8, y - 8, 1, 1, INK);
  f(x - 11, y - 8, 1, 1, INK);
  const legs = pose === 1 ? [[-6, 3], [-3, 2], [2, 3], [5, 2]] : [[-4, 2], [-2, 3], [3, 2], [4, 3]];
  for (const [dx, h] of legs) {
    f(x + dx, y - 3, 1, h, SHADE);
    f(x + dx, y - 3 + h - 1, 1, 1, DARK);
  }
}

function drawFox(fox, sx, sy) {
  const b = fox.breath || 0;
  if (fox.stage === ASLEEP) foxSleep(sx, sy, b);
  else if (fox.stage === WOKEN) foxAwake(sx, sy, fox.facing, 0, b);
  else foxAwake(sx, sy - Math.abs(nearest(Math.sin(16 * b))), fox.facing, Math.floor(12 * b) & 1 ? 1 : 2, b);
}

function depth(view) {
  const run = view.run;
  const fox = run.fox;
  if (!run.foxOn || !fox || fox.stage === GONE) return;
  const fy = foxY + (fox.offsetY || 0);
  const sx = nearest(foxX() + (fox.offsetX || 0) - view.camX);
  const sy = nearest(fy - view.camY);
  if (sx >= -30 && sx <= viewW + 30 && sy >= -10 && sy <= viewH + 30) put(fy, drawFox, fox, sx, sy);
}

export const fox = {
  name: 'the fox',
  fields: () => ({ foxOn: false, fox: null }),
  arm(run) { run.foxOn = rnd() < 0.02; },
  step,
  depth,
};
