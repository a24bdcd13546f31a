// The keys and gamepad buttons that drive the menus. The in-run keys are the
// input module's; this handler runs beside it.
import { currentRun, playerCount, playerRuns, PAUSED, runLive, isBusyMode } from '../core/state.js';
import { byId } from '../core/dom.js';
import { initAudio, toggleMute } from '../sound/audio.js';
import { goP, start } from './runs.js';
import { panelOpen, anyPanelOpen, welcomeShowing, overlayShown, pauseGame } from './overlay.js';
import { keepFocusInView } from './focus_view.js';

const click = (id) => byId(id)?.click();

// Escape while paused closes the first open panel of these.
const ESCAPE_ORDER = [['hsp', 'bHB'], ['achp', 'bB'], ['scp', 'bB2'], ['flp', 'bFB'], ['crp', 'bCB'],
  ['chp', 'bChB'], ['prp', 'bPB'], ['stp', 'bSB']];
// Neither a key nor the gamepad starts a run while any panel is open (Run
// Settings and Themes too, which hide Settings) or the welcome dialog is up:
// the run would start behind it, out of the player's sight, and under the
// welcome before any profile is named.
const startHeldBack = () => anyPanelOpen() || welcomeShowing();

function onInputKey(e) {
  const t = e.target;
  if (t.id === 'pnm' || t.closest?.('#prl')) return;
  if (e.key !== 'Enter' || e.repeat) return;
  if (t.id === 'wnm') click('wOk');
  // A run never starts under the pause menu or any other panel (a slider of
  // Settings has the focus).
  else if (!PAUSED && !startHeldBack()) start();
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
  // Under a panel or the welcome dialog a focused button takes Enter as its
  // own press alone (the engine clicks it).
  if (startHeldBack()) return;
  const enter = e.key === 'Enter';
  const button = document.activeElement instanceof HTMLButtonElement ? document.activeElement : null;
  // A focused button lets no other key on but Space, whose press the
  // prevented default holds back, and Enter.
  if (button && !space && !enter) return;
  if (e.repeat || currentRun.mode === 'crashing') return;
  if (!space && !enter && !(arrow && currentRun.mode === 'idle')) return;
  if (button && enter) {
    // The button is pressed first, so the run starts with the choice just
    // made; a press that opened a panel (the cog) or started the run itself
    // (the start button) leaves nothing more to do.
    e.preventDefault();
    button.click();
    if (startHeldBack() || currentRun.mode === 'play') return;
  }
  goP(0);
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
  if (startHeldBack()) return;
  const ready = playerCount === 2 ? isBusyMode(playerRuns[1 - pad].mode) || overlayShown() : overlayShown();
  if (!ready) return;
  initAudio();
  goP(pad);
}

// Tab and Shift+Tab go round the page's own controls. Past the last one
// (or before the first) the web view hands the focus to its window: a stop
// that shows no focus at all, and the game gets no keys until the next Tab.
const FOCUSABLE = 'button, input:not([type="hidden"]), select, textarea, a[href], [tabindex]';
function tabStops() {
  return [...document.querySelectorAll(FOCUSABLE)].filter((el) => el.tabIndex >= 0 && !el.disabled
    && el.getClientRects().length > 0 && getComputedStyle(el).visibility === 'visible');
}
// The real window hands Shift+Tab over as key "Unidentified" with code "Tab"
// (X11's ISO_Left_Tab); shiftKey alone tells the direction.
const isTab = (e) => e.key === 'Tab' || e.code === 'Tab';
function onTab(e) {
  if (!isTab(e) || e.ctrlKey || e.altKey || e.metaKey) return;
  const stops = tabStops();
  if (!stops.length) return;
  const at = stops.indexOf(document.activeElement);
  const last = stops.length - 1;
  let next = null;
  // With no control focused the engine would go on from wherever the last
  // click was, and may leave the page from there.
  if (at < 0) next = e.shiftKey ? stops[last] : stops[0];
  else if (!e.shiftKey && at === last) next = stops[0];
  else if (e.shiftKey && at === 0) next = stops[last];
  if (!next) return;
  e.preventDefault();
  // A key moved it: shown as the engine shows its own Tab, even when the
  // last focus came from a click (WebKit would hide a scripted one then).
  next.focus({ focusVisible: true });
}

// A held Enter's repeats go to whatever has the focus: where its first press
// moved the focus (a panel's Back to the button that opened it, the Enter
// that fills the fifth profile to the current profile's name), they would
// press a control the key was never pressed on. They press only the one it
// was.
let enterOn = null;
function onHeldEnter(e) {
  if (e.key !== 'Enter') return;
  if (!e.repeat) enterOn = e.target;
  else if (e.target !== enterOn) e.preventDefault();
}

export function attachMenuKeys() {
  // Before any field's own handler, some of which keep their keys to themselves.
  window.addEventListener('keydown', onHeldEnter, true);
  window.addEventListener('keydown', onTab, true);
  window.addEventListener('keydown', onMenuKey);
  keepFocusInView();
}
