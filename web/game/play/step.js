// The fixed order of one simulation step, for one player and for two: the
// player's own part (`update`), then the things on the slope (core/units.js).
import { currentRun, playerCount, withP } from '../core/state.js';
import { stepUnits } from '../core/units.js';
import { playStep, liftStep, lookStep } from './physics.js';
import { clampX } from './skier.js';
import { crashStep } from './crash.js';
import { avalancheStep } from './avalanche.js';
import { beerStep } from './beer.js';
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

// One step of the current player: their own part, then every thing on the
// slope in the list's order (core/units.js); main is player 1's step.
export function stepOne(dt, main) {
  update(dt);
  stepUnits('step', dt, main);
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
  lookStep(run);
  if (run.wallMsgTimer > 0) run.wallMsgTimer -= dt;
  clampX();
  countDownMessages(run, dt);
  if (run.mode === 'crashing') {
    crashStep(dt);
    if (currentRun.mode === 'crashing') stepUnits('live', dt);
    return;
  }
  if (run.mode === 'over') {
    stepUnits('live', dt);
    return;
  }
  if (run.mode !== 'play') return;
  if (run.y > run.maxY) run.maxY = run.y;
  if (run.liftGrace > 0) run.liftGrace -= dt;
  if (run.lift) {
    run.runTime += dt;
    liftStep(dt);
    checkAch(dt);
    stepUnits('live', dt);
    return;
  }
  run.runTime += dt;
  if (!playStep(dt)) return;
  if (run.diff !== 'normal') avalancheStep(dt);
  beerStep(dt);
  stepUnits('ride', dt);
  checkAch(dt);
  stepUnits('live', dt);
}
