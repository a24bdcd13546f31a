// Shared run state: the record of one player's run, the two players' records
// and the page-wide flags of the run core. Other modules read these live
// bindings and change fields of `currentRun`; only the setters below replace
// the bindings themselves.

import { units, unitsVersion } from './units.js';

// The player's own fields of a run record, grouped by the module that gives
// them behaviour; the things on the slope add theirs (core/units.js). Every
// field of a run exists from the start so the record keeps one shape for its
// whole life.
function playerFields() {
  return {
    // Run bookkeeping (play/run.js, play/step.js)
    mode: 'idle', runTime: 0, anim: 0, diff: 'normal', world: null,
    noBest: 0, turbo: 0, style: 0, topSpeed: 0,
    airTime: 0, fastHold: 0, msgTimer: 0, msg2Timer: 0, wallMsgTimer: 0,
    runAchievements: [], cause: null, endBy: null,
    // Skier movement and input (play/physics.js, play/input.js)
    x: 0, y: 0, maxY: 0, dir: 0, speed: 0, fast: false, smoothAngle: 0,
    pointerTarget: null, straightTime: 0, nextPathObj: 0, pathObstacles: [],
    trail: [], trailGap: 0, trailLastX: 0, trailLastY: 0, lift: null,
    liftGrace: 0, liftRides: 0, climbed: 0, hops: 0, bumps: 0, lastBumpKey: '',
    tableTime: 0, eating: false, eatTime: 0, snackSaid: false, stillSaid: false,
    cameraFlashAt: 0, rabbitCameo: null, crashTimer: 0, airHeight: 0, vertSpeed: 0,
    // Tricks, crash and avalanche (play/tricks.js, play/crash.js, play/avalanche.js)
    trick: null, tricks: 0, lastTrick: null, sameTrickCount: 0, comboCount: 0,
    comboRaw: 0, comboPaid: 0, comboNames: [], comboLastAt: 0, bestCombo: 0,
    tumble: null, avalanche: null, rumbleWarned: false, avalancheNear: 0,
    nearMiss: 0, nearMissTrack: null,
    // What the picture reads of the player (play/camera.js):
    // the view's camera and the way the loose end of a scarf streams
    camera: { x: 0, y: 0, shakeX: 0, shakeY: 0 }, scarfSway: 1, scarfSwayAt: 0,
  };
}

// The fields of a record: the player's, then each unit's, in the list's order.
function recordParts() {
  const parts = [playerFields()];
  for (const unit of units) if (unit.fields) parts.push(unit.fields());
  return parts;
}

// The shape of a record: one object literal of every field with its first
// value (an object as null), compiled once per list of units. Both engines
// keep a literal's hundred-odd fields in one fast shape that every record
// shares; a record built up field by field or parsed from text is kept by
// WebKit's engine as a slow dictionary past 64 fields, a new one for every
// run, and the step and the picture then read the records at half speed.
let makeShape = null;
let shapeOf = -1;

function compileShape(parts) {
  const names = new Set();
  const entries = [];
  for (const part of parts) {
    for (const name of Object.keys(part)) {
      if (names.has(name)) throw new Error(`Two parts of the run record name the field ${name}`);
      names.add(name);
      const value = part[name];
      const first = value !== null && typeof value === 'object' ? null : value;
      entries.push(`${JSON.stringify(name)}: ${JSON.stringify(first) ?? 'null'}`);
    }
  }
  return new Function(`return { ${entries.join(', ')} };`);
}

// An idle run record: the shape, given each part's values.
export function fresh() {
  const parts = recordParts();
  if (shapeOf !== unitsVersion) {
    makeShape = compileShape(parts);
    shapeOf = unitsVersion;
  }
  const run = makeShape();
  for (const part of parts) {
    for (const name in part) run[name] = part[name];
  }
  return run;
}

export function isBusyMode(mode) {
  return mode === 'play' || mode === 'crashing';
}

export let currentRun = fresh();
export const playerRuns = [currentRun, fresh()];
export let currentPlayer = 0;
export let playerCount = 1;
export let PAUSED = false;
export let QUIT = false;

export function setCurrentRun(run) {
  currentRun = run;
  playerRuns[currentPlayer] = run;
}
export function setPlayerRun(i, run) {
  playerRuns[i] = run;
  if (i === currentPlayer) currentRun = run;
}
export function setPlayerCount(n) { playerCount = n === 2 ? 2 : 1; }
export function setPaused(on) { PAUSED = !!on; }
export function setQuit(on) { QUIT = !!on; }

// The input latches of the player being stepped (`InputLatches`): firing
// (fire breath or chainsaw held), upHeld (hop/climb held), upT (how long it
// has been held), padDir (the gamepad heading) and asks (what the player has
// asked since the last step, which the step carries out first: see
// play/input.js). Input code reads and writes these fields; `withP` swaps
// them per player.
export const latches = { firing: false, upHeld: false, upT: 0, padDir: 0, asks: [] };
function blankLatches() { return { firing: false, upHeld: false, upT: 0, padDir: 0, asks: [] }; }
export const savedLatches = [blankLatches(), blankLatches()];

export function clearLatches(i) {
  Object.assign(i === currentPlayer ? latches : savedLatches[i], blankLatches());
}

// What a player wears and counts: the profile's stats, gear and flag for
// player 1, the in-memory ones for player 2. `kit` holds the equipped set.
// `GearSet`: [body accessory, ski, hat, power, character, head accessory];
// player 2 is the husky by default.
const P2_DEFAULT_GEAR = Object.freeze(['none', 'blue', 'none', 'none', 'husky', 'none']);
export const kit = { stats: { tricks: 0, cannon: 0, super: 0 }, gear: ['none', 'blue', 'none', 'none', 'murlo', 'none'], flag: 'none' };
export const player1Saved = { stats: kit.stats, gear: kit.gear, flag: kit.flag };
export const p2 = {
  gear: [...P2_DEFAULT_GEAR],
  flag: 'none',
  stats: { tricks: 0, cannon: 0, super: 0 },
  popups: null, // player 2's copies of the pop-up elements, made at boot
};

// Equipping a character the profile has not unlocked falls back inside the
// gear module; it registers itself here so this module stays free of it.
let equipGear = (gear) => { kit.gear = gear; };
export function setGearEquipper(fn) { equipGear = fn; }

function leave(i) {
  Object.assign(savedLatches[i], latches);
  if (i === 0) {
    player1Saved.stats = kit.stats;
    player1Saved.gear = kit.gear;
    player1Saved.flag = kit.flag;
  } else {
    p2.gear = kit.gear;
    p2.flag = kit.flag;
  }
}

function enter(i) {
  currentPlayer = i;
  currentRun = playerRuns[i];
  Object.assign(latches, savedLatches[i]);
  const saved = i === 0 ? player1Saved : p2;
  kit.stats = saved.stats;
  kit.flag = saved.flag;
  equipGear(saved.gear);
}

// Runs fn with player i's run, latches and kit swapped in and returns its
// result; the previous player comes back even when fn throws.
export function withP(i, fn) {
  if ((playerCount === 1 && i === 0) || i === currentPlayer) return fn();
  const previous = currentPlayer;
  playerRuns[previous] = currentRun;
  leave(previous);
  enter(i);
  try {
    return fn();
  } finally {
    playerRuns[i] = currentRun;
    leave(i);
    enter(previous);
  }
}

// Player 1's run is in play, or with two players player 2's is.
export function runLive() {
  return playerRuns[0].mode === 'play' || (playerCount === 2 && playerRuns[1].mode === 'play');
}
