// Birds crossing the view now and then, alone or in twos and threes,
// wandering once they have been seen. Fire breath from the air roasts them:
// a burning bird slows, drops to the snow and lies there for 6 s.
import { currentRun } from '../core/state.js';
import { rnd } from '../core/random.js';
import { viewW, viewH, VTOP, VBOT } from '../core/view.js';
import { sfx, say2, unlock } from './report.js';

const FLY_HEIGHT = 34;
const LIFETIME = 60;
const GONE_AFTER = 3;
const DEAD_FOR = 6;
const TWO_PI = 2 * Math.PI;

const nextFlock = () => 7 + rnd() * 18;

function newBird(run) {
  let heading = rnd() * TWO_PI;
  const flySpeed = 36 + rnd() * 136;
  const pathLength = Math.max(viewW, viewH) * 0.75 + 20;
  const aimX = run.x + (rnd() - 0.5) * 0.5 * viewW;
  const aimY = run.y + viewH * (0.05 + rnd() * 0.2);
  let x = aimX - Math.cos(heading) * pathLength;
  let y = aimY - Math.sin(heading) * pathLength;
  // Mostly sideways: it comes in just past the side it flies from.
  if (Math.abs(Math.cos(heading)) > Math.abs(Math.sin(heading))) {
    x = run.x + (Math.cos(heading) > 0 ? -1 : 1) * (viewW / 2 + 16);
    y = run.y + viewH * (0.3 + rnd() * 0.4);
    heading = Math.atan2(aimY - y, aimX - x);
  }
  return {
    x, groundY: y, facing: Math.cos(heading) >= 0 ? 1 : -1,
    vx: Math.cos(heading) * flySpeed, vy: Math.sin(heading) * flySpeed, heading,
    birdTurnTimer: 0.5 + rnd() * 1.5, turnRate: 0, run: 0, pathLength, age: 0, flySpeed,
    flapPhase: rnd() * 6, seen: false, off: 0, burn: null, dead: false, dropHeight: 0,
  };
}

// An airborne flame near the bird's ground point.
function flameHits(run, b) {
  const flames = run.flames;
  for (let i = 0; i < flames.length; i++) {
    const p = flames[i];
    if (p.airborne && Math.abs(p.x - b.x) < 9 && Math.abs(p.y - b.groundY) < 12) return true;
  }
  return false;
}

function inView(run, b) {
  return Math.abs(b.x - run.x) <= viewW / 2 + 14
    && b.groundY >= run.y - viewH * (VTOP() + 0.05) && b.groundY <= run.y + viewH * (VBOT() + 0.05);
}

// Returns true when the bird is done with.
function burningBird(b, dt) {
  b.burn += dt;
  if (b.dead) return b.burn >= DEAD_FOR;
  const slow = Math.max(0.15, 1 - 1.1 * b.burn);
  b.x += b.vx * slow * dt;
  b.groundY += b.vy * slow * dt;
  b.dropHeight = Math.min(FLY_HEIGHT, b.dropHeight + (10 + 70 * b.burn) * dt);
  if (b.dropHeight >= FLY_HEIGHT) {
    b.dead = true;
    b.burn = 0;
    sfx('land');
  }
  return false;
}

// One bird's step; returns true when it is to be removed.
export function birdOne(run, b, dt) {
  b.age += dt;
  if (b.burn !== null) return burningBird(b, dt);
  if (b.seen) {
    b.birdTurnTimer -= dt;
    if (b.birdTurnTimer <= 0) {
      b.birdTurnTimer = 1 + rnd() * 2;
      b.turnRate = rnd() < 0.4 ? 0 : (rnd() - 0.5) * 2.6;
    }
  }
  b.heading += b.turnRate * dt;
  b.vx = Math.cos(b.heading) * b.flySpeed;
  b.vy = Math.sin(b.heading) * b.flySpeed;
  if (Math.abs(b.vx) > 6) b.facing = b.vx > 0 ? 1 : -1;
  b.x += b.vx * dt;
  b.groundY += b.vy * dt;
  b.run += b.flySpeed * dt;
  if (b.age > LIFETIME) return true;
  if (flameHits(run, b)) {
    b.burn = 0;
    run.birdsBurnt += 1;
    if (run.birdsBurnt >= 8) unlock('birds5');
    run.style += 500;
    say2('Roast bird! +500', 1.8, 'side');
    return false;
  }
  if (inView(run, b)) {
    b.seen = true;
    b.off = 0;
  } else if (b.seen) {
    b.off += dt;
    if (b.off > GONE_AFTER) return true;
  }
  return b.run > 5 * b.pathLength;
}

export function birdStep(dt) {
  const run = currentRun;
  if (run.mode !== 'play' && run.mode !== 'crashing') return;
  // A fresh run has no countdown yet: the first flock comes 7 to 25 s in.
  if (!(run.birdTimer > 0)) run.birdTimer = nextFlock();
  run.birdTimer -= dt;
  if (run.birdTimer <= 0) {
    run.birdTimer = nextFlock();
    const r = rnd();
    const n = r < 0.1 ? 3 : r < 0.3 ? 2 : 1;
    for (let k = 0; k < n; k++) run.birds.push(newBird(run));
  }
  const list = run.birds;
  for (let i = list.length - 1; i >= 0; i--) {
    if (birdOne(run, list[i], dt)) list.splice(i, 1);
  }
}
