// The Rocks power: a rock thrown at the pointer's place on the slope knocks
// a skier down, or, thrown during a trick, a rider off the lift; rocks leave
// a puff of snow where they land.
import { currentRun, kit } from '../core/state.js';
import { rnd } from '../core/random.js';
import { viewW, viewH, viewFraction } from '../core/view.js';
import { CHAR } from '../core/items.js';
import { headingAngle } from './skier.js';
import { chairsNear } from './npcs.js';
import { sfx, say2 } from './report.js';
import { fall, removeAt } from './flight.js';

const GRAVITY = 260;
const PUFF_GRAVITY = 240;
const THROW_GAP = 0.22;

const capital = (id) => id.charAt(0).toUpperCase() + id.slice(1);

export function rockMsg() {
  const r = rnd();
  // The gear of the player being stepped: player 2's inside withP.
  if (r < 1 / 3) return 'Evil ' + capital(String(kit.gear[CHAR] || 'murlo'));
  return r < 2 / 3 ? 'Smack' : 'Headshot';
}

// (px, py): the pointer in logical pixels of the view.
export function throwSnow(px, py) {
  const run = currentRun;
  if (run.anim - run.lastThrowAt < THROW_GAP) return;
  run.lastThrowAt = run.anim;
  const superman = !!run.trick && run.trick.name === 'Superman';
  const ox = run.x + (superman ? 14 : 0);
  const oh = Math.max(0, run.airHeight) + 9 + (superman ? 7 : 0);
  const tx = run.x + (px - viewW / 2);
  const ty = run.y + (py - viewH * viewFraction);
  const dx = 1.3 * (tx - ox);
  const dy = 1.3 * (ty - run.y);
  const d = Math.max(12, Math.hypot(dx, dy));
  const T = Math.min(1.1, Math.max(0.35, d / 230));
  run.snowballs.push({
    x: ox, y: run.y + 1, height: oh,
    vx: dx / T + Math.sin(0.9 * headingAngle(run.dir)) * run.speed * 0.1,
    vy: dy / T + 0.2 * run.speed,
    vh: (4 - oh) / T + 130 * T,
    age: 0, thrownInTrick: !!run.trick,
  });
  sfx('throw');
}

function pay(run) {
  run.style += 25;
  say2(rockMsg() + ' +25', 1.5, 'side');
}

function hitRider(run, r) {
  const chairs = chairsNear();
  for (let i = 0; i < chairs.length; i++) {
    const c = chairs[i];
    if (run.chairHits.has(c.key) || Math.abs(c.x - r.x) >= 8 || Math.abs(c.y - r.y) >= 10) continue;
    run.chairHits.set(c.key, { fallTimer: 0.15, fell: false, snow: true, saw: false });
    pay(run);
    return true;
  }
  return false;
}

// A skier neither burning nor down is knocked down; the first rock on any
// skier pays.
function hitSkier(run, r) {
  if (r.height >= 14) return false;
  const list = run.npcs;
  for (let i = 0; i < list.length; i++) {
    const s = list[i];
    if (s.dead || Math.abs(s.x - r.x) >= 6 || Math.abs(s.y - r.y) >= 7) continue;
    if (!(s.burn > 0) && !(s.crash > 0)) {
      s.crash = 4;
      s.angle = 0;
      s.airHeight = 0;
    }
    if (!s.rockPaid) {
      s.rockPaid = true;
      pay(run);
    }
    return true;
  }
  return false;
}

function puffs(run, r) {
  for (let k = 0; k < 7; k++) {
    const a = rnd() * 2 * Math.PI;
    const speed = 20 + rnd() * 40;
    run.snowPuffs.push({
      x: r.x, y: r.y, height: Math.max(1, r.height),
      vx: Math.cos(a) * speed, vy: 0.5 * Math.sin(a) * speed, vh: 20 + rnd() * 30, age: 0,
    });
  }
}

export function snowStep(dt) {
  const run = currentRun;
  const rocks = run.snowballs;
  for (let i = rocks.length - 1; i >= 0; i--) {
    const r = rocks[i];
    r.age += dt;
    fall(r, GRAVITY, dt);
    const spent = r.height <= 0 || r.age > 2;
    const hit = !spent && ((r.thrownInTrick && r.height >= 4 && r.height <= 32 && hitRider(run, r)) || hitSkier(run, r));
    if (spent || hit) {
      puffs(run, r);
      removeAt(rocks, i);
    }
  }
  const list = run.snowPuffs;
  for (let i = list.length - 1; i >= 0; i--) {
    const p = list[i];
    p.age += dt;
    fall(p, PUFF_GRAVITY, dt);
    if (p.height <= 0 || p.age >= 0.5) removeAt(list, i);
  }
}
