// The run lifecycle in the simulation: arming a run and ending it. The start
// requests that arm runs (keys, buttons, gamepads, the player count) are the
// interface's (ui/runs.js); the end is reported, and the records and the
// result screen follow from it.
import {
  currentRun, currentPlayer, playerRuns, playerCount, isBusyMode,
} from '../core/state.js';
import { selectedDiff } from '../core/difficulty.js';
import { unitHooks } from '../core/units.js';
import { appliedLabel } from '../world/seed.js';
import { seaStart } from '../world/constants.js';
import { TURBO } from './settings.js';
import { clearDrunk } from './beer.js';
import { sfx, stopMusic, unlock, keepRecords, runOver } from './report.js';

// Arms a fresh run for play.
export function initRun(run, frags) {
  run.frags = frags;
  run.diff = selectedDiff;
  run.mode = 'play';
  const arms = unitHooks('arm');
  for (let i = 0; i < arms.length; i++) arms[i](run);
  // The label of the seed in force, not of today's date: a restart after
  // midnight still skis yesterday's daily world.
  if (appliedLabel) {
    run.world = appliedLabel;
    run.noBest = 1;
  }
  if (TURBO) {
    run.turbo = 1;
    run.noBest = 1;
    run.speed = 360;
    run.fast = true;
  }
  return run;
}

// The avalanche that ended a run reached the sea: a tsunami. Judged where
// the front stands when asked (the result of a finished two-player race
// asks after the front was moved onto the buried skier).
export function tsunamiOf(run, why = run.cause) {
  return why === 'avalanche' && !!run.avalanche && run.avalanche.y >= seaStart;
}

function buryAt(run) {
  if (run.avalanche) run.avalanche.y = run.y + 14;
  sfx('crash');
}

// Ends the run of `currentRun`; why is "crash" or "avalanche". The records
// keeper notes in `records` what the run made of the best records, for the
// result screen.
export function over(why) {
  const run = currentRun;
  clearDrunk();
  if (playerCount === 2 && currentPlayer === 1) {
    run.mode = 'over';
    run.cause = why;
    if (why === 'avalanche') buryAt(run);
    runOver(why, false, null);
    return;
  }
  const records = { newBest: false, newDaily: false, dailyDate: '' };
  keepRecords(run, records);
  const tsunami = tsunamiOf(run, why);
  run.mode = 'over';
  if (!(playerCount === 2 && isBusyMode(playerRuns[1].mode))) stopMusic();
  run.cause = why;
  if (why === 'avalanche') {
    buryAt(run);
    unlock('buried');
  }
  runOver(why, tsunami, records);
}
