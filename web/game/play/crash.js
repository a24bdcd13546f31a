// The crash and the tumble that follows it: the body slides and bounces, the
// skis (and a flung chainsaw) fly, snow bursts, and the run ends once it has
// all come to rest.
import { currentRun, latches, kit, playerCount } from '../core/state.js';
import { rnd } from '../core/random.js';
import { progression } from '../core/progression.js';
import { isSurf } from '../core/gear.js';
import { seaStart } from '../world/constants.js';
import { headingAngle, clampX } from './skier.js';
import { avStep } from './avalanche.js';
import { over } from './run.js';
import { sfx, unlock, saveProfile, renderAch } from './report.js';
import { sawOk } from './powers.js';

const END_BY = ['Tree', 'Dead tree', 'Rock', 'Sign'];
const BODY_GRAVITY = 320;
const BITS_GRAVITY = 200;

// Adds n snow particles at (x, y) to a tumble.
export function burst(tumble, x, y, n, scale) {
  for (let i = 0; i < n; i++) {
    const th = rnd() * Math.PI * 2;
    const sp = (20 + 50 * rnd()) * scale;
    tumble.bits.push({
      x, y, vx: Math.cos(th) * sp, vy: Math.sin(th) * sp * 0.5,
      h: 2, vh: 30 + 60 * rnd(), life: 0.5 + 0.4 * rnd(),
    });
  }
}

function splash(tumble, x, y) {
  for (let i = 0; i < 20; i++) {
    const th = rnd() * Math.PI * 2;
    const sp = 15 + 35 * rnd();
    tumble.bits.push({
      x, y, vx: Math.cos(th) * sp, vy: Math.sin(th) * sp * 0.4,
      h: 3, vh: 70 + 80 * rnd(), life: 0.6 + 0.4 * rnd(),
    });
  }
}

// type: 0 tree (also a lift tower), 1 dead tree, 2 rock, 3 sign, 9 boat.
export function crash(type) {
  const run = currentRun;
  sfx('crash');
  unlock('ouch');
  if (playerCount === 1 && type <= 2) {
    const stats = kit.stats;
    if (type === 2) {
      stats.rocks = (stats.rocks || 0) + 1;
      if (stats.rocks >= 10) unlock('rock');
    } else {
      stats.trees = (stats.trees || 0) + 1;
      if (stats.trees >= 10) unlock('tree');
    }
    saveProfile();
    renderAch();
  }
  const a = headingAngle(run.dir);
  const sp = Math.max(run.speed, 45) * 0.85;
  const tumble = {
    age: 0, vx: Math.sin(a) * sp, vy: Math.cos(a) * sp, rot: 0,
    spin: run.dir < 0 ? -16 : 16,
    airHeight: Math.max(0, run.airHeight),
    vertSpeed: 80 + Math.min(40, 0.3 * run.speed),
    bits: [], skis: [], saw: null, wet: false, splashAt: null,
  };
  const skiCount = isSurf(progression.skiCol()) ? 1 : 2;
  for (let i = 0; i < skiCount; i++) {
    const side = i === 0 ? -1 : 1;
    tumble.skis.push({
      x: run.x, y: run.y,
      vx: 0.6 * tumble.vx + side * (25 + 25 * rnd()),
      vy: 0.4 * tumble.vy + 30 * (rnd() - 0.5),
      h: 3, vh: 90 + 50 * rnd(), rot: 6 * rnd(), spin: 24 * (rnd() - 0.5),
    });
  }
  if (sawOk()) {
    latches.firing = false;
    const d = run.dir < 0 ? -1 : 1;
    const lift = Math.min(40, 0.3 * run.speed);
    tumble.saw = {
      x: run.x, y: run.y,
      vx: d * (55 + lift) + 0.5 * tumble.vx, vy: 0.9 * tumble.vy,
      h: 8, vh: 120 + lift, rot: 0, spin: 20 * d, side: d, restAt: null,
    };
  }
  burst(tumble, run.x, run.y, 16, 1);
  tumble.wet = run.y >= seaStart;
  if (type === 9) unlock('torpedo');
  run.comboCount = 0;
  run.endBy = type === 9 ? 'Boat' : END_BY[type] ?? 'Crash';
  run.tumble = tumble;
  run.crashTimer = 1;
  run.speed = 0;
  run.trick = null;
  run.vertSpeed = 0;
  run.airHeight = 0;
  run.mode = 'crashing';
}

// Height and vertical speed under gravity; true when it touched down this step.
function fall(body, dt) {
  body.vh -= BODY_GRAVITY * dt;
  body.h += body.vh * dt;
  return body.h <= 0;
}

// One step of the tumble after a crash (mode "crashing").
export function crashStep(dt) {
  const run = currentRun;
  const t = run.tumble;
  if (!t) return;
  const fr = Math.exp(-3.2 * dt);
  const dm = Math.exp(-2 * dt);
  t.age += dt;

  t.vx *= fr;
  t.vy *= fr;
  run.x += t.vx * dt;
  run.y += t.vy * dt;
  clampX();
  t.spin *= dm;
  t.rot += t.spin * dt;

  t.vertSpeed -= BODY_GRAVITY * dt;
  t.airHeight += t.vertSpeed * dt;
  if (t.airHeight <= 0) {
    t.airHeight = 0;
    if (t.wet) {
      t.vertSpeed = 0;
      if (t.splashAt === null) {
        t.splashAt = t.age;
        splash(t, run.x, run.y);
        sfx('land');
      }
    } else if (t.vertSpeed < -35) {
      t.vertSpeed = -t.vertSpeed * 0.45;
      burst(t, run.x, run.y, 6, 0.6);
      sfx('land');
    } else {
      t.vertSpeed = 0;
    }
  }

  const saw = t.saw;
  if (saw) {
    saw.x += saw.vx * dt;
    saw.y += saw.vy * dt;
    saw.vx *= dm;
    saw.vy *= dm;
    saw.rot += saw.spin * dt;
    saw.spin *= Math.exp(-0.8 * dt);
    if (fall(saw, dt)) {
      saw.h = 0;
      if (saw.vh < -35) {
        saw.vh = -saw.vh * 0.45;
        saw.spin *= 0.6;
        burst(t, saw.x, saw.y, 5, 0.5);
      } else {
        saw.vh = 0;
        saw.spin *= 0.2;
        if (saw.restAt === null) saw.restAt = t.age;
      }
    }
  }

  for (const ski of t.skis) {
    ski.x += ski.vx * dt;
    ski.y += ski.vy * dt;
    ski.vx *= dm;
    ski.vy *= dm;
    ski.spin *= dm;
    ski.rot += ski.spin * dt;
    if (fall(ski, dt)) {
      ski.h = 0;
      ski.vh = ski.vh < -40 ? -ski.vh * 0.4 : 0;
    }
  }

  const bits = t.bits;
  let kept = 0;
  for (let i = 0; i < bits.length; i++) {
    const b = bits[i];
    b.x += b.vx * dt;
    b.y += b.vy * dt;
    b.vx *= dm;
    b.vh -= BITS_GRAVITY * dt;
    b.h = Math.max(0, b.h + b.vh * dt);
    b.life -= dt;
    if (b.life > 0) bits[kept++] = b;
  }
  bits.length = kept;

  if (run.avalanche) {
    avStep(dt);
    if (run.mode !== 'crashing') return;
  }
  const settled = t.age > (t.wet ? 1.6 : 1.3);
  const sawDone = !saw || (saw.restAt !== null && t.age > saw.restAt + 0.35) || t.age > 3;
  if (settled && sawDone) over('crash');
}
