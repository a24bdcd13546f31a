// The run lifecycle: starting, restarting and ending runs for one or two
// players, and switching the player count.
import {
  currentRun, currentPlayer, playerRuns, playerCount, PAUSED, fresh, withP, isBusyMode,
  setPlayerRun, setCurrentRun, setPlayerCount, setPaused, latches, clearLatches, p2,
} from './state.js';
import { selectedDiff, pendingDiff, setPendingDiff } from './difficulty.js';
import { applyWorld, appliedLabel, showDate } from './world/seed.js';
import { seaStart } from './world/constants.js';
import { byId, show, hide, isShown } from './dom.js';
import { rnd } from './random.js';
import { TURBO } from './settings.js';
import { storeSet } from './storage.js';
import { resize } from './grid.js';
import { runScore, runDistance } from './score.js';
import {
  DEFAULT_NAME, playerName, setPlayerName, loadProfile, bestCurrent, saveHi,
  dailyBests, saveSB, setDiff,
} from './profiles.js';
import { initAudio, startMusic, stopMusic, sfx, resumeAudio } from './audio.js';
import { unlock } from './achievements.js';
import { clearDrunk } from './fire.js';
import { padForget } from './input.js';
import { say2, hidePopup, finLayout, stsShow, ovTitle } from './hud.js';
import { renderStats, twoOver } from './results.js';

export const START_LABEL = 'Start (Space)';
// The start dialog's own texts, kept so a player-count switch can bring them back.
const titleTexts = { ovT: '', ovC: '' };
export function keepTitleTexts() {
  titleTexts.ovT = byId('ovT')?.textContent ?? '';
  titleTexts.ovC = byId('ovC')?.textContent ?? '';
}

// Arms a fresh run for play.
export function initRun(run, frags) {
  run.frags = frags;
  run.diff = selectedDiff;
  run.mode = 'play';
  run.foxOn = rnd() < 0.02;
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

function hidePopups() {
  hidePopup('msg');
  hidePopup('msg2');
}

function hideP2Popups() {
  for (const el of Object.values(p2.popups ?? {})) hide(el);
}

export function start() {
  if (isShown(byId('wlc'))) return;
  const typed = (byId('nm')?.value ?? '').trim().slice(0, 24);
  setPlayerName(typed || DEFAULT_NAME);
  loadProfile(playerName);
  initAudio();
  startMusic();
  latches.upHeld = false;
  const frags = playerRuns[0].frags;
  if (pendingDiff) {
    setDiff(pendingDiff);
    setPendingDiff(null);
  }
  applyWorld();
  finLayout(false);
  const run = fresh();
  setPlayerRun(0, run);
  initRun(run, frags);
  hide(byId('sts'));
  hide(byId('ov'));
  hidePopups();
  if (playerCount === 2) {
    const second = fresh();
    second.noBest = 1;
    initRun(second, 0);
    second.noBest = 1;
    setPlayerRun(1, second);
    clearLatches(1);
    padForget(1);
    hideP2Popups();
    hide(byId('wp1'));
    hide(byId('wp2'));
    unlock('fren');
  }
  if (run.world) {
    const label = showDate(run.world);
    say2(label, 2.5, true);
    if (playerCount === 2) withP(1, () => say2(label, 2.5, true));
  }
}

// Restarts player i alone while the other player skis on.
export function restartP(i) {
  withP(i, () => {
    const frags = currentRun.frags;
    const run = fresh();
    run.noBest = i === 1 ? 1 : 0;
    setCurrentRun(run);
    initRun(run, frags);
    if (i === 1) run.noBest = 1;
    latches.upHeld = false;
    latches.firing = false;
    latches.upT = 0;
    hidePopups();
    if (run.world) say2(showDate(run.world), 2.5);
  });
  hide(byId('wp' + (i + 1)));
  initAudio();
}

// The start request of player i (keys, gamepad).
export function goP(i) {
  if (playerCount === 1) {
    start();
    return;
  }
  const mine = playerRuns[i].mode;
  const other = playerRuns[1 - i].mode;
  if (mine === 'over' && isBusyMode(other)) restartP(i);
  else if (!isBusyMode(mine) && !isBusyMode(other)) start();
}

function buryAt(run) {
  if (run.avalanche) run.avalanche.y = run.y + 14;
  sfx('crash');
}

// Ends the run of `currentRun`; why is "crash" or "avalanche".
export function over(why) {
  const run = currentRun;
  clearDrunk();
  if (playerCount === 2 && currentPlayer === 1) {
    run.mode = 'over';
    run.cause = why;
    if (why === 'avalanche') buryAt(run);
    hidePopups();
    twoOver();
    return;
  }
  const dist = runDistance(run);
  const d = run.noBest ? 0 : dist;
  const best = bestCurrent();
  const total = runScore(run).total;
  const newBest = d > best.dist;
  if (newBest) {
    best.dist = d;
    best.name = playerName;
  }
  if (!run.noBest && total > best.style) best.style = total;
  saveHi();
  let newDaily = false;
  let dailyDate = '';
  if (typeof run.world === 'string' && run.world.startsWith('Daily')) {
    const key = run.diff + '|' + run.world;
    const daily = dailyBests.get(key) ?? { dist: 0, pts: 0, name: '' };
    if (dist > daily.dist) {
      daily.dist = dist;
      daily.name = playerName;
      newDaily = true;
    }
    if (total > daily.pts) daily.pts = total;
    dailyBests.set(key, daily);
    dailyDate = showDate(run.world.slice('Daily '.length));
    saveSB();
  }
  const tsunami = why === 'avalanche' && !!run.avalanche && run.avalanche.y >= seaStart;
  run.mode = 'over';
  if (!(playerCount === 2 && isBusyMode(playerRuns[1].mode))) stopMusic();
  run.cause = why;
  if (why === 'avalanche') {
    buryAt(run);
    unlock('buried');
  }
  byId('ovH').textContent = tsunami ? 'Swept Under' : why === 'avalanche' ? 'Buried!' : 'Wipeout!';
  byId('ovT').textContent = newBest ? `New high score, ${playerName}!`
    : newDaily ? `New best for ${dailyDate}, ${playerName}!` : '';
  byId('ovC').textContent = 'Press Space to restart your run.';
  hidePopups();
  if (playerCount === 2) {
    twoOver();
    return;
  }
  renderStats(why, tsunami);
  finLayout(true, true);
  byId('go').textContent = 'Restart run (Space)';
  show(byId('ov'), 'flex');
  stsShow(true);
}

export function setPlayers(n) {
  const count = n === 2 ? 2 : 1;
  storeSet('murloski-players', String(count));
  document.body.classList.toggle('two', count === 2);
  const button = byId('bNP');
  if (button) button.textContent = 'Players: ' + count;
  if (count === 2) show(byId('npH'));
  else {
    hide(byId('npH'));
    for (const id of ['ind1', 'ind2', 'hud2', 'wp1', 'wp2']) hide(byId(id));
    hideP2Popups();
  }
  setPlayerCount(count);
  resize();
  if (playerRuns.some((run) => run.mode !== 'idle')) {
    if (PAUSED) {
      setPaused(false);
      resumeAudio();
    }
    stopMusic();
    clearLatches(0);
    setPlayerRun(0, fresh());
    setPlayerRun(1, fresh());
    clearLatches(1);
    ovTitle();
    byId('ovT').textContent = titleTexts.ovT;
    byId('ovC').textContent = titleTexts.ovC;
    byId('go').textContent = START_LABEL;
    hide(byId('sts'));
    hidePopups();
    show(byId('ov'), 'flex');
  }
  finLayout(false);
}

