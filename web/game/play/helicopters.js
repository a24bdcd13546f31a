// The two helicopters of a run: the fire helicopter's dispatch (its flight
// and water are play/firefight.js), and the rescue helicopter (a drone when
// the fallen skier is a robot) that fetches a body the player has stood by.
// Either can be brought down; it falls smoking and leaves a wreck.
import { currentRun } from '../core/state.js';
import { rnd } from '../core/random.js';
import { viewW, viewH } from '../core/view.js';
import { robotOf } from './npcs.js';
import { sfx, say2, unlock } from './report.js';
import { spawnBoom, addPuff } from './explosions.js';

// How high a helicopter flies over its ground point.
export const HELI_HEIGHT = 38;
const REPLACE_AFTER = 20;
const FALL_GRAVITY = 170;
const FALL_DRIFT = 26;
const PUFF_EVERY = 0.05;
const RESCUE_WAIT = 10;
const DOWN_FOR_GOOD = 1e8;

const sideOf = () => (rnd() < 0.5 ? -1 : 1);

function newHeli(run, side) {
  return {
    x: run.x + side * viewW * 0.9, y: run.y - 0.2 * viewH, facing: -side,
    dying: false, fallHeight: HELI_HEIGHT, fallSpeed: 0, smokeTimer: 0,
    lastX: null, lastY: null, gvx: 0, gvy: 0,
  };
}

// ---- the fire helicopter ----

export function spawnFireHeli() {
  const run = currentRun;
  const side = sideOf();
  const h = newHeli(run, side);
  Object.assign(h, { vx: -side, heliClock: 0, hoverTimer: 0, hoverX: 0, hoverY: 0, offT: 0, dropCooldown: 0 });
  run.fireHeli = h;
  run.water.length = 0;
  sfx('heli');
  say2('Fire rescue has been dispatched', 3);
}

// A destroyed fire helicopter is replaced 20 s later, if the forest is still
// burning (or burnt) badly enough then.
export function replacementStep(run, dt) {
  if (run.fireHeliCooldown <= 0) return;
  run.fireHeliCooldown -= dt;
  if (run.fireHeliCooldown > 0) return;
  run.fireHeliCooldown = 0;
  if (!run.fireHeli && run.treesBurnt >= 30 && run.mode === 'play') spawnFireHeli();
}

// Moves a helicopter straight towards (gx, gy) at speed, never past it.
// Returns its x speed.
export function flyTo(h, gx, gy, speed, dt) {
  const dx = gx - h.x;
  const dy = gy - h.y;
  const d = Math.hypot(dx, dy);
  if (!(d > 0) || !(dt > 0)) return 0;
  const v = Math.min(speed, d / dt);
  h.x += (dx / d) * v * dt;
  h.y += (dy / d) * v * dt;
  return (dx / d) * v;
}

// ---- the rescue ----

// The first skier lying for good or dead near the player, not being lifted.
function bodyNear(run) {
  const list = run.npcs;
  for (let i = 0; i < list.length; i++) {
    const s = list[i];
    if (!(s.crash > DOWN_FOR_GOOD || s.dead) || s.rise > 0) continue;
    if (Math.abs(s.x - run.x) < 30 && Math.abs(s.y - run.y) < 26) return s;
  }
  return null;
}

export function rescueWatch(dt) {
  const run = currentRun;
  if (run.mode !== 'play' || run.lift || run.rescueHeli) {
    run.rescueWait = 0;
    return;
  }
  if (!(run.speed < 5) || run.crashTimer > 0) return;
  const body = bodyNear(run);
  if (!body) {
    run.rescueWait = 0;
    return;
  }
  run.rescueWait += dt;
  if (run.rescueWait < RESCUE_WAIT) return;
  const side = sideOf();
  const h = newHeli(run, side);
  const drone = !!robotOf(body);
  Object.assign(h, { homeSide: side, pick: body, rescuePhase: 'go', liftTime: 0, isDrone: drone });
  run.rescueHeli = h;
  run.rescueWait = 0;
  sfx('heli');
  say2(drone ? 'A drone is coming for the fallen robot' : 'Helicopter dispatched for the fallen skier', 3);
}

export function rescueStep(dt) {
  const run = currentRun;
  const h = run.rescueHeli;
  if (!h || h.dying) return;
  const body = h.pick;
  // The body has gone (out of sight too long, buried, the run replaced):
  // nothing left to fetch.
  if (!body || !run.npcs.includes(body)) {
    run.rescueHeli = null;
    return;
  }
  if (h.rescuePhase === 'go') {
    const gx = body.x;
    const gy = body.y + 4;
    const d = Math.hypot(gx - h.x, gy - h.y);
    if (Math.abs(gx - h.x) > 8) h.facing = gx > h.x ? 1 : -1;
    flyTo(h, gx, gy, Math.min(125, 2.2 * d), dt);
    if (Math.hypot(gx - h.x, gy - h.y) <= 4) {
      h.rescuePhase = 'lift';
      h.liftTime = 0;
    }
  } else if (h.rescuePhase === 'lift') {
    h.liftTime += dt;
    body.rise = Math.max(0, Math.min(34, ((h.liftTime - 0.5) / 1.2) * 34));
    if (h.liftTime >= 1.7) h.rescuePhase = 'leave';
  } else {
    h.facing = h.homeSide;
    const mx = 140 * dt * h.homeSide;
    const my = -8 * dt;
    h.x += mx;
    h.y += my;
    body.x += mx;
    body.y += my;
    if ((h.x - run.x) * h.homeSide > 0.7 * viewW) {
      const i = run.npcs.indexOf(body);
      if (i >= 0) run.npcs.splice(i, 1);
      run.rescueHeli = null;
    }
  }
}

// ---- aiming, shooting down and falling ----

// The smoothed ground velocity frags aim with; every step in every mode.
function trackVelocity(h, dt) {
  if (!h) return;
  if (dt > 0 && h.lastX !== null) {
    h.gvx = 0.6 * h.gvx + (0.4 * (h.x - h.lastX)) / dt;
    h.gvy = 0.6 * h.gvy + (0.4 * (h.y - h.lastY)) / dt;
  }
  h.lastX = h.x;
  h.lastY = h.y;
}

export function heliVelocityStep(dt) {
  const run = currentRun;
  trackVelocity(run.fireHeli, dt);
  trackVelocity(run.rescueHeli, dt);
}

// The helicopter starts to fall from where it flies.
export function startFall(h) {
  h.dying = true;
  if (!(h.fallHeight > 0)) h.fallHeight = HELI_HEIGHT;
  h.fallSpeed = 0;
  h.smokeTimer = 0;
}

function shotDown(run, h) {
  if (h.isDrone) {
    run.droneKills += 1;
    if (run.droneKills >= 5) unlock('droneswatter');
  } else {
    unlock('heliboom');
    run.heliKills += 1;
    if (run.heliKills >= 5) unlock('chopperpopper');
  }
  h.fallHeight = HELI_HEIGHT;
  startFall(h);
  say2(h === run.fireHeli ? 'Fire helicopter destroyed!' : h.isDrone ? 'Drone destroyed!' : 'Rescue helicopter destroyed!', 3);
}

// A frag burst at (x, y) brings down every flying helicopter within 30.
export function fragHitsHelicopters(x, y) {
  const run = currentRun;
  const fire = run.fireHeli;
  const rescue = run.rescueHeli;
  if (fire && !fire.dying && Math.hypot(fire.x - x, fire.y - y) < 30) shotDown(run, fire);
  if (rescue && !rescue.dying && Math.hypot(rescue.x - x, rescue.y - y) < 30) shotDown(run, rescue);
}

function crashDown(run, h) {
  const med = h !== run.fireHeli;
  const wreck = { x: h.x, y: h.y, age: 0, med, facing: h.facing, deb: [] };
  run.wrecks.push(wreck);
  spawnBoom(h.x, h.y, 2, 2, wreck);
  sfx('boom');
  if (!med) {
    run.fireHeli = null;
    run.water.length = 0;
    run.fireHeliCooldown = REPLACE_AFTER;
    return;
  }
  run.rescueHeli = null;
  const body = h.pick;
  if (!body) return;
  body.rise = 0;
  if (h.rescuePhase === 'leave') {
    body.x = wreck.x;
    body.y = wreck.y + 4;
  }
}

function fall(run, h, dt) {
  if (!h || !h.dying) return;
  h.fallSpeed += FALL_GRAVITY * dt;
  h.fallHeight -= h.fallSpeed * dt;
  h.x += FALL_DRIFT * dt * h.facing;
  h.smokeTimer += dt;
  while (h.smokeTimer >= PUFF_EVERY) {
    h.smokeTimer -= PUFF_EVERY;
    addPuff(h.x, h.y, h.fallHeight + 2);
  }
  if (h.fallHeight <= 0) crashDown(run, h);
}

// Falling helicopters, every step in every mode.
export function fallStep(dt) {
  const run = currentRun;
  fall(run, run.fireHeli, dt);
  fall(run, run.rescueHeli, dt);
}
