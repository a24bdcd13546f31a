// Runs as the player starts them from the page: the start request of the
// Start button, the menu keys and the gamepads (ui/menu_keys.js), a player's
// restart beside a running partner, and the player count. The simulation
// arms the runs (play/run.js); this module reads the dialog and sets the page
// around them.
import {
  currentRun, playerRuns, playerCount, PAUSED, fresh, withP, isBusyMode,
  setPlayerRun, setCurrentRun, setPlayerCount, setPaused, latches, clearLatches,
} from '../core/state.js';
import { pendingDiff, setPendingDiff } from '../core/difficulty.js';
import { byId, show, hide, isShown } from '../core/dom.js';
import { storeSet } from '../core/storage.js';
import { applyWorld, showDate } from '../world/seed.js';
import { initRun } from '../play/run.js';
import { padForget } from '../play/input.js';
import { say2 } from '../play/report.js';
import { resize } from '../picture/grid.js';
import { playerName, setPlayerName, loadProfile, setDiff } from '../progress/profiles.js';
import { DEFAULT_NAME } from '../core/keys.js';
import { unlock } from '../progress/achievements.js';
import { initAudio, startMusic, stopMusic, resumeAudio } from '../sound/audio.js';
import { hidePopups, hideP2Popups } from './popups.js';
import { ovTitle, finLayout } from './overlay.js';
import { showDiff } from './start_dialog.js';

const START_LABEL = 'Start (Space)';
// The start dialog's own texts, kept so a player-count switch can bring them back.
const titleTexts = { ovT: '', ovC: '' };
export function keepTitleTexts() {
  titleTexts.ovT = byId('ovT')?.textContent ?? '';
  titleTexts.ovC = byId('ovC')?.textContent ?? '';
}

export function start() {
  if (isShown(byId('wlc'))) return;
  const typed = (byId('nm')?.value ?? '').trim().slice(0, 24);
  setPlayerName(typed || DEFAULT_NAME);
  loadProfile(playerName);
  initAudio();
  startMusic();
  latches.upHeld = false;
  latches.asks.length = 0;
  const frags = playerRuns[0].frags;
  if (pendingDiff) {
    setDiff(pendingDiff);
    setPendingDiff(null);
    showDiff();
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
    latches.asks.length = 0;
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
      // Reset Run belongs to the pause menu; with the pause lifted there is
      // no run left to reset.
      hide(byId('bRs'));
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
