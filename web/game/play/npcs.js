// Computer skiers: they appear just below the view, ski and dodge, jump the
// ramps, fall, burn and die, and leave when they have been out of sight
// long enough. Lift riders knocked off their chairs join them. Robots or
// people, by the Skiers setting once robots are unlocked.
import { currentRun, playerCount, kit } from '../core/state.js';
import { rnd } from '../core/random.js';
import { viewW, viewH, VTOP, VBOT } from '../core/view.js';
import { progression } from '../core/progression.js';
import { tones, hsl2hex } from '../core/tones.js';
import {
  clampSafeX, cellW, cellH, TREE, DEAD, ROCK, RAMP, unitsPerMetre,
} from '../world/constants.js';
import { obs } from '../world/obstacles.js';
import { obstacleHalfWidth } from '../world/raw.js';
import { LIFT, liftX, rider, riderOn, chairSeed } from '../world/lift.js';
import { ROBOS } from './settings.js';
import { saveProfile, unlock, renderAch } from './report.js';

export const npcSkinColors = ['#f1c9a5', '#d9a273', '#8c5a3b'];
// Skiers go at 99,990 m, just before the beach.
export const NPC_END_Y = 99990 * unitsPerMetre;
const DOWN_FOR_GOOD = 1e9;
const GRAVITY = 300;
const MARGIN = 24;

// ---- looks ----

let lastHue = 0;
// A jacket colour at least 60 degrees round the colour wheel from the
// previous skier's, in five shades.
export function randShirt() {
  lastHue = (lastHue + 60 + rnd() * 240) % 360;
  const s = 0.7 + rnd() * 0.2;
  const l = 0.46 + rnd() * 0.08;
  return tones(hsl2hex(lastHue, s, l));
}

export const skinOf = (s) => s.skinColor || npcSkinColors[((s.colorIndex | 0) % 3 + 3) % 3];

// ---- robots ----

export const robotsUnlocked = () => progression.isUnlocked('robo');

export function robotOf(s) {
  if (!robotsUnlocked() || ROBOS === 'humans') return false;
  if (ROBOS === 'robots') return true;
  return s.mixRobot === true;
}

// The same rule for a lift rider's look, by its own roll.
export function robotLift(look) {
  if (!robotsUnlocked()) return false;
  if (ROBOS === 'robots') return true;
  return ROBOS === 'mix' && !!look && look.robotRoll < 0.3;
}

// ---- a new skier ----

// A skier's looks are all decided when it is made: its jacket, skin, whether
// it is a robot when the Skiers setting mixes them (30 %), and to which side a
// robot's eye looks.
export function npcNew() {
  const run = currentRun;
  return {
    x: clampSafeX(run.x + (rnd() - 0.5) * viewW * 1.3),
    y: run.y + viewH * VBOT() + 44 + rnd() * 30,
    angle: 0, target: 0, turnTimer: rnd() * 2, baseSpeed: 70 + rnd() * 50, crash: 0,
    colorIndex: Math.floor(rnd() * 6), jacketTones: randShirt(),
    burn: 0, dead: false, deadTime: 0, airHeight: 0, vertSpeed: 0, lastRampKey: '',
    slideTime: null, fallSide: 0, rockPaid: false, mixRobot: rnd() < 0.3, rise: 0, gone: 0,
    hatColor: null, skinColor: null, skiColor: null, eyeSide: rnd() < 0.5 ? -1 : 1,
  };
}

// ---- the chairs ----

const L = LIFT.y1 - LIFT.y0;
const near = [];
const nearPool = [];
let nearRun = null;
let nearAnim = NaN;
let nearY = NaN;
let nearRidden = -1;

// The chairs within 260 units of the player that carry a rider, leaving out
// the one the player rides up: {key, i, lap, x, y}. Worked out once per
// step and run (the records are reused, so read them before the next step).
export function chairsNear() {
  const run = currentRun;
  const ridden = run.lift ? run.lift.chair : -1;
  if (nearRun === run && nearAnim === run.anim && nearY === run.y && nearRidden === ridden) return near;
  nearRun = run;
  nearAnim = run.anim;
  nearY = run.y;
  nearRidden = ridden;
  near.length = 0;
  for (let i = 0; i < LIFT.chairs; i++) {
    const tot = i * LIFT.ch + LIFT.spd * run.anim;
    let p = tot % (2 * L);
    if (p < 0) p += 2 * L;
    const down = p < L;
    const y = down ? LIFT.y0 + p : LIFT.y1 - (p - L);
    if (Math.abs(y - run.y) > 260 || (!down && i === ridden)) continue;
    const lap = Math.floor(tot / (2 * L));
    if (!riderOn(rider(chairSeed(i, lap)))) continue;
    let c = nearPool[near.length];
    if (!c) nearPool.push((c = { key: '', i: 0, lap: 0, x: 0, y: 0 }));
    c.key = i + '_' + lap;
    c.i = i;
    c.lap = lap;
    c.x = liftX(y) + (down ? 6 : -6);
    c.y = y;
    near.push(c);
  }
  return near;
}

// The rider of a hit chair falls off as a skier: burning, or knocked out by
// a rock (already paid for). A key that names no chair drops nobody.
export function dropRider(key, snow) {
  const run = currentRun;
  const m = /^(\d+)_(-?\d+)$/.exec(String(key));
  if (!m) return null;
  const i = Number(m[1]);
  if (i >= LIFT.chairs) return null;
  const look = rider(chairSeed(i, Number(m[2])));
  let p = (i * LIFT.ch + LIFT.spd * run.anim) % (2 * L);
  if (p < 0) p += 2 * L;
  const down = p < L;
  const y = down ? LIFT.y0 + p : LIFT.y1 - (p - L);
  const s = npcNew();
  s.x = liftX(y) + (down ? 6 : -6);
  s.y = y + 4;
  s.jacketTones = look.jacketTones;
  s.hatColor = look.hatColor;
  s.skinColor = look.skinColor;
  s.skiColor = look.skiColor;
  s.eyeSide = look.presenceRoll < 0.5 ? 1 : -1;
  s.mixRobot = look.robotRoll < 0.3;
  s.baseSpeed = 45;
  if (snow) {
    s.crash = 4;
    s.rockPaid = true;
  } else {
    s.burn = 1.3;
  }
  s.airHeight = 16;
  s.vertSpeed = 0;
  run.npcs.push(s);
  return s;
}

// ---- the step ----

function outOfView(run, s) {
  return s.y < run.y - viewH * VTOP() - MARGIN || s.y > run.y + viewH * VBOT() + MARGIN
    || Math.abs(s.x - run.x) > viewW / 2 + MARGIN;
}

function farAway(run, s) {
  return s.y < run.y - 2 * viewH || s.y > run.y + 3 * viewH || Math.abs(s.x - run.x) > 3 * viewW;
}

function move(s, speed, dt) {
  s.x += Math.sin(s.angle) * speed * dt;
  s.y += Math.cos(s.angle) * speed * dt;
}

function burnToDeath(run, s) {
  s.dead = true;
  s.deadTime = 0;
  const stats = kit.stats;
  stats.cooked = (stats.cooked || 0) + 1;
  run.cookedRun += 1;
  saveProfile();
  if (stats.cooked >= 4) unlock('chef');
  renderAch();
}

// One pass over the cells round the skier (the 3 columns, one row above to
// two below): a tree or rock hit puts it down for good, those just ahead
// steer it aside, and a ramp in the 3 x 3 cells launches it unless it is in
// the air. Returns the steering (+ left of it, - right), or null when it went
// down.
function lookAround(s) {
  const cx = Math.floor(s.x / cellW);
  const cy = Math.floor(s.y / cellH);
  const grounded = !(s.airHeight > 0);
  let avoid = 0;
  let down = false;
  let ramp = null;
  for (let gy = cy - 1; gy <= cy + 2; gy++) {
    for (let gx = cx - 1; gx <= cx + 1; gx++) {
      const o = obs(gx, gy);
      if (!o) continue;
      const t = o.obstacleType;
      const dx = o.x - s.x;
      const dy = o.y - s.y;
      if (t === RAMP) {
        if (grounded && !ramp && gy <= cy + 1 && o.obstacleKey !== s.lastRampKey
          && Math.abs(dx) < 10 && dy > -1 && dy <= 4) ramp = o;
        continue;
      }
      if (down || (t !== TREE && t !== DEAD && t !== ROCK)) continue;
      const hit = t === ROCK ? dy > -4.5 && dy < 4.5 && Math.abs(dx) < 9 : dy > -3 && dy < 3 && Math.abs(dx) < 7.5;
      if (hit) down = true;
      else if (dy > 0 && dy < 30 && Math.abs(dx) < obstacleHalfWidth(o) + 5) avoid += dx > 0 ? -1 : 1;
    }
  }
  if (down) s.crash = DOWN_FOR_GOOD;
  if (ramp) {
    s.lastRampKey = ramp.obstacleKey;
    s.vertSpeed = 120;
    s.airHeight = 0.01;
  }
  return down ? null : avoid;
}

function ski(s, dt) {
  s.turnTimer -= dt;
  if (s.turnTimer <= 0) {
    s.turnTimer = 1 + rnd() * 2.2;
    const r = rnd() - 0.5;
    s.target = r * (rnd() < 0.2 ? 2.4 : 1.1);
  }
  const avoid = lookAround(s);
  if (avoid === null) return;
  if (avoid !== 0) {
    s.target = avoid > 0 ? 0.85 : -0.85;
    s.turnTimer = 0.6;
  }
  s.angle += Math.max(-1, Math.min(1, 3 * (s.target - s.angle))) * 1.6 * dt;
  move(s, s.baseSpeed * (1 - 0.35 * Math.abs(s.angle)), dt);
}

function stepSkier(run, s, i, dt) {
  s.x = clampSafeX(s.x);
  if (run.avalanche && s.y < run.avalanche.y - 2) return false;
  if (s.crash > 0 && !s.dead && !(s.burn > 0)) {
    if (s.slideTime === null || s.slideTime === undefined) {
      s.slideTime = 0;
      s.fallSide = s.angle > 0.05 ? 1 : s.angle < -0.05 ? -1 : i % 2 ? 1 : -1;
    }
    s.slideTime += dt;
    if (s.slideTime < 0.6) move(s, s.baseSpeed * 0.55 * (1 - s.slideTime / 0.6), dt);
  } else if (!(s.crash > 0)) {
    s.slideTime = null;
  }
  if (s.dead) {
    s.deadTime += dt;
  } else if (s.burn > 0) {
    s.burn -= dt;
    if (!(s.crash > 0)) {
      s.angle = Math.sin(run.anim * 14 + 2 * i) * 0.9;
      move(s, 1.5 * s.baseSpeed, dt);
    }
    if (s.burn <= 0) {
      s.burn = 0;
      burnToDeath(run, s);
    }
  } else if (s.crash > 0) {
    s.crash -= dt;
    if (s.crash <= 0) {
      s.crash = 0;
      s.angle = 0;
      s.target = 0;
    }
  } else {
    ski(s, dt);
  }
  if (s.airHeight > 0) {
    s.vertSpeed -= GRAVITY * dt;
    s.airHeight = Math.max(0, s.airHeight + s.vertSpeed * dt);
  }
  if (outOfView(run, s)) {
    s.gone += dt;
    if (s.gone >= 4 || farAway(run, s)) return false;
  } else {
    s.gone = 0;
  }
  return true;
}

export function npcStep(dt) {
  const run = currentRun;
  const list = run.npcs;
  if (run.y >= NPC_END_Y) {
    list.length = 0;
    return;
  }
  if (playerCount === 1 && list.length < 2 && rnd() < dt / 14) list.push(npcNew());
  for (let i = list.length - 1; i >= 0; i--) {
    // A skier taken off the list by whatever this step did before is skipped.
    const s = list[i];
    if (!s) continue;
    if (!stepSkier(run, s, i, dt)) list.splice(i, 1);
  }
}
