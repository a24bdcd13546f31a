// The fixed order of one simulation step, for one player and for two.
import { currentRun, playerCount, withP } from '../core/state.js';
import { playStep, liftStep, lookStep } from './physics.js';
import { clampX } from './skier.js';
import { crashStep } from './crash.js';
import { avalancheStep } from './avalanche.js';
import { npcStep } from './npcs.js';
import { fireStep, signStep, rainStep } from './fire.js';
import { snowStep } from './rocks.js';
import { sawStep } from './saw.js';
import { beerStep } from './beer.js';
import { grenadeStep, pepperStep, invStep } from './pickups.js';
import { thunderStep } from './thunder.js';
import { rescueWatch, rescueStep } from './helicopters.js';
import { heliStep } from './firefight.js';
import { foxStep } from './fox.js';
import { birdStep } from './birds.js';
import { checkAch, audioTick, hidePopup } from './report.js';
import { applyAsks } from './input.js';

let stepDt = 0;
const stepPlayer1 = () => stepOne(stepDt, true);
const stepPlayer2 = () => stepOne(stepDt, false);

export function stepAll(dt) {
  stepDt = dt;
  if (playerCount === 1) {
    stepOne(dt, true);
    return;
  }
  withP(0, stepPlayer1);
  withP(1, stepPlayer2);
}

export function stepOne(dt, main) {
  update(dt);
  foxStep(dt);
  fireStep(dt);
  sawStep(dt);
  snowStep(dt);
  signStep(dt);
  rescueWatch(dt);
  heliStep(dt);
  rescueStep(dt);
  grenadeStep(dt);
  if (main) thunderStep(dt);
  rainStep(dt);
  birdStep(dt);
  if (main) audioTick();
}

function countDownMessages(run, dt) {
  if (run.msgTimer > 0) {
    run.msgTimer -= dt;
    if (run.msgTimer <= 0) hidePopup('msg');
  }
  if (run.msg2Timer > 0) {
    run.msg2Timer -= dt;
    if (run.msg2Timer <= 0) hidePopup('msg2');
  }
}

export function update(dt) {
  applyAsks();
  const run = currentRun;
  run.anim += dt;
  lookStep(run, dt);
  if (run.wallMsgTimer > 0) run.wallMsgTimer -= dt;
  clampX();
  countDownMessages(run, dt);
  if (run.mode === 'crashing') {
    crashStep(dt);
    if (currentRun.mode === 'crashing') npcStep(dt);
    return;
  }
  if (run.mode === 'over') {
    npcStep(dt);
    return;
  }
  if (run.mode !== 'play') return;
  if (run.y > run.maxY) run.maxY = run.y;
  if (run.liftGrace > 0) run.liftGrace -= dt;
  if (run.lift) {
    run.runTime += dt;
    liftStep(dt);
    checkAch(dt);
    npcStep(dt);
    return;
  }
  run.runTime += dt;
  if (!playStep(dt)) return;
  if (run.diff !== 'normal') avalancheStep(dt);
  beerStep(dt);
  pepperStep();
  invStep(dt);
  checkAch(dt);
  npcStep(dt);
}
