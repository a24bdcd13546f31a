// The overlay, pop-up messages, pausing and the heads-up display.
import {
  currentRun, currentPlayer, playerCount, playerRuns, p2, PAUSED, setPaused, latches, runLive, withP, isBusyMode,
} from './state.js';
import { byId, show, hide, group } from './dom.js';
import { playerName } from './profiles.js';
import { suspendAudio, resumeAudio, initAudio } from './audio.js';
import { formatTime, runScore } from './score.js';
import { goP } from './run.js';
import { showFast } from './input.js';

const POPUP_IDS = ['msg', 'msg2', 'ivm', 'avd'];

// The pop-up element of that id for the player being stepped or drawn.
export function popupEl(id) {
  if (currentPlayer === 1) return p2.popups?.[id] ?? null;
  return byId(id);
}

export function hidePopup(id) {
  hide(popupEl(id));
}

export function say(text, seconds) {
  const el = popupEl('msg');
  currentRun.msgTimer = seconds;
  if (!el) return;
  el.textContent = text;
  show(el);
}

export function say2(text, seconds, placement) {
  const el = popupEl('msg2');
  currentRun.msg2Timer = seconds;
  if (!el) return;
  el.textContent = text;
  el.classList.toggle('low', !!placement && placement !== 'side');
  el.classList.toggle('side', placement === 'side');
  show(el);
}

export function sayCombo() {}

export function makeP2Popups() {
  const popups = {};
  for (const id of POPUP_IDS) {
    const el = document.createElement('div');
    el.id = 'p2' + id;
    el.className = 'win p2';
    el.setAttribute('role', 'status');
    el.style.display = 'none';
    document.body.appendChild(el);
    popups[id] = el;
  }
  return popups;
}

export function ovTitle() {
  const heading = byId('ovH');
  if (heading) heading.textContent = playerName.trim() ? 'Welcome Back!' : 'Murlo Varnek';
}

export function finLayout(on, onePlayer) {
  const ov = byId('ov');
  if (!ov) return;
  ov.classList.toggle('fin', !!on);
  ov.classList.toggle('fin2', !!on && !onePlayer);
  if (!on) {
    const dlg = byId('dlg');
    const line = byId('ovT');
    if (dlg && line && line.parentNode !== dlg) dlg.insertBefore(line, byId('ovC'));
  }
}

export function stsShow(on) {
  if (on && currentRun.mode === 'over') show(byId('sts'));
  else hide(byId('sts'));
}

export function pauseGame() {
  if (PAUSED || !runLive()) return;
  setPaused(true);
  latches.firing = false;
  latches.upHeld = false;
  show(byId('ov'), 'flex');
  suspendAudio();
}

export function resumeGame() {
  if (!PAUSED) return;
  setPaused(false);
  hide(byId('ov'));
  resumeAudio();
}

export function welcomeShow() {}
export function placeCog() {}

let hudTimer = 0;
function hudLines(suffix) {
  const run = currentRun;
  const set = (id, text) => { const el = byId(id + suffix); if (el) el.textContent = text; };
  set('hT', formatTime(run.runTime));
  set('hD', Math.max(0, Math.floor(run.y / 6)) + 'm');
  set('hS', Math.floor(run.speed / 6 + 0.5) + 'm/s');
  set('hY', group(runScore(run).pts));
}

// Refreshes the panels every 0.1 s of frame time.
export function hud(dt) {
  hudTimer -= dt;
  if (hudTimer > 0) return;
  hudTimer = 0.1;
  hudLines('');
  if (playerCount === 2) withP(1, () => hudLines('2'));
  showFast();
}

// Menu keys: Escape pauses and resumes; Space, Enter or an arrow starts a run
// when none is in play.
export function attachMenuKeys() {
  window.addEventListener('keydown', (e) => {
    if (e.target instanceof HTMLInputElement) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      if (PAUSED) resumeGame();
      else if (runLive()) pauseGame();
      return;
    }
    if (PAUSED) return;
    const startKey = e.key === ' ' || e.key === 'Enter' || e.key.startsWith('Arrow');
    if (e.key === ' ' || e.key.startsWith('Arrow')) e.preventDefault();
    if (!startKey || e.repeat || currentRun.mode === 'play' || currentRun.mode === 'crashing') return;
    if (e.key.startsWith('Arrow') && currentRun.mode !== 'idle') return;
    initAudio();
    goP(0);
  });
}

const overlayShown = () => {
  const ov = byId('ov');
  return !!ov && getComputedStyle(ov).display !== 'none';
};

// Menu buttons of gamepad i ("options", or "x" while its run is not in play):
// pause a live run, or ask for a start when the title or result is showing.
export function padMenu(i, button) {
  if (PAUSED) return;
  if (runLive() && button === 'options' && !overlayShown()) {
    pauseGame();
    return;
  }
  const mine = playerRuns[i];
  if (mine.mode === 'play') return;
  const other = playerRuns[1 - i];
  const ready = playerCount === 2 ? isBusyMode(other.mode) || overlayShown() : overlayShown();
  if (!ready) return;
  initAudio();
  goP(i);
}

