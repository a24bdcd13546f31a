// What the player collects on the slope: the ghost pepper, the
// invincibility box, the frag box and the chainsaw box, each placed in its
// slot by one rule.
import { currentRun } from '../core/state.js';
import { rnd } from '../core/random.js';
import { viewW, viewH } from '../core/view.js';
import { progression } from '../core/progression.js';
import { clampSafeX, cellW, cellH, unitsPerMetre } from '../world/constants.js';
import { obs } from '../world/obstacles.js';
import { obstacleHalfWidth } from '../world/raw.js';
import { sawOk, SAWMAX } from './powers.js';
import { sfx, voice, say2, unlock } from './report.js';

export const IV_SEC = 10;
const M = unitsPerMetre;
const PEPPER_Y = 35000 * M;
const FRAG_EVERY = 2000 * M; // slot k at 2,000 m + k x 2,000 m
export const SAWBOX = 10000 * M; // slot k at (k + 1) x 10,000 m
const TRIES = 64;
const CLEAR = 26;
const REACH = 9;

export const isInvincible = (run = currentRun) => run.invincible > 0;

// ---- placement ----

function tooClose(p, x, y) {
  return !!p && Math.abs(p.x - x) < CLEAR && Math.abs(p.y - y) < CLEAR;
}

function onObstacle(x, y) {
  const cx = Math.floor(x / cellW);
  const cy = Math.floor(y / cellH);
  for (let gy = cy - 1; gy <= cy + 1; gy++) {
    for (let gx = cx - 1; gx <= cx + 1; gx++) {
      const o = obs(gx, gy);
      if (o && Math.abs(o.x - x) < obstacleHalfWidth(o) + 8 && Math.abs(o.y - y) < 14) return true;
    }
  }
  return false;
}

// A pickup in the row at y: the first of 64 tries round the player (spread
// base + step x try) clear of obstacles and of the pickups named, else
// straight ahead of the player.
function place(y, base, step, a, b, c) {
  const run = currentRun;
  for (let i = 0; i < TRIES; i++) {
    const x = clampSafeX(run.x + (rnd() - 0.5) * (base + step * i));
    if (tooClose(a, x, y) || tooClose(b, x, y) || tooClose(c, x, y) || onObstacle(x, y)) continue;
    return { x, y };
  }
  return { x: run.x, y };
}

const comesInView = (run, y) => run.y >= y - 1.1 * viewH;
const touches = (run, p) => Math.abs(run.x - p.x) < REACH && Math.abs(run.y - p.y) < REACH;
const missed = (run, p) => run.y > p.y + viewH;

// The slot counters of the frag and chainsaw boxes jump past every slot the
// player has left 0.6 views behind while none of the kind lies on the slope;
// slot k lies at (k + 1) x every.
function firstSlotAhead(run, k, every) {
  return Math.max(k, Math.floor((run.y - 0.6 * viewH) / every));
}

// ---- the pepper and the invincibility box (normal play steps) ----

export function pepperStep() {
  const run = currentRun;
  if (progression.isUnlocked('pyro')) {
    run.pepper = null;
    return;
  }
  if (!run.pepper && !run.pepDone && comesInView(run, PEPPER_Y)) {
    run.pepper = place(PEPPER_Y, 60, 6);
    run.pepDone = true;
  }
  const p = run.pepper;
  if (!p) return;
  if (touches(run, p)) {
    run.pepper = null;
    unlock('pyro');
    sfx('flip');
  } else if (missed(run, p)) run.pepper = null;
}

const invGap = () => (5000 + rnd() * 2500) * M;

export function invStep(dt) {
  const run = currentRun;
  if (run.invincible > 0) run.invincible = Math.max(0, run.invincible - dt);
  if (!(run.invBoxY > 0)) run.invBoxY = invGap();
  if (!run.invBox && comesInView(run, run.invBoxY)) {
    run.invBox = place(run.invBoxY, 60, 6, run.pepper, run.fragBox);
    run.invBoxY += invGap();
  }
  const p = run.invBox;
  if (!p) return;
  if (touches(run, p)) {
    run.invBox = null;
    run.invincible = IV_SEC;
    say2('Invincible for ' + IV_SEC + ' seconds!', 2.5);
    voice('invincibility');
  } else if (missed(run, p)) run.invBox = null;
}

// ---- the frag and chainsaw boxes (every play step, also on the lift) ----

export function fragBoxStep() {
  const run = currentRun;
  if (!run.fragBox) {
    run.fragBoxIndex = firstSlotAhead(run, run.fragBoxIndex, FRAG_EVERY);
    const y = (run.fragBoxIndex + 1) * FRAG_EVERY;
    if (comesInView(run, y)) {
      run.fragBox = place(y, 0.9 * viewW, 4, run.pepper);
      run.fragBoxIndex += 1;
    }
  }
  const p = run.fragBox;
  if (!p) return;
  if (touches(run, p)) {
    run.fragBox = null;
    run.frags += 1;
    say2('Frag! G throws it at helicopters, or lift riders mid-trick', 3);
    sfx('pick');
  } else if (missed(run, p)) run.fragBox = null;
}

// Only while the chainsaw is equipped and earned: otherwise no box comes,
// passed slots are skipped and a box lying is left to be missed.
export function sawBoxStep() {
  const run = currentRun;
  if (run.sawBoxIndex < 0) run.sawBoxIndex = Math.max(0, Math.floor(run.y / SAWBOX));
  const ok = sawOk();
  if (!run.sawBox) {
    run.sawBoxIndex = firstSlotAhead(run, run.sawBoxIndex, SAWBOX);
    const y = (run.sawBoxIndex + 1) * SAWBOX;
    if (ok && comesInView(run, y)) {
      run.sawBox = place(y, 0.9 * viewW, 4, run.pepper, run.fragBox, run.invBox);
      run.sawBoxIndex += 1;
    }
  }
  const p = run.sawBox;
  if (!p) return;
  if (ok && !run.lift && touches(run, p)) {
    run.sawBox = null;
    run.sawUsed = 0;
    say2('Chainsaw recharged! ' + SAWMAX + ' charges', 2.5);
    sfx('pick');
  } else if (missed(run, p)) run.sawBox = null;
}
