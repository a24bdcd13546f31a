// Fire breath and what it sets alight: skiers, lift riders, trees and trail
// signs; fires that spread from tree to tree, the forest-fire alarm, and rain
// putting fires out. The powers' checks, the chainsaw and the rocks live in
// their own modules and are re-exported here for the rooms above.
import { currentRun, latches, currentPlayer, PAUSED } from '../core/state.js';
import { rnd } from '../core/random.js';
import { nearest } from '../core/numbers.js';
import { removeAt } from './flight.js';
import { cellW, cellH, TREE, treelineEnd } from '../world/constants.js';
import { obs } from '../world/obstacles.js';
import { obOk } from '../world/raw.js';
import { signsNear } from '../world/signs.js';
import { headingAngle, crashed } from './skier.js';
import { flameOk, kosherBlock } from './powers.js';
import { chairsNear, dropRider } from './npcs.js';
import { RAIN } from './settings.js';
import { sfx, say, say2, unlock } from './report.js';
import { spawnFireHeli } from './helicopters.js';
import { lmbDown, padSq } from './held.js';

const KINDLING = 1.2; // a tree spreads its fire from this age
const BURNT = 5; // ... until this one, when it is burnt out
const SIGN_BURNT = 6;
const AGE_TOP = 20;

const inPlay = (run) => run.mode === 'play';

// ---- the mouth ----

const mouth = { x: 0, height: 0 };
const TRICK_MOUTH = {
  Backflip: (p, m) => { m.th = -2 * Math.PI * p; },
  'Front Flip': (p, m) => { m.th = 2 * Math.PI * p; },
  Cannonball: (p, m) => { m.th = 4 * Math.PI * p; m.px = 0; m.py = 2; },
  '360 Spin': (p, m) => { m.f = squash(Math.cos(2 * Math.PI * p), 0.15); },
  'Double Backflip': (p, m) => { m.th = -4 * Math.PI * p; },
  'Triple Backflip': (p, m) => { m.th = -6 * Math.PI * p; },
  'Double Front Flip': (p, m) => { m.th = 4 * Math.PI * p; },
  Corkscrew: (p, m) => { m.th = 2 * Math.PI * p; m.f = squash(Math.cos(4 * Math.PI * p), 0.3); },
  '720 Spin': (p, m) => { m.f = squash(Math.cos(4 * Math.PI * p), 0.15); },
  Superman: (p, m) => { m.px = 11; m.py = 0.5; },
};
function squash(c, least) {
  return (c < 0 ? -1 : 1) * Math.max(least, Math.abs(c));
}
const pose = { px: 0, py: 0, th: 0, f: 1 };

// Where the mouth is relative to the feet (height negative upwards), by the
// heading's sine and the trick in the air. The record is reused.
export function mouthOff(sn) {
  const run = currentRun;
  const m = nearest(1.5 * sn);
  const trick = run.trick;
  if (!trick) {
    mouth.x = m + nearest(2 * sn) - 1;
    mouth.height = -7 - 3 * Math.abs(sn) - (run.dir === 0 ? 2 : 0);
    return mouth;
  }
  pose.px = m;
  pose.py = -2;
  pose.th = 0;
  pose.f = 1;
  const turn = TRICK_MOUTH[trick.name];
  if (turn) turn(trick.trickProgress || 0, pose);
  const lx = pose.px * pose.f;
  const c = Math.cos(pose.th);
  const s = Math.sin(pose.th);
  mouth.x = lx * c - pose.py * s - 1;
  mouth.height = -7 + lx * s + pose.py * c - 1;
  return mouth;
}

// ---- fire breath ----

function breathe(run) {
  const a = headingAngle(run.dir);
  const sn = Math.sin(a);
  const cs = Math.cos(a);
  const n = rnd() < 0.5 ? 8 : 9;
  const air = Math.max(0, run.airHeight);
  for (let k = 0; k < n; k++) {
    const speed = (150 + 0.7 * run.speed) * 1.3 * (0.85 + rnd() * 0.3);
    const w = (rnd() - 0.5) * 0.28;
    const cw = Math.cos(w);
    const sw = Math.sin(w);
    const mo = mouthOff(sn);
    run.flames.push({
      x: run.x + mo.x, y: run.y + 3 * cs, height: air - mo.height + 3 * cs,
      vx: (sn * cw + cs * sw) * speed, vy: (cs * cw - sn * sw) * speed, vh: 8 + rnd() * 22,
      phase: rnd() * 6.3, airborne: run.airHeight > 10, newborn: true, age: 0, life: 0.28 + rnd() * 0.16,
    });
  }
}

// Sets alight every skier neither dead nor burning within the box.
function lightSkiers(run, x, y, hx, hy) {
  const list = run.npcs;
  for (let i = 0; i < list.length; i++) {
    const s = list[i];
    if (s.dead || s.burn > 0) continue;
    if (Math.abs(s.x - x) < hx && Math.abs(s.y - y) < hy) s.burn = 1.6;
  }
}

function lightRider(run, p) {
  const chairs = chairsNear();
  for (let i = 0; i < chairs.length; i++) {
    const c = chairs[i];
    if (run.chairHits.has(c.key) || Math.abs(c.x - p.x) >= 8 || Math.abs(c.y - p.y) >= 10) continue;
    run.chairHits.set(c.key, { fallTimer: 0.6, fell: false, snow: false, saw: false });
    run.style += 250;
    say2('Flying inferno! +250', 1.8, 'side');
    sfx('flip');
  }
}

function flameStep(run, dt) {
  const list = run.flames;
  for (let i = list.length - 1; i >= 0; i--) {
    const p = list[i];
    let d = dt;
    if (p.newborn) {
      d = dt * rnd() * 0.5;
      p.newborn = false;
    }
    p.age += d;
    if (p.age >= p.life) {
      removeAt(list, i);
      continue;
    }
    p.x += p.vx * d;
    p.y += p.vy * d;
    p.height += p.vh * d;
    lightSkiers(run, p.x, p.y, 7, 8);
    if (p.airborne) lightRider(run, p);
  }
}

function dropHitRiders(run, dt) {
  for (const [key, hit] of run.chairHits) {
    if (hit.fell) continue;
    hit.fallTimer -= dt;
    if (hit.fallTimer <= 0) {
      hit.fell = true;
      dropRider(key, hit.snow);
    }
  }
}

// ---- trees ----

// Lights a tree: a third lighting dooms it (rain cannot put it out).
export function igniteTree(map, tree) {
  const run = currentRun;
  const key = tree.obstacleKey;
  const count = (run.ignitions.get(key) || 0) + 1;
  run.ignitions.set(key, count);
  map.set(key, {
    age: 0, x: tree.x, y: tree.y, doom: count >= 3, rainTimer: null, soakStart: null, lastSoakAt: null,
  });
  run.treesBurnt += 1;
  run.burntEver = true;
  run.treesBurnedTotal += 1;
  if (run.treesBurnedTotal >= 500) unlock('tolvar');
  if (run.treesBurnt >= 20 && !run.alarmed) {
    run.alarmed = true;
    sfx('alarm');
    say2('Forest fire! 20 trees burned', 3);
  }
  if (run.treesBurnt >= 30 && !run.fireHeli && !run.avalanche) spawnFireHeli();
}

// The trees fire can reach: those of the 7 x 7 cells round the player and
// the standing trees of the player's path, above the sea.
const candidates = [];
function gatherTrees(run) {
  candidates.length = 0;
  const cx = Math.floor(run.x / cellW);
  const cy = Math.floor(run.y / cellH);
  for (let gy = cy - 3; gy <= cy + 3; gy++) {
    for (let gx = cx - 3; gx <= cx + 3; gx++) {
      const o = obs(gx, gy);
      if (o && o.obstacleType === TREE && o.y < treelineEnd) candidates.push(o);
    }
  }
  const path = run.pathObstacles;
  for (let i = 0; i < path.length; i++) {
    const o = path[i];
    if (o.obstacleType === TREE && o.y < treelineEnd && obOk(o) && !run.cutTrees.has(o.obstacleKey)) candidates.push(o);
  }
  return candidates;
}

function treeFireStep(run, dt) {
  const burning = run.burningTrees;
  let spreading = false;
  for (const b of burning.values()) {
    if (b.age < AGE_TOP) b.age += dt;
    if (b.age < BURNT) spreading = true;
  }
  const flames = run.flames;
  if (!spreading && flames.length === 0) return;
  const trees = gatherTrees(run);
  for (let i = 0; i < flames.length; i++) {
    const p = flames[i];
    for (let k = 0; k < trees.length; k++) {
      const o = trees[k];
      if (Math.abs(o.x - p.x) < 8 && Math.abs(o.y - p.y) < 8 && !burning.has(o.obstacleKey)) igniteTree(burning, o);
    }
  }
  for (const b of burning.values()) {
    if (b.age < KINDLING || b.age >= BURNT) continue;
    for (let k = 0; k < trees.length; k++) {
      const o = trees[k];
      if (Math.abs(o.x - b.x) < 30 && Math.abs(o.y - b.y) < 30 && !burning.has(o.obstacleKey) && rnd() < 0.5 * dt) {
        igniteTree(burning, o);
      }
    }
    lightSkiers(run, b.x, b.y, 12, 8);
  }
}

export function fireStep(dt) {
  const run = currentRun;
  dropHitRiders(run, dt);
  if (latches.firing && inPlay(run) && !run.lift && run.crashTimer <= 0 && flameOk()) breathe(run);
  flameStep(run, dt);
  treeFireStep(run, dt);
}

// ---- signs ----

export function putOutSign(key) {
  const map = currentRun.burningSigns;
  const b = map.get(key);
  if (b && b.age < SIGN_BURNT) map.delete(key);
}

function lightSign(run, s) {
  run.burningSigns.set(s.key, { age: 0, x: s.x, y: s.y, rainTimer: null, soakStart: null, lastSoakAt: null });
}

function flameNear(run, x, y) {
  const flames = run.flames;
  for (let i = 0; i < flames.length; i++) {
    if (Math.abs(flames[i].x - x) < 9 && Math.abs(flames[i].y - y) < 8) return true;
  }
  return false;
}

function anySpreading(run) {
  for (const b of run.burningTrees.values()) if (b.age >= KINDLING && b.age < BURNT) return true;
  return false;
}

function treeCatches(run, s, dt) {
  for (const b of run.burningTrees.values()) {
    if (b.age >= KINDLING && b.age < BURNT && Math.abs(b.x - s.x) < 26 && Math.abs(b.y - s.y) < 26 && rnd() < 0.4 * dt) {
      return true;
    }
  }
  return false;
}

export function signStep(dt) {
  const run = currentRun;
  if (run.mode !== 'play' && run.mode !== 'crashing') return;
  const map = run.burningSigns;
  if (run.flames.length > 0 || anySpreading(run)) {
    for (const s of signsNear()) {
      if (map.has(s.key)) continue;
      if (flameNear(run, s.x, s.y) || treeCatches(run, s, dt)) lightSign(run, s);
    }
  }
  for (const [key, b] of map) {
    if (b.age >= SIGN_BURNT) {
      if (b.age < AGE_TOP) b.age += dt;
      continue;
    }
    b.age += dt;
    if (RAIN && b.age < 4) {
      if (b.rainTimer === null) b.rainTimer = 1.5 + rnd() * 3;
      b.rainTimer -= dt;
      if (b.rainTimer <= 0) putOutSign(key);
    }
  }
}

// ---- rain ----

export function rainStep(dt) {
  const run = currentRun;
  if (!RAIN || run.mode !== 'play') return;
  for (const [key, b] of run.burningTrees) {
    if (b.age >= BURNT || b.doom) continue;
    if (b.rainTimer === null) b.rainTimer = 1.5 + rnd() * 3;
    b.rainTimer -= dt;
    if (b.rainTimer <= 0) {
      run.burningTrees.delete(key);
      run.treesBurnt = Math.max(0, run.treesBurnt - 1);
    }
  }
}

// ---- the kippah ----

const breathHeld = () => lmbDown || padSq;

// A press of the breath control while the kippah holds fire breath back.
export function kosherTry() {
  const run = currentRun;
  if (!inPlay(run) || PAUSED || run.lift || crashed(run) || !kosherBlock()) return;
  say('Be kind.', 3, 'kind');
}

// The hero's eyes go white while the blocked breath control is held.
export function eyeNo() {
  return breathHeld() && currentPlayer === 0 && inPlay(currentRun) && kosherBlock();
}
