// Explosions: the flash, the shock rings and the particles of a burst (fire,
// smoke, sparks and, where a helicopter came down, debris that lands on its
// wreck); the smoke puffs falling helicopters leave; the wrecks' age.
import { currentRun } from '../core/state.js';
import { rnd } from '../core/random.js';
import { nearest } from '../core/numbers.js';
import { fall, removeAt } from './flight.js';

// At most this many particles at a time; further ones are dropped.
export const FXMAX = 500;
const FLASH_LIFE = 0.12;
const RING_LIFE = 0.3;
const PUFF_LIFE = 1.1;
const PUFF_RISE = 10;
const DEBRIS_GRAVITY = 260;
const DEBRIS_COLOURS = ['#2a2a2e', '#7a2218', '#d8402f', '#3a3a3e', '#ffd84a'];
const TWO_PI = 2 * Math.PI;

// One particle, unless the list is full. kind: "f" fire, "s" smoke, "p"
// spark, "d" debris (which carries its colour and its wreck).
function addParticle(list, kind, x, y, height, speed, ySquash, vh, life, colour, wreck) {
  if (list.length >= FXMAX) return;
  const a = rnd() * TWO_PI;
  list.push({
    kind, x, y, height,
    vx: Math.cos(a) * speed, vy: ySquash * Math.sin(a) * speed, vh,
    life, age: 0, colour, wreck,
  });
}

// A burst at (x, y) at the given height; size 1 for a frag, 2 for a
// helicopter hitting the snow, which also throws 12 pieces of itself onto
// its wreck.
export function spawnBoom(x, y, height, size, wreck = null) {
  const run = currentRun;
  run.flash = { x, y, height, age: 0 };
  run.rings.push({ x, y, height, age: 0, size });
  const list = run.particles;
  for (let k = 0; k < 14 * size && list.length < FXMAX; k++) {
    const v = (18 + rnd() * 34) * size * 0.8;
    const up = Math.sin(rnd() * 3.14) * 0.7 * v + 8;
    addParticle(list, 'f', x, y, height, v, 0.55, up, 0.35 + rnd() * 0.45, null, null);
  }
  for (let k = 0; k < 7 * size && list.length < FXMAX; k++) {
    const v = 6 + rnd() * 14;
    addParticle(list, 's', x, y, height, v, 0.5, 10 + rnd() * 16, 1.1 + rnd(), null, null);
  }
  for (let k = 0; k < 10 * size && list.length < FXMAX; k++) {
    const v = 40 + rnd() * 60;
    addParticle(list, 'p', x, y, height, v, 0.5, 20 + rnd() * 60, 0.3 + rnd() * 0.4, null, null);
  }
  if (!wreck) return;
  for (let k = 0; k < 12 && list.length < FXMAX; k++) {
    const v = 30 + rnd() * 45;
    // Debris lives until it lands; its life is not used.
    addParticle(list, 'd', x, y, height + 3, v, 0.5, 40 + rnd() * 70, 0, DEBRIS_COLOURS[k % DEBRIS_COLOURS.length], wreck);
  }
}

// A smoke puff of a falling helicopter.
export function addPuff(x, y, height) {
  currentRun.smoke.push({ x, y, height, age: 0 });
}

function stepParticles(run, dt) {
  const list = run.particles;
  const drag = Math.pow(0.06, dt);
  for (let i = list.length - 1; i >= 0; i--) {
    const p = list[i];
    p.age += dt;
    if (p.kind === 'd') {
      fall(p, DEBRIS_GRAVITY, dt);
      if (p.height <= 0) {
        const w = p.wreck;
        if (w) w.deb.push({ dx: nearest(p.x - w.x), dy: nearest(p.y - w.y), colour: p.colour });
        removeAt(list, i);
      }
      continue;
    }
    if (p.age >= p.life) {
      removeAt(list, i);
      continue;
    }
    p.vx *= drag;
    p.vy *= drag;
    if (p.kind === 'f') p.vh = (p.vh + 60 * dt) * drag;
    else if (p.kind === 's') p.vh += 14 * dt;
    else p.vh -= 220 * dt;
    p.x += p.vx * dt;
    p.y += p.vy * dt;
    p.height += p.vh * dt;
    if (p.height < 0) {
      p.height = 0;
      p.vh = 0;
    }
  }
}

// Every step in every mode: particles, the flash, rings, puffs and wrecks.
export function fxStep(dt) {
  const run = currentRun;
  stepParticles(run, dt);
  if (run.flash) {
    run.flash.age += dt;
    if (run.flash.age >= FLASH_LIFE) run.flash = null;
  }
  const rings = run.rings;
  for (let i = rings.length - 1; i >= 0; i--) {
    rings[i].age += dt;
    if (rings[i].age >= RING_LIFE) rings.splice(i, 1);
  }
  const puffs = run.smoke;
  for (let i = puffs.length - 1; i >= 0; i--) {
    const s = puffs[i];
    s.age += dt;
    s.height += PUFF_RISE * dt;
    if (s.age >= PUFF_LIFE) puffs.splice(i, 1);
  }
  const wrecks = run.wrecks;
  for (let i = 0; i < wrecks.length; i++) wrecks[i].age += dt;
}
