// The fire helicopter at work: it hovers near the player, or flies to the
// nearest fire and drops water on it until it goes out.
import { currentRun } from '../core/state.js';
import { rnd } from '../core/random.js';
import { viewW, viewH } from '../core/view.js';
import { signsNear } from '../world/signs.js';
import { putOutSign } from './fire.js';
import { flyTo, replacementStep } from './helicopters.js';

const BURNING_TREE_AGE = 5;
const BURNING_SIGN_AGE = 6;
const WATER_GRAVITY = 260;
const WATER_HEIGHT = 36;
const SOAK_REACH = 14;
const SOAK_GAP = 0.3;
const SOAK_OUT = 0.27;

let fireDistance = 0;

// The nearest fire still burning: a tree younger than 5 s or a sign younger
// than 6 s; its distance is left in fireDistance.
function nearestFire(run, h) {
  let best = null;
  let bestD = Infinity;
  for (const [fires, maxAge] of [[run.burningTrees, BURNING_TREE_AGE], [run.burningSigns, BURNING_SIGN_AGE]]) {
    for (const b of fires.values()) {
      if (b.age >= maxAge) continue;
      const d = Math.hypot(b.x - h.x, b.y - h.y);
      if (d < bestD) {
        bestD = d;
        best = b;
      }
    }
  }
  fireDistance = bestD;
  return best;
}

// Drops landing on a fire with gaps of at most 0.3 s put it out after 0.27 s.
function soaked(b, now) {
  if (b.lastSoakAt === null || b.lastSoakAt === undefined || now - b.lastSoakAt > SOAK_GAP) b.soakStart = now;
  b.lastSoakAt = now;
  return now - b.soakStart >= SOAK_OUT;
}

function soak(run, w, now) {
  for (const [key, b] of run.burningTrees) {
    if (b.age >= BURNING_TREE_AGE || Math.abs(b.x - w.x) >= SOAK_REACH || Math.abs(b.y - w.y) >= SOAK_REACH) continue;
    if (soaked(b, now)) {
      run.burningTrees.delete(key);
      run.treesBurnt = Math.max(0, run.treesBurnt - 1);
    }
  }
  // The signs that burn are those near the skier, the same stretch fire
  // spreads over (480 uphill, 420 downhill).
  if (run.burningSigns.size === 0) return;
  for (const s of signsNear()) {
    const b = run.burningSigns.get(s.key);
    if (!b || b.age >= BURNING_SIGN_AGE) continue;
    if (Math.abs(b.x - w.x) >= SOAK_REACH || Math.abs(b.y - w.y) >= SOAK_REACH) continue;
    if (soaked(b, now)) putOutSign(s.key);
  }
}

function waterStep(run, h, dt) {
  const list = run.water;
  for (let i = list.length - 1; i >= 0; i--) {
    const w = list[i];
    w.vh -= WATER_GRAVITY * dt;
    w.height += w.vh * dt;
    if (w.height > 0) continue;
    list.splice(i, 1);
    soak(run, w, h.heliClock);
  }
}

export function heliStep(dt) {
  const run = currentRun;
  replacementStep(run, dt);
  const h = run.fireHeli;
  if (!h || h.dying) return;
  h.heliClock += dt;
  h.hoverTimer -= dt;
  if (h.hoverTimer <= 0) {
    h.hoverTimer = 1.2 + rnd() * 3.8;
    h.hoverX = (rnd() - 0.5) * Math.min(0.8 * viewW, 300);
    h.hoverY = 15 + rnd() * 100;
  }
  const fire = nearestFire(run, h);
  const gx = fire ? fire.x : run.x + h.hoverX + 10 * Math.sin(1.4 * h.heliClock);
  const gy = fire ? fire.y + 4 : run.y + h.hoverY + 7 * Math.sin(0.9 * h.heliClock);
  const out = Math.abs(h.x - run.x) > viewW / 2 + 24 || Math.abs(h.y - run.y) > viewH / 2 + 44;
  h.offT = out ? h.offT + dt : 0;
  const speed = !fire && h.offT > 3 ? 140 : 87.5;
  h.vx = flyTo(h, gx, gy, speed, dt);
  if (Math.abs(h.vx) > 8) h.facing = h.vx > 0 ? 1 : -1;
  if (!fire && Math.hypot(gx - h.x, gy - h.y) < 6) h.hoverTimer = 0;
  h.dropCooldown -= dt;
  if (fire && fireDistance < 16 && h.dropCooldown <= 0) {
    h.dropCooldown = 0.03;
    run.water.push({ x: h.x + (rnd() - 0.5) * 8, y: h.y + (rnd() - 0.5) * 5, height: WATER_HEIGHT, vh: 0 });
  }
  waterStep(run, h, dt);
}

