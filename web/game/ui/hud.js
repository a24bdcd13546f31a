// The heads-up display: each player's panel of time, distance, speed and
// style, the avalanche and invincibility lines, the power and inventory
// lines, refreshed ten times a second of frame time; and the buttons over
// the picture (the cog, Inventory, Fast and Sound).
import { currentRun, currentPlayer, playerCount, playerRuns, withP, isBusyMode } from '../core/state.js';
import { byId, group } from '../core/dom.js';
import { nearest } from '../core/numbers.js';
import { formatTime, runScore } from '../play/score.js';
import { seaStart } from '../world/constants.js';
import { flameOk, sawOk, sawLeft, SAWMAX } from '../play/powers.js';
import { bloodAlcohol, fuzz } from '../play/beer.js';
import { toggleFast } from '../play/physics.js';
import { throwGrenade } from '../play/frags.js';
import { toggleMute } from '../sound/audio.js';
import { popupEl, layoutPopups } from './popups.js';
import { uiScale, screenRect, isVisible } from './geometry.js';

let hudTimer = 0;
// A caller that wants the panels written now sets the timer to 0 first.
export function hudNow() {
  hudTimer = 0;
  hud(1);
}

const inPlayOrCrash = (run) => isBusyMode(run.mode);

function setText(el, text) {
  if (el && el.textContent !== text) el.textContent = text;
}
function setDisplay(el, display) {
  if (el && el.style.display !== display) el.style.display = display;
}

// The gap to an avalanche in metres, or null when the run has none in play.
function avalancheGap(run) {
  if (!run.avalanche || !inPlayOrCrash(run)) return null;
  return Math.max(0, nearest((run.y - run.avalanche.y) / 6));
}

function avalancheColour(gap) {
  return gap < 25 ? '#ff9c9c' : gap < 50 ? '#ffe08a' : '#c0c0c0';
}

function placeLines(panel, avd, ivm, two, u) {
  for (const el of [avd, ivm]) {
    if (!el) continue;
    if (two) {
      const r = screenRect(panel);
      el.style.left = r.left / u + 'px';
      el.style.transform = 'none';
    } else if (el.style.left || el.style.transform || el.style.top) {
      el.style.left = '';
      el.style.transform = '';
      el.style.top = '';
    }
  }
}

function below(el, u) {
  return screenRect(el).bottom / u + 6 + 'px';
}

// One player's lines; `suffix` is "" for player 1 and "2" for player 2.
function playerLines(suffix) {
  const run = currentRun;
  const two = playerCount === 2;
  const one = suffix === '';
  setText(byId('hT' + suffix), formatTime(run.runTime));
  setText(byId('hD' + suffix), Math.max(0, Math.floor(run.y / 6)) + 'm');
  setText(byId('hS' + suffix), nearest(run.speed / 6) + 'm/s');
  setText(byId('hY' + suffix), group(runScore(run).pts));

  const burnt = flameOk() && !!run.burntEver;
  setDisplay(byId('hFr' + suffix), burnt ? 'flex' : 'none');
  if (burnt) setText(byId('hF' + suffix), String(run.treesBurnt || 0));

  const saw = byId(one ? 'sawc' : 'sawc2');
  const sawShown = sawOk() && inPlayOrCrash(run) && (one || two);
  if (sawShown) {
    setText(saw, 'Chainsaw: ' + sawLeft() + ' / ' + SAWMAX);
    setDisplay(saw, 'block');
  } else setDisplay(saw, 'none');

  const u = uiScale();
  const panel = byId(one ? 'hud' : 'hud2');
  const avd = popupEl('avd');
  const ivm = popupEl('ivm');
  placeLines(panel, avd, ivm, two, u);

  // Invincibility.
  if (run.invincible > 0 && inPlayOrCrash(run)) {
    if (!ivm.firstChild || ivm.childNodes.length !== 2) {
      ivm.replaceChildren(document.createElement('span'), document.createElement('span'));
      ivm.firstChild.textContent = 'Invincible';
    }
    setText(ivm.lastChild, (nearest(run.invincible * 10) / 10).toFixed(1) + 's');
    setDisplay(ivm, two ? 'flex' : 'block');
    if (isVisible(avd)) ivm.style.top = below(avd, u);
    else if (two) ivm.style.top = avd.style.top;
  } else setDisplay(ivm, 'none');

  if (one) {
    const frags = byId('bG');
    const n = run.frags || 0;
    if (n > 0) {
      setText(frags, 'Inventory: ' + n + (n === 1 ? ' Frag' : ' Frags'));
      setDisplay(frags, 'block');
    } else setDisplay(frags, 'none');
    if (saw) saw.style.bottom = isVisible(frags) ? 'calc(env(safe-area-inset-bottom, 0px) + 56px)' : '';
    const cog = byId('bT');
    if (cog && cog.style.visibility !== 'visible') cog.style.visibility = 'visible';
  }

  // Avalanche.
  const gap = avalancheGap(run);
  if (gap !== null) {
    const word = run.avalanche.y >= seaStart ? 'Tsunami' : 'Avalanche';
    setText(avd, word + ' ' + gap + (two ? 'm' : 'm behind'));
    let worst = gap;
    if (two) {
      const other = avalancheGap(playerRuns[1 - currentPlayer]);
      if (other !== null) worst = Math.min(worst, other);
    }
    avd.style.background = avalancheColour(worst);
    setDisplay(avd, two ? 'flex' : 'block');
  } else setDisplay(avd, 'none');
  if (two) {
    const ivmShown = isVisible(ivm);
    if (ivmShown) ivm.style.top = below(panel, u);
    if (isVisible(avd)) avd.style.top = below(ivmShown ? ivm : panel, u);
  }

  const taken = [];
  for (const el of [panel, ivm, avd]) if (isVisible(el)) taken.push(screenRect(el));
  if (one) for (const id of ['ind1', 'ind2']) { const el = byId(id); if (isVisible(el)) taken.push(screenRect(el)); }
  layoutPopups(taken);
}

const p2Lines = () => playerLines('2');

// Player 1's drunkenness, over the frags button when that is shown, and the
// blur it puts on the picture.
let canvasFilter = '';
function drunkLine() {
  const el = byId('bac');
  if (el && bloodAlcohol > 0.0005 && playerRuns[0].mode === 'play') {
    setText(el, 'Drunkenness ' + bloodAlcohol.toFixed(3));
    const bottom = isVisible(byId('bG')) ? 'calc(env(safe-area-inset-bottom, 0px) + 53px)' : '';
    if (el.style.bottom !== bottom) el.style.bottom = bottom;
    setDisplay(el, 'block');
  } else setDisplay(el, 'none');
  const filter = fuzz();
  const canvas = byId('c');
  if (canvas && filter !== canvasFilter) {
    canvasFilter = filter;
    canvas.style.filter = filter;
  }
}

// Called once per frame with the frame's time step.
export function hud(dt) {
  hudTimer -= dt;
  if (hudTimer > 0) return;
  hudTimer = 0.1;
  playerLines('');
  drunkLine();
  const two = playerCount === 2;
  setDisplay(byId('hP1'), two ? 'flex' : 'none');
  const p1 = byId('hud');
  const p2 = byId('hud2');
  if (two) {
    const hidden = byId('ov')?.style.display === 'flex';
    setDisplay(p1, hidden ? 'none' : 'block');
    setDisplay(p2, hidden ? 'none' : 'block');
    withP(1, p2Lines);
  } else {
    setDisplay(p2, 'none');
    setDisplay(p1, 'block');
  }
  showFast();
}

// The Fast button looks pressed while player 1 is in fast mode.
function showFast() {
  byId('bF')?.classList.toggle('on', !!playerRuns[0].fast);
}

// The cog sits below the best panel, which the style sheet never shows, so
// in practice at the top right.
export function placeCog() {
  const cog = byId('bT');
  const best = byId('hi');
  if (!cog) return;
  const top = isVisible(best) ? (screenRect(best).bottom + 10) / uiScale() + 'px' : '';
  if (cog.style.top !== top) cog.style.top = top;
}

// The buttons drop the focus they take, so Space goes on meaning "hop".
export function attachHudButtons() {
  byId('bF')?.addEventListener('click', (e) => {
    e.currentTarget.blur();
    toggleFast();
    showFast();
  });
  byId('bG')?.addEventListener('click', (e) => {
    e.currentTarget.blur();
    throwGrenade();
  });
  byId('bM')?.addEventListener('click', (e) => {
    e.currentTarget.blur();
    toggleMute();
  });
}
