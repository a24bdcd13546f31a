// The skier's movement in play: heading steps, speed, jumps, the ski track,
// the chairlift and collisions. Each function works on `currentRun`.
import { currentRun, latches } from '../core/state.js';
import { stepUnits } from '../core/units.js';
import { rnd } from '../core/random.js';
import { CABIN, cellW, cellH, TREE, DEAD, ROCK, MOGUL, RAMP } from '../world/constants.js';
import { inLane } from '../world/lanes.js';
import { obs } from '../world/obstacles.js';
import { obOk, isBoat, boatDims } from '../world/raw.js';
import { signsNear } from '../world/signs.js';
import { spawnPathObj } from '../world/path.js';
import { LIFT, liftX, liftP } from '../world/lift.js';
import { viewW, viewH, viewFraction } from '../core/view.js';
import { progression } from '../core/progression.js';
import { nearest } from '../core/numbers.js';
import { isSurf } from '../core/gear.js';
import { SMOOTH } from './settings.js';
import { sfx, say, unlock, checkAch } from './report.js';
import {
  DMAX, headingAngles, headingAngle, clampX, crashed, CLEAR_HEIGHT, hitHalfWidth, hitHalfDepth,
} from './skier.js';
import { startTrick, advanceTrick, landTrick, nearMissCheck } from './tricks.js';
import { crash } from './crash.js';

export const headingSpeeds = [130, 127, 120, 112, 92, 60, 0];

const ACCEL = 90;
const DECEL = 110;
export const GRAVITY = 260;
const HOP_SPEED = 64;
const CLIMB_HOP_SPEED = 34;
const MOGUL_SPEED = 45;
const CLIMB_SPEED = 32;
const HOLD_TO_CLIMB = 0.18;
const LANE_TOP = 300;
const OFF_LANE_TOP = 252;
const TURBO_TOP = 360;
const TRAIL_MAX = 900;
// How long the rabbit that the 25th mogul turns up stays in sight, in seconds.
export const RABBIT_CAMEO_TIME = 2.6;
const TABLE = { dx: -54, dy: 26, hw: 28, hh: 20 };

const clampDir = (d) => Math.max(-DMAX, Math.min(DMAX, d));
const onGround = (run) => run.airHeight <= 0;
const invincible = (run) => run.invincible > 0;

export function turn(d) {
  const run = currentRun;
  run.pointerTarget = null;
  run.dir = clampDir(run.dir + d);
}

export function straighten() {
  currentRun.pointerTarget = null;
  currentRun.dir = 0;
}

export function setDir(d) {
  currentRun.pointerTarget = null;
  currentRun.dir = clampDir(d);
}

export function hop() {
  const run = currentRun;
  if (run.mode !== 'play' || crashed(run) || !onGround(run)) return;
  run.vertSpeed = HOP_SPEED;
  run.airHeight = 0.1;
  run.hops += 1;
  sfx('hop');
}

// A tap hops on release; a hold climbs (see climbStep).
export function upPress(down) {
  if (down) {
    if (!latches.upHeld) {
      latches.upHeld = true;
      latches.upT = 0;
    }
  } else if (latches.upHeld) {
    latches.upHeld = false;
    if (latches.upT < HOLD_TO_CLIMB) hop();
    latches.upT = 0;
  }
}

export function toggleFast() {
  if (currentRun.mode === 'play') currentRun.fast = !currentRun.fast;
}

// The heading step whose angle is nearest to the pointer's direction as seen
// from the skier's place on the screen.
export function pointerDir(px, py) {
  const dx = px - viewW / 2;
  const dy = py - viewH * viewFraction;
  const a = Math.abs(Math.atan2(dx, dy));
  let best = 0;
  for (let i = 1; i <= DMAX; i++) {
    if (Math.abs(headingAngles[i] - a) < Math.abs(headingAngles[best] - a)) best = i;
  }
  return dx < 0 && best > 0 ? -best : best;
}

export function targetSpeed(run) {
  const top = run.turbo ? TURBO_TOP : inLane(run.x, run.y, 0) > 0 ? LANE_TOP : OFF_LANE_TOP;
  if (run.turbo && run.runTime < 3) return TURBO_TOP;
  let target = headingSpeeds[Math.abs(run.dir)];
  if (run.dir === 0) target += 6 * run.straightTime;
  if (run.fast) target *= 1.45;
  if (run.turbo) target *= 60 / 42;
  return Math.min(target, top);
}

function climbStep(run, dt) {
  if (!latches.upHeld || crashed(run)) return;
  latches.upT += dt;
  if (latches.upT <= HOLD_TO_CLIMB) return;
  const y = Math.max(0, run.y - CLIMB_SPEED * dt);
  run.climbed += run.y - y;
  run.y = y;
  if (onGround(run) && run.vertSpeed === 0 && !run.trick) {
    run.vertSpeed = CLIMB_HOP_SPEED;
    run.airHeight = 0.1;
    sfx('hop');
  }
}

function moveStep(run, dt) {
  if (run.pointerTarget) run.dir = pointerDir(run.pointerTarget.x, run.pointerTarget.y);

  if (run.dir === 0) run.straightTime += dt;
  else run.straightTime = 0;
  if (run.straightTime === 0) run.nextPathObj = 3 + rnd() * 3;
  else if (run.straightTime >= run.nextPathObj && onGround(run)) spawnPathObj();

  const target = targetSpeed(run);
  if (run.speed < target) run.speed = Math.min(target, run.speed + ACCEL * dt);
  else if (run.speed > target) run.speed = Math.max(target, run.speed - DECEL * dt);

  const step = headingAngle(run.dir);
  if (SMOOTH) run.smoothAngle += (step - run.smoothAngle) * (1 - Math.exp(-6 * dt));
  else run.smoothAngle = step;
  const a = SMOOTH ? run.smoothAngle : step;
  run.x += Math.sin(a) * run.speed * dt;
  run.y += Math.cos(a) * run.speed * dt;
  clampX();
  return a;
}

function tableStep(run, dt) {
  const inZone = Math.abs(run.x - (CABIN.x + TABLE.dx)) < TABLE.hw && Math.abs(run.y - (CABIN.y + TABLE.dy)) < TABLE.hh;
  if (inZone && run.speed < 14 && onGround(run) && !crashed(run)) run.tableTime += dt;
  else run.tableTime = 0;
  const wasEating = run.eating;
  run.eating = run.tableTime > 0.35;
  if (run.eating) run.eatTime += dt;
  else run.eatTime = 0;
  if (run.eating && !wasEating && !run.snackSaid) {
    run.snackSaid = true;
    say(progression.isBirthday() ? 'Happy Birthday!' : 'Snack break!', 1.6);
  }
  if (run.eatTime >= 8) unlock('snack');
  if (run.eatTime >= 23) unlock('second');
  if (run.eatTime >= 15 && !run.stillSaid) {
    run.stillSaid = true;
    say('Still hungry', 1.6);
  }
}

function airStep(run, dt) {
  if (run.airHeight > 0 || run.vertSpeed > 0) {
    run.airHeight += run.vertSpeed * dt;
    run.vertSpeed -= GRAVITY * dt;
    advanceTrick(dt);
    if (run.airHeight <= 0) {
      run.airHeight = 0;
      run.vertSpeed = 0;
      if (run.trick) landTrick();
      run.trick = null;
    }
  }
  if (run.airHeight > 0) run.trailGap = 1;
}

function pushTrail(trail, x, y, wide) {
  trail.push(wide ? [x, y, 2] : [x, y]);
}

function trailStep(run, angle) {
  if (run.speed <= 8 || !onGround(run)) return;
  const trail = run.trail;
  const hasLast = trail.length > 0;
  if (hasLast && Math.abs(run.x - run.trailLastX) + Math.abs(run.y - run.trailLastY) <= 1.5) return;
  const fromX = hasLast ? run.trailLastX : run.x;
  const fromY = hasLast ? run.trailLastY : run.y;
  const dx = run.x - fromX;
  const dy = run.y - fromY;
  const dist = Math.max(Math.abs(dx), Math.abs(dy));
  const ms = run.speed / 6;
  const sp = ms < 30 ? 1 : 2 + Math.min(2, (ms - 30) * 0.3);
  const n = hasLast && !run.trailGap && dist <= 60 ? Math.max(1, Math.ceil(dist / sp)) : 1;
  run.trailGap = 0;
  const board = isSurf(progression.skiCol());
  const straight = Math.abs(Math.sin(angle)) <= 0.05;
  for (let i = 1; i <= n; i++) {
    const f = i / n;
    const x = fromX + dx * f;
    const y = fromY + dy * f;
    if (board) {
      pushTrail(trail, x - 2, y, true);
      pushTrail(trail, x, y, true);
    } else {
      pushTrail(trail, x - 2, y, false);
      pushTrail(trail, straight ? x + 1 : x + 2, y, false);
    }
  }
  run.trailLastX = run.x;
  run.trailLastY = run.y;
  if (trail.length > TRAIL_MAX) trail.splice(0, trail.length - TRAIL_MAX);
}

function nearBottomStation(run) {
  return Math.abs(run.y - LIFT.y1) <= 14 && Math.abs(run.x - LIFT.xs[LIFT.n]) <= 26;
}

// Hit tests against one obstacle; true when the skier crashed on it.
function collide(run, o) {
  const t = o.obstacleType;
  const dx = run.x - o.x;
  const dy = run.y - o.y;
  if (t === TREE || t === DEAD || t === ROCK) {
    if (invincible(run)) return false;
    const boat = isBoat(o);
    if (!boat) nearMissCheck(o, dx, dy);
    if (run.airHeight >= CLEAR_HEIGHT) return false;
    const hw = boat ? boatDims(o)[0] - 1.5 : hitHalfWidth(t);
    const hy = hitHalfDepth(t);
    if (Math.abs(dx) < hw && dy > -hy && dy < hy) {
      crash(boat ? 9 : t);
      return true;
    }
    return false;
  }
  if (!onGround(run) || Math.abs(dy) >= 4 || o.obstacleKey === run.lastBumpKey) return false;
  if (t === RAMP && Math.abs(dx) < 12 && run.speed > 2) {
    run.lastBumpKey = o.obstacleKey;
    run.vertSpeed = 95 + 0.4 * run.speed;
    run.airHeight = 0.1;
    sfx('jump');
    startTrick();
    unlock('air');
  } else if (t === MOGUL && Math.abs(dx) < 9 && run.speed > 20) {
    run.lastBumpKey = o.obstacleKey;
    run.vertSpeed = MOGUL_SPEED;
    run.airHeight = 0.1;
    sfx('bump');
    run.bumps += 1;
    if (run.bumps >= 25) {
      if (!progression.isUnlocked('wabbit')) run.rabbitCameo = { x: o.x, y: o.y, at: run.anim };
      unlock('wabbit');
    }
  }
  return false;
}

function obstacleHits(run) {
  const cx = Math.floor(run.x / cellW);
  const cy = Math.floor(run.y / cellH);
  for (let gy = cy - 1; gy <= cy + 1; gy++) {
    for (let gx = cx - 1; gx <= cx + 1; gx++) {
      const o = obs(gx, gy);
      if (o && collide(run, o)) return;
    }
  }
  const path = run.pathObstacles;
  for (let i = 0; i < path.length; i++) {
    const o = path[i];
    if (obOk(o) && !run.cutTrees.has(o.obstacleKey) && collide(run, o)) return;
  }
}

function signHits(run) {
  if (crashed(run) || invincible(run) || run.airHeight >= CLEAR_HEIGHT) return;
  for (const s of signsNear()) {
    const burning = run.burningSigns.get(s.key);
    if (burning && burning.age >= 6) continue;
    const dy = run.y - s.y;
    if (Math.abs(run.x - s.x) < 5.5 && dy > -3 && dy < 3) {
      crash(3);
      return;
    }
  }
}

function towerHits(run) {
  if (crashed(run) || invincible(run) || run.liftGrace > 0 || run.airHeight >= CLEAR_HEIGHT) return;
  const { y0, y1, n, sp, xs } = LIFT;
  if (run.y < y0 - 4 || run.y > y1 + 4) return;
  const k = nearest((run.y - y0) / sp);
  if (k < 0 || k > n) return;
  const dy = run.y - (y0 + k * sp);
  const dx = Math.abs(run.x - xs[k]);
  const station = k === 0 || k === n;
  const hit = station ? dx < 16 && dy > -8 && dy < 4 : dx < 10 && dy > -6 && dy < 6;
  if (hit) crash(0);
}

// The rabbit goes once its time is up. Every step, in every mode.
export function lookStep(run) {
  if (run.rabbitCameo && run.anim - run.rabbitCameo.at > RABBIT_CAMEO_TIME) run.rabbitCameo = null;
}

// The loose end of a worn scarf streams away from the turn, swinging over at
// 4 a second (the figure's heading: none while eating at the table or riding
// the chair). It goes by the page's clock (now, in ms), so it settles on while
// the game is paused.
export function swayScarf(run, now) {
  const dt = Math.min(0.1, Math.max(0, (now - run.scarfSwayAt) / 1000));
  run.scarfSwayAt = now;
  const vx = run.lift || (run.eating && !run.trick) ? 0 : Math.sin(headingAngle(run.dir));
  const d = run.scarfSway;
  const target = vx > 0.05 ? -1 : vx < -0.05 ? 1 : d;
  const step = 4 * dt;
  run.scarfSway = target > d ? Math.min(target, d + step) : Math.max(target, d - step);
}

// The movement part of a play step, after runTime has advanced. Returns
// false when the skier boarded the lift (the rest of the step is skipped).
export function playStep(dt) {
  const run = currentRun;
  climbStep(run, dt);
  const angle = moveStep(run, dt);
  tableStep(run, dt);
  airStep(run, dt);
  trailStep(run, angle);
  if (onGround(run) && !crashed(run) && run.liftGrace <= 0 && nearBottomStation(run) && boardLift()) {
    checkAch(dt);
    stepUnits('live', dt);
    return false;
  }
  obstacleHits(run);
  signHits(run);
  towerHits(run);
  return true;
}

// The chairlift. A rope position p in [L, 2L) is on the uphill side.
export function boardLift() {
  const run = currentRun;
  const L = LIFT.y1 - LIFT.y0;
  let chair = -1;
  let best = Infinity;
  for (let i = 0; i < LIFT.chairs; i++) {
    const since = liftP(i) - L;
    if (since >= 0 && since < best) {
      best = since;
      chair = i;
    }
  }
  if (chair < 0) return false;
  run.liftRides += 1;
  unlock('liftup');
  if (run.liftRides >= 3) unlock('lift3');
  run.lift = { chair };
  run.speed = 0;
  run.dir = 0;
  run.pointerTarget = null;
  run.airHeight = 0;
  run.vertSpeed = 0;
  run.trick = null;
  run.fast = !!run.turbo;
  latches.upHeld = false;
  say('Riding the lift! Press Space to jump off', 3);
  return true;
}

export function liftStep() {
  const run = currentRun;
  const L = LIFT.y1 - LIFT.y0;
  const p = liftP(run.lift.chair);
  if (p < L) {
    liftOff();
    return;
  }
  const y = LIFT.y1 - (p - L);
  if (y <= LIFT.y0 + 6) {
    run.y = LIFT.y0 + 6;
    liftOff();
    return;
  }
  run.y = y;
  run.x = liftX(y) - 6;
  run.speed = 0;
}

export function liftOff() {
  const run = currentRun;
  run.lift = null;
  run.speed = 50;
  run.dir = 0;
  run.liftGrace = 1.2;
  run.pointerTarget = null;
  latches.upHeld = false;
  say('Off the lift!', 1.2);
}
