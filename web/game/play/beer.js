// The Beer Can: a two-second hold finishes a can; cans make the player drunk
// for a while, and drinking raises the blood alcohol that blurs the picture.
// The state is the page's, shared by both players; only player 1's step
// drinks, as the pointer and the held buttons are player 1's.
import { currentRun, currentPlayer, PAUSED } from '../core/state.js';
import { lmbDown, padSq } from './held.js';
import { beerOn } from './powers.js';
import { say, unlock } from './report.js';

const BAC_MAX = 0.3;
const CAN_TIME = 2;
const RAISE_TIME = 0.35;
const RISE = 0.025 / 1.5; // per second of drinking
const FALL = 0.025 / 3; // per second once idle for 3 s

// How far the can is raised while drinking, 0 to 1 (drawing).
export let beerUp = 0;
export let bloodAlcohol = 0;
export const beer = { beerT: 0, beerDone: false, drunk: 0, soberT: 0, bacIdle: 0 };

export const isDrunk = () => beer.drunk > 0;

export function clearDrunk() {
  beerUp = 0;
  bloodAlcohol = 0;
  Object.assign(beer, { beerT: 0, beerDone: false, drunk: 0, soberT: 0, bacIdle: 0 });
}

function drinking(run) {
  return (lmbDown || padSq) && beerOn() && run.mode === 'play' && !PAUSED && !run.lift && run.crashTimer <= 0;
}

export function beerStep(dt) {
  if (currentPlayer !== 0) return;
  const b = beer;
  if (drinking(currentRun)) {
    b.beerT += dt;
    beerUp = Math.min(1, b.beerT / RAISE_TIME);
    if (b.beerT >= CAN_TIME && !b.beerDone) {
      b.beerDone = true;
      b.drunk = Math.min(5, b.drunk + 1);
      b.soberT = 10;
      say('Glug glug glug...', 2.5);
      if (b.drunk >= 5) unlock('fivepm');
    }
    b.bacIdle = 0;
    bloodAlcohol = Math.min(BAC_MAX, bloodAlcohol + RISE * dt);
    if (bloodAlcohol >= 0.2995) unlock('maxdrunk');
    return;
  }
  b.beerT = 0;
  beerUp = 0;
  b.beerDone = false;
  if (b.drunk > 0) {
    b.soberT -= dt;
    if (b.soberT <= 0) {
      b.drunk -= 1;
      b.soberT = 7;
    }
  }
  b.bacIdle += dt;
  if (b.bacIdle > 3) bloodAlcohol = Math.max(0, bloodAlcohol - FALL * dt);
}

// The picture's blur with the blood alcohol: the canvas's CSS filter text.
export function fuzz() {
  const k = Math.min(1, bloodAlcohol / BAC_MAX);
  if (!(k > 0.01)) return '';
  return 'blur(' + (3.5 * k).toFixed(2) + 'px)' + (k > 0.9 ? ' saturate(1.35)' : '');
}
