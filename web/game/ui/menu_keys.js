// The keys and gamepad buttons that drive the menus. The in-run keys are the
// input module's; this handler runs beside it.
import { currentRun, playerCount, playerRuns, PAUSED, runLive, isBusyMode } from '../core/state.js';
import { byId } from '../core/dom.js';
import { initAudio, toggleMute } from '../sound/audio.js';
import { goP, start } from './runs.js';
import { panelOpen, overlayShown, pauseGame } from './overlay.js';

const click = (id) => byId(id)?.click();

// Escape while paused closes the first open panel of these.
const ESCAPE_ORDER = [['hsp', 'bHB'], ['achp', 'bB'], ['scp', 'bB2'], ['flp', 'bFB'], ['crp', 'bCB'],
  ['chp', 'bChB'], ['prp', 'bPB'], ['stp', 'bSB']];
// Panels under which neither a key nor the gamepad starts a run: one would
// start behind the panel, out of the player's sight. They are the panels
// Escape closes.
const START_BLOCKERS = ESCAPE_ORDER.map(([panel]) => panel);

function onInputKey(e) {
  const t = e.target;
  if (t.id === 'pnm' || t.closest?.('#prl')) return;
  if (e.key !== 'Enter' || e.repeat) return;
  if (t.id === 'wnm') click('wOk');
  // A run never starts under the pause menu.
  else if (!PAUSED) start();
}

function onMenuKey(e) {
  const t = e.target;
  if (t instanceof HTMLInputElement || t instanceof HTMLSelectElement || t instanceof HTMLTextAreaElement) {
    onInputKey(e);
    return;
  }
  if (e.key === 'Escape') {
    e.preventDefault();
    if (PAUSED) {
      if (panelOpen('rsp') || panelOpen('thp')) return;
      const open = ESCAPE_ORDER.find(([panel]) => panelOpen(panel));
      if (open) click(open[1]);
    } else if (runLive() && !overlayShown()) {
      pauseGame();
    } else if (currentRun.mode !== 'play') {
      if (panelOpen('achp')) click('bB');
      else if (panelOpen('scp')) click('bB2');
    }
    return;
  }
  if (e.key === 'm' || e.key === 'M') {
    toggleMute();
    return;
  }
  if (PAUSED) return;
  const arrow = e.key.startsWith('Arrow');
  const space = e.key === ' ' || e.code === 'Space';
  if (arrow || space) e.preventDefault();
  if (currentRun.mode === 'play') return;
  if (START_BLOCKERS.some(panelOpen)) return;
  const enter = e.key === 'Enter';
  if (document.activeElement instanceof HTMLButtonElement && !space && !enter) return;
  if (e.repeat || currentRun.mode === 'crashing') return;
  if (space || enter || (arrow && currentRun.mode === 'idle')) goP(0);
}

// Options, or X while the pad's run is not in play, of gamepad `pad`.
export function padMenu(pad, button) {
  if (PAUSED) {
    click('bRs');
    return;
  }
  if (runLive() && button === 'options' && !overlayShown()) {
    pauseGame();
    return;
  }
  if (playerRuns[pad].mode === 'play') return;
  if (START_BLOCKERS.some(panelOpen)) return;
  const ready = playerCount === 2 ? isBusyMode(playerRuns[1 - pad].mode) || overlayShown() : overlayShown();
  if (!ready) return;
  initAudio();
  goP(pad);
}

export function attachMenuKeys() {
  window.addEventListener('keydown', onMenuKey);
}
