// The overlay and what opens and closes in it: the start column, the stats
// panel, the welcome dialog, the eleven panels, the settings cog, pausing,
// Reset Run and the game-over arrangement.
import { currentRun, playerRuns, PAUSED, QUIT, setPaused, latches, runLive } from '../core/state.js';
import { byId, show, hide, isShown, makeEl } from '../core/dom.js';
import { typedName } from '../core/keys.js';
import { playerName, setPlayerName, SLOTS, renameProf, clearFirstRun } from '../progress/profiles.js';
import { renderProf } from '../progress/profiles_panel.js';
import { suspendAudio, resumeAudio } from '../sound/audio.js';
import { stInfo } from './settings_header.js';
import { quitClick } from './quit.js';

// Every panel, in the order used wherever all of them are listed.
const PANELS = ['stp', 'rsp', 'achp', 'hsp', 'thp', 'scp', 'scpv', 'flp', 'crp', 'chp', 'prp'];

export const panelOpen = (id) => byId(id)?.style.display === 'block';
export const anyPanelOpen = () => PANELS.some(panelOpen);

function closePanels() {
  for (const id of PANELS) hide(byId(id));
  hide(byId('qtw'));
}

// The Settings panel, with its Quit box under it.
function showSettings(on) {
  if (on) {
    show(byId('stp'));
    show(byId('qtw'));
  } else {
    hide(byId('stp'));
    hide(byId('qtw'));
  }
}

// At page start the style sheet shows the overlay; afterwards its inline
// display says.
export function overlayShown() {
  return byId('ov')?.style.display !== 'none';
}

// The start column; the stack around it (the title box with it) is not
// displayed while the column is hidden.
function showCol(on) {
  const col = byId('col');
  const stack = byId('stk');
  if (on) {
    show(col, 'flex');
    show(stack, 'flex');
  } else {
    hide(col);
    hide(stack);
  }
}

export function stsShow(on) {
  if (on && currentRun.mode === 'over') show(byId('sts'));
  else hide(byId('sts'));
}

const titleText = () => (playerName.trim() ? 'Welcome Back!' : 'Murlo Varnek');

// The title belongs to the title box: while the result screen holds the
// heading it keeps the result's own text, and the title comes back with the
// heading (finLayout).
export function ovTitle() {
  const heading = byId('ovH');
  if (heading && heading.parentElement === byId('ttl')) heading.textContent = titleText();
  stInfo();
}

// The title box above the start column, made at start-up.
export function buildTitleStack() {
  const stack = makeEl('div', 'stk');
  const title = makeEl('div', 'ttl', 'win');
  title.append(byId('ovH'));
  stack.append(title, byId('col'));
  byId('ov').prepend(stack);
}

// ---- the welcome dialog ----

export const welcomeShowing = () => isShown(byId('wlc'));

export function welcomeShow(on) {
  if (on) {
    showCol(false);
    hide(byId('dlg'));
    hide(byId('dlg2'));
    show(byId('wlc'));
    show(byId('wqt'));
    setTimeout(() => byId('wnm')?.focus(), 50);
  } else {
    hide(byId('wlc'));
    hide(byId('wqt'));
    show(byId('dlg'));
    show(byId('dlg2'));
    showCol(true);
  }
}

function welcomeContinue() {
  const field = byId('wnm');
  const message = byId('wlm');
  const name = typedName(field?.value);
  if (!name) {
    message.textContent = 'Type a name first.';
    return;
  }
  renameProf(0, name);
  if (SLOTS[0] !== name) {
    message.textContent = 'Try a different name.';
    return;
  }
  setPlayerName(name);
  byId('nm').value = name;
  clearFirstRun();
  message.textContent = '';
  welcomeShow(false);
  renderProf();
  ovTitle();
}

// ---- panels and the cog ----

// Set when the cog opened Settings over the welcome dialog, so that leaving
// Settings brings the dialog back.
let welcomeBack = false;

// What closing every panel leaves behind: the run, the welcome dialog, or
// the start (or result) screen.
function leavePanels() {
  closePanels();
  if (PAUSED) resumeGame();
  else if (welcomeBack) {
    welcomeBack = false;
    welcomeShow(true);
  } else {
    showCol(true);
    stsShow(true);
  }
}

function cogClick() {
  byId('bT')?.blur();
  if (anyPanelOpen()) {
    leavePanels();
    return;
  }
  if (runLive() && !PAUSED && !overlayShown()) {
    pauseGame();
    return;
  }
  hide(byId('bRs'));
  byId('bQt').textContent = 'Quit';
  byId('bSB').textContent = 'Return to Game';
  welcomeBack = welcomeShowing();
  if (welcomeBack) {
    hide(byId('wlc'));
    hide(byId('wqt'));
  }
  showCol(false);
  stsShow(false);
  showSettings(true);
}

// The Settings panel's "Return to Game".
function returnToGame() {
  showSettings(false);
  leavePanels();
}

// A sub-panel opens in place of Settings, and its Back returns there. It
// opens at its start: a hidden panel keeps where it was scrolled to.
export function openSub(...ids) {
  showSettings(false);
  for (const id of ids) {
    const panel = byId(id);
    show(panel);
    if (panel) panel.scrollTop = 0;
  }
}
// Back hands the keyboard to the Settings button that opened the panel, so
// the next Tab goes on from there (the button pressed is hidden with its
// panel, and the focus would fall to the page's body: the next Tab started
// over at the first control). Drawn as the keyboard's focus only when a key
// closed it: a press of Enter or Space on Back, or Escape, clicks it with
// no mouse (detail 0).
function backToSettings(e, opener, ...ids) {
  for (const id of ids) hide(byId(id));
  showSettings(true);
  byId(opener)?.focus({ focusVisible: e.detail === 0 });
}

// ---- pause ----

export function pauseGame() {
  if (PAUSED || !runLive()) return;
  setPaused(true);
  latches.firing = false;
  latches.upHeld = false;
  show(byId('bRs'));
  byId('bSB').textContent = 'Return to Game';
  byId('bQt').textContent = 'Quit';
  showCol(false);
  showSettings(true);
  show(byId('ov'), 'flex');
  suspendAudio();
}

export function resumeGame() {
  if (!PAUSED) return;
  setPaused(false);
  closePanels();
  showCol(true);
  hide(byId('ov'));
  resumeAudio();
}

// ---- the game-over arrangement ----

export function finLayout(on, onePlayer) {
  const heading = byId('ovH');
  const line = byId('ovT');
  const goRow = byId('goRow');
  const dlg = byId('dlg');
  const dlg2 = byId('dlg2');
  const col = byId('col');
  const stats = byId('sts');
  const title = byId('ttl');
  if (!col || !stats || !dlg || !dlg2 || !heading) return;
  if (on) {
    stats.prepend(heading);
    const hero = stats.querySelector('.hero');
    if (hero && line) hero.after(line);
    dlg2.append(goRow);
    hide(dlg);
    col.prepend(stats);
    col.classList.add('fin');
    title?.classList.add('empty');
    col.style.width = onePlayer ? 'min(391px, 92vw)' : 'min(560px, 92vw)';
    col.style.gap = '12px';
    stats.style.width = '100%';
    dlg2.style.width = onePlayer ? '100%' : 'min(391px, 92vw)';
    dlg2.style.alignSelf = onePlayer ? '' : 'center';
  } else {
    if (title) {
      title.prepend(heading);
      heading.textContent = titleText();
    }
    dlg.append(line, byId('ovC'), goRow);
    show(dlg);
    (byId('stk') ?? col).after(stats);
    col.classList.remove('fin');
    title?.classList.remove('empty');
    for (const el of [col, stats, dlg2]) {
      el.style.width = '';
      el.style.gap = '';
      el.style.alignSelf = '';
    }
  }
}

// ---- start-up ----

const onClick = (id, fn) => byId(id)?.addEventListener('click', fn);

export function initOverlay({ start }) {
  onClick('bT', cogClick);
  onClick('bSB', returnToGame);
  onClick('bRs', () => {
    // Only the pause menu offers it: a new run with no frags carried over.
    if (!PAUSED) return;
    resumeGame();
    playerRuns[0].frags = 0;
    start();
  });
  onClick('bQt', (e) => quitClick(e.currentTarget));
  onClick('bQt2', (e) => quitClick(e.currentTarget));
  onClick('wOk', welcomeContinue);
  // The panels that open from Settings: [Back, the Settings button that
  // opens it, the panel (with its companion)].
  for (const [back, opener, ...panel] of [['bHB', 'bHS', 'hsp'], ['bPB', 'bPr', 'prp'], ['bB', 'bA', 'achp'],
    ['bFB', 'bFl', 'flp'], ['bRSB', 'bRS', 'rsp'], ['bThB', 'bTh', 'thp'], ['bChB', 'bCh', 'chp'],
    ['bCB', 'bC', 'crp'], ['bB2', 'bS', 'scp', 'scpv']]) {
    onClick(back, (e) => backToSettings(e, opener, ...panel));
  }
  // The cog looks pressed while a panel is open.
  const timer = setInterval(() => {
    if (QUIT) clearInterval(timer);
    else byId('bT')?.classList.toggle('on', anyPanelOpen());
  }, 60);
}
