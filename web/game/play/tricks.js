// Ramp tricks, combos and near misses: game logic on the current player's run.
import { currentRun, playerCount, kit } from '../core/state.js';
import { rnd } from '../core/random.js';
import { nearest } from '../core/numbers.js';
import { progression } from '../core/progression.js';
import { isSurf } from '../core/gear.js';
import { sfx, say, say2, sayCombo, unlock, saveProfile, renderAch } from './report.js';
import { isDrunk } from './beer.js';
import { crashed, CLEAR_HEIGHT, hitHalfWidth, hitHalfDepth } from './skier.js';

export const TRICKS = [
  ['Backflip', 150], ['Front Flip', 150], ['360 Spin', 100], ['Superman', 100],
  ['Cannonball', 100], ['Double Backflip', 250], ['Corkscrew', 150],
  ['Double Front Flip', 250], ['720 Spin', 200], ['Triple Backflip', 500],
  ['Criss Cross Applesauce', 100],
];
const TRICK_POINTS = Object.fromEntries(TRICKS);
// Drawn in this order; whatever probability is left is shared by COMMON_TRICKS.
export const RARE_TRICKS = [
  ['Triple Backflip', 0.01], ['720 Spin', 0.05], ['Double Backflip', 0.05],
  ['Double Front Flip', 0.05], ['Backflip', 0.09], ['Front Flip', 0.09], ['Corkscrew', 0.09],
];
const COMMON_TRICKS = ['360 Spin', 'Superman', 'Cannonball', 'Criss Cross Applesauce'];

const COMBO_WINDOW = 1.5;
export const NEAR_PX = 5;
export const NEAR_MSGS = [
  'Close one!', "Whisker's width!", 'Too close for comfort!', 'Nice dodge!', 'Barely made it!',
  'Splinters missed you!', 'Slippery murlo!', 'That was a fluff away!', 'Smooth squeeze!',
  'Rock-solid reflexes!', 'Thread the needle!', 'Not even a scratch!',
];
const NEAR_TRACK_MAX = 60;

// The name a trick is shown and counted under with the equipped gear.
export function trickName(name, board = isSurf(progression.skiCol())) {
  return name === 'Criss Cross Applesauce' && board ? 'Kickflip' : name;
}

export function pickTrick(r) {
  for (const [name, p] of RARE_TRICKS) {
    if (r < p) return name;
    r -= p;
  }
  return COMMON_TRICKS[Math.min(3, Math.floor(rnd() * 4))];
}

// Called right after a ramp launch has set the vertical speed.
export function startTrick() {
  const run = currentRun;
  const name = pickTrick(rnd());
  run.trick = {
    name: trickName(name),
    pts: TRICK_POINTS[name],
    startAt: run.runTime,
    trickProgress: 0,
    trickDuration: Math.max(0.3, (2 * run.vertSpeed) / 260),
  };
}

export function advanceTrick(dt) {
  const t = currentRun.trick;
  if (t) t.trickProgress = Math.min(1, t.trickProgress + dt / t.trickDuration);
}

// Books the trick of a landing: counts, combo growth and the style it pays.
export function landTrick() {
  const run = currentRun;
  const t = run.trick;
  if (!t) return;
  run.tricks += 1;
  trickDone(t.name);
  if (run.tricks >= 10) unlock('combo');
  if (run.comboCount > 0 && t.startAt - run.comboLastAt <= COMBO_WINDOW) {
    run.comboCount += 1;
    run.comboRaw += t.pts;
    run.comboNames.push(t.name);
  } else {
    run.comboCount = 1;
    run.comboRaw = t.pts;
    run.comboPaid = 0;
    run.comboNames = [t.name];
  }
  const value = run.comboCount > 1 ? nearest(run.comboRaw * 1.25) : t.pts;
  const add = value - run.comboPaid;
  run.comboPaid = value;
  run.comboLastAt = run.runTime;
  run.style += add;
  if (run.comboCount > 1) {
    run.bestCombo = Math.max(run.bestCombo, run.comboCount);
    if (isDrunk()) unlock('drunkcombo');
    sayCombo(run.comboNames, value, run.comboCount, 2.4);
  } else {
    say(t.name + '! +' + add, 1.5);
  }
  sfx('flip');
  sfx('land');
  run.trick = null;
}

export function trickDone(name) {
  const run = currentRun;
  run.cameraFlashAt = performance.now();
  if (name === run.lastTrick) run.sameTrickCount += 1;
  else {
    run.lastTrick = name;
    run.sameTrickCount = 1;
  }
  if (run.sameTrickCount === 3) unlock('hat');
  if (name === 'Triple Backflip') unlock('hundred');
  if (playerCount === 2) return;
  const stats = kit.stats;
  stats.tricks = (stats.tricks || 0) + 1;
  if (name === 'Cannonball') stats.cannon = (stats.cannon || 0) + 1;
  if (name === 'Superman') stats.super = (stats.super || 0) + 1;
  if (name === 'Corkscrew') stats.cork = (stats.cork || 0) + 1;
  saveProfile();
  if (run.tricks >= 10) unlock('flip');
  if (stats.cannon >= 20) unlock('ball');
  if (stats.super >= 20) unlock('super');
  if (stats.cork >= 10) unlock('wined');
  renderAch();
}

function nearMissQuip(charId) {
  const q = NEAR_MSGS[Math.min(NEAR_MSGS.length - 1, Math.floor(rnd() * NEAR_MSGS.length))];
  return q === 'Slippery murlo!' ? 'Slippery ' + charId + '!' : q;
}

// dx, dy: skier minus obstacle. Tracks the closest sideways pass while the
// skier is level with the obstacle and pays once it is safely below.
export function nearMissCheck(o, dx, dy) {
  const run = currentRun;
  if (crashed(run) || run.airHeight >= CLEAR_HEIGHT || run.speed <= 20) return;
  const hw = hitHalfWidth(o.obstacleType);
  const hy = hitHalfDepth(o.obstacleType);
  const track = (run.nearMissTrack ??= new Map());
  const key = o.obstacleKey;
  if (Math.abs(dy) < hy + 3) {
    const adx = Math.abs(dx);
    const seen = track.get(key);
    if (seen === undefined || adx < seen) track.set(key, adx);
    if (track.size > NEAR_TRACK_MAX) track.clear();
  } else if (dy >= hy + 3 && track.has(key)) {
    const closest = track.get(key);
    track.delete(key);
    if (closest >= hw && closest < hw + NEAR_PX) {
      run.nearMiss += 1;
      run.style += 25;
      say2(nearMissQuip(kit.gear[4]) + ' +25', 1.2);
    }
  }
}
