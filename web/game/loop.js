// The animation-frame loop and the fixed order of one simulation step.
import { currentRun, playerCount, PAUSED, QUIT, withP } from './state.js';
import { padPoll } from './input.js';
import { playStep, liftStep, clampX } from './physics.js';
import { crashStep } from './crash.js';
import { avalancheStep } from './avalanche.js';
import { npcStep } from './npcs.js';
import { beerStep, fireStep, sawStep, snowStep, signStep, rainStep } from './fire.js';
import {
  foxStep, rescueWatch, heliStep, rescueStep, grenadeStep, thunderStep, birdStep, pepperStep, invStep,
} from './pickups.js';
import { checkAch } from './achievements.js';
import { audioTick, auroraSnd, musElSync } from './audio.js';
import { draw } from './scene.js';
import { hud, hidePopup } from './hud.js';
import { TEST_BUILD } from './testbuild.js';

// The longest step one frame may make: slower frames make the game slower,
// never jumpy.
export const MAX_STEP = 0.05;

let lastFrameTime = 0;
export function setLastFrameTime(t) { lastFrameTime = t; }

// Work time of recent frames, kept by the test build for the benchmark.
export const frameWork = TEST_BUILD ? [] : null;

let errorLogged = false;

export function frame(now) {
  if (QUIT) return;
  const began = TEST_BUILD ? performance.now() : 0;
  try {
    const dt = Math.min(MAX_STEP, Math.max(0, (now - lastFrameTime) / 1000));
    lastFrameTime = now;
    padPoll();
    if (!PAUSED) stepAll(dt);
    auroraSnd();
    musElSync();
    draw();
    hud(dt);
  } catch (error) {
    // One faulty step or painter must not stop the game for good.
    if (!errorLogged) {
      errorLogged = true;
      console.error(error);
    }
  }
  if (TEST_BUILD) frameWork.push(performance.now() - began);
  requestAnimationFrame(frame);
}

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
  const run = currentRun;
  run.anim += dt;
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
