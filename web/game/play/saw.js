// The chainsaw: five charges a run, each cutting one tree or killing one
// skier (or, from the air during a trick, one lift rider); the wood chips,
// gibs and blood it leaves.
import { currentRun, latches, kit } from '../core/state.js';
import { rnd } from '../core/random.js';
import { nearest } from '../core/numbers.js';
import { cellW, cellH, TREE, DEAD, treelineEnd } from '../world/constants.js';
import { obs } from '../world/obstacles.js';
import { obOk } from '../world/raw.js';
import { rider, chairSeed } from '../world/lift.js';
import { sawOk, sawLeft, sawUse } from './powers.js';
import { chairsNear, robotOf, robotsUnlocked, skinOf } from './npcs.js';
import { ROBOS } from './settings.js';
import { sfx, voice, say, say2, unlock, saveProfile, robotBtn } from './report.js';
import { fall, removeAt } from './flight.js';

const BLOOD_MAX = 160;
const GRAVITY = 300;
const CHIP_LIFE = 2.5;

const DEAD_WOOD = ['#6b4423', '#8a5b2f', '#4a2c14', '#d9b98a'];
const GREEN_WOOD = ['#1f8a47', '#145a31', '#35b35c', '#6b4423', '#d9b98a', '#ffffff'];

// " · 3 charges left", " · 1 charge left", " · out of charges".
function chargeText(left) {
  if (left <= 0) return ' \u00b7 out of charges';
  return ' \u00b7 ' + left + (left === 1 ? ' charge left' : ' charges left');
}

// ---- particles ----

function addBlood(run, x, y, colour) {
  if (run.blood.length < BLOOD_MAX) run.blood.push({ x: nearest(x), y: nearest(y), colour });
}

function sawGibs(run, s, robot) {
  const jacket = s.jacketTones ? s.jacketTones[2] : '#d62828';
  const skin = skinOf(s);
  const colours = robot
    ? ['#e02020', '#b3121a', '#aab4be', '#c6ced6', '#ff8c1a', jacket, skin, '#7a0b10']
    : ['#e02020', '#b3121a', '#7a0b10', '#e02020', '#b3121a', jacket, skin, '#ffb0a0'];
  for (let k = 0; k < 46; k++) {
    const a = rnd() * 2 * Math.PI;
    const speed = (45 + rnd() * 130) * 0.65;
    run.gibs.push({
      x: s.x + (rnd() - 0.5) * 3, y: s.y, height: 3 + rnd() * 8,
      vx: Math.cos(a) * speed, vy: 0.6 * Math.sin(a) * speed, vh: 60 + rnd() * 130,
      colour: colours[k % colours.length], age: 0, size: 1,
    });
  }
}

function sawSplat(run, s, robot) {
  sawGibs(run, s, robot);
  for (let k = 0; k < 14; k++) {
    const x = s.x + (rnd() - 0.5) * 9;
    const y = s.y + (rnd() - 0.5) * 4;
    const colour = robot && k % 4 === 0 ? '#8a95a1' : k % 3 !== 0 ? '#b3121a' : '#7a0b10';
    addBlood(run, x, y, colour);
  }
}

function chips(run, o, dead) {
  const colours = dead ? DEAD_WOOD : GREEN_WOOD;
  for (let k = 0; k < 34; k++) {
    const a = rnd() * 2 * Math.PI;
    const speed = 25 + rnd() * 80;
    run.woodChips.push({
      x: o.x + (rnd() - 0.5) * 5, y: o.y, height: 2 + rnd() * 14,
      vx: Math.cos(a) * speed, vy: 0.5 * Math.sin(a) * speed, vh: 50 + rnd() * 100,
      colour: colours[k % colours.length], age: 0,
    });
  }
}

// Gibs fly until they reach the snow, where they leave blood.
function gibStep(run, dt) {
  const list = run.gibs;
  for (let i = list.length - 1; i >= 0; i--) {
    const g = list[i];
    g.age += dt;
    fall(g, GRAVITY, dt);
    if (g.height > 0) continue;
    addBlood(run, g.x, g.y, g.colour);
    removeAt(list, i);
  }
}

// Chips fly until they reach the snow, lie there, and go 2.5 s after they
// were made.
function chipStep(run, dt) {
  const list = run.woodChips;
  for (let i = list.length - 1; i >= 0; i--) {
    const c = list[i];
    c.age += dt;
    if (c.age >= CHIP_LIFE) {
      removeAt(list, i);
      continue;
    }
    if (c.height <= 0) continue;
    fall(c, GRAVITY, dt);
    if (c.height <= 0) {
      c.height = 0;
      c.vx = c.vy = c.vh = 0;
    }
  }
}

// ---- a kill ----

function sawScore(run) {
  run.style += 100;
  const left = sawUse();
  say2('Rip and Tear! +100' + chargeText(left), 1.4, 'side');
  sfx('land');
  voice('sawKill');
  const stats = kit.stats;
  stats.sawk = (stats.sawk || 0) + 1;
  saveProfile();
  const before = robotsUnlocked();
  if (before || stats.sawk < 10) return;
  unlock('robo');
  if (!robotsUnlocked()) return;
  if (ROBOS === 'mix') say('Some of the skiers are robots now!', 3);
  else if (ROBOS === 'robots') say('The skiers have been replaced by robots!', 3);
  robotBtn();
}

function robKill(run, s) {
  if (!robotOf(s)) return;
  run.robotKills += 1;
  if (run.robotKills === 10) unlock('scrapmaker');
}

// From the air, during a trick: riders within reach die on their chairs.
function sawRiders(run) {
  const chairs = chairsNear();
  for (let i = 0; i < chairs.length && sawLeft() > 0; i++) {
    const c = chairs[i];
    if (run.chairHits.has(c.key) || Math.abs(run.x - c.x) >= 16 || Math.abs(run.y - c.y) >= 14) continue;
    run.chairHits.set(c.key, { fallTimer: 0, fell: true, snow: false, saw: true });
    sawScore(run);
    const look = rider(chairSeed(c.i, c.lap));
    const body = {
      x: c.x, y: c.y + 2, jacketTones: look.jacketTones, skinColor: look.skinColor, colorIndex: 0,
      mixRobot: look.robotRoll < 0.3,
    };
    sawSplat(run, body, robotOf(body));
  }
}

function sawSkiers(run) {
  const list = run.npcs;
  for (let i = 0; i < list.length && sawLeft() > 0; i++) {
    const s = list[i];
    if (s.dead) continue;
    const dy = s.y - run.y;
    if (Math.abs(run.x - s.x) >= 16 || dy <= -6 || dy >= 18) continue;
    s.dead = true;
    s.burn = 0;
    s.deadTime = 8; // no smoke from a sawn body
    sawScore(run);
    sawSplat(run, s, robotOf(s));
    robKill(run, s);
  }
}

function cut(run, o) {
  const dead = o.obstacleType === DEAD;
  run.cutTrees.add(o.obstacleKey);
  run.burningTrees.delete(o.obstacleKey);
  run.stumps.push({ x: o.x, y: o.y, dead });
  chips(run, o, dead);
  run.style += 50;
  const left = sawUse();
  say2('Timber! +50' + chargeText(left), 1.4, 'side');
  sfx('land');
  voice('treeCut');
}

function sawable(run, o) {
  const t = o.obstacleType;
  if ((t !== TREE && t !== DEAD) || o.y >= treelineEnd || !obOk(o) || run.cutTrees.has(o.obstacleKey)) return false;
  const dy = o.y - run.y;
  return Math.abs(o.x - run.x) < 14 && dy > -6 && dy < 16;
}

export function sawTrees() {
  const run = currentRun;
  const cx = Math.floor(run.x / cellW);
  const cy = Math.floor(run.y / cellH);
  for (let gy = cy - 1; gy <= cy + 1; gy++) {
    for (let gx = cx - 1; gx <= cx + 1; gx++) {
      if (sawLeft() <= 0) return;
      const o = obs(gx, gy);
      if (o && sawable(run, o)) cut(run, o);
    }
  }
  const path = run.pathObstacles;
  for (let i = 0; i < path.length && sawLeft() > 0; i++) {
    if (sawable(run, path[i])) cut(run, path[i]);
  }
}

export function sawStep(dt) {
  const run = currentRun;
  gibStep(run, dt);
  chipStep(run, dt);
  if (!latches.firing || !sawOk() || run.mode !== 'play' || run.lift || run.crashTimer > 0) return;
  if (sawLeft() <= 0) {
    latches.firing = false;
    return;
  }
  if (run.airHeight > 2) {
    if (run.trick) sawRiders(run);
    return;
  }
  sawSkiers(run);
  sawTrees();
}
