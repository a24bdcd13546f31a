// The toast line: queued notes shown one at a time for 3.2 s each, kept
// clear of the pop-up messages, and of the overlay's windows: the open
// panels and dialogs, the start dialog and a run's result.
import { byId, show, hide } from '../core/dom.js';
import { QUIT } from '../core/state.js';
import { screenRect, overlaps, isVisible } from './geometry.js';
import { openMenuRects, watchMenus } from './menu_windows.js';

const SHOW_MS = 3200;
// Entries [achievement id or "", title, text].
export const toastQueue = [];
let showing = false;
// The toast's time runs only while it can be seen: with no place clear of
// the open windows it is held (kept out of sight, its time standing) until
// one frees up or they close.
let timer = 0;
let timeLeft = 0;
let shownSince = 0;
let held = false;

function queueToast(achievementId, title, text) {
  toastQueue.push([achievementId || '', String(title), String(text)]);
}

// Queues a line and starts the queue when no toast is showing.
export function showToast(achievementId, title, text) {
  queueToast(achievementId, title, text);
  if (!showing) nextToast();
}

function runTime() {
  shownSince = performance.now();
  clearTimeout(timer);
  timer = setTimeout(nextToast, timeLeft);
}

export function nextToast() {
  const el = byId('toast');
  const entry = toastQueue.shift();
  clearTimeout(timer);
  held = false;
  if (!entry || !el) {
    hide(el);
    showing = false;
    return;
  }
  const [id, title, text] = entry;
  el.textContent = (id ? 'Achievement unlocked: ' : '') + title + ' \u2014 ' + text;
  el.style.visibility = '';
  show(el);
  showing = true;
  timeLeft = SHOW_MS;
  runTime();
  placeToast();
}

function hold(el) {
  if (held) return;
  held = true;
  el.style.visibility = 'hidden';
  clearTimeout(timer);
  timeLeft = Math.max(0, timeLeft - (performance.now() - shownSince));
}

function release(el) {
  if (!held) return;
  held = false;
  el.style.visibility = '';
  runTime();
}

function resetPlace(st) {
  for (const key of ['top', 'bottom', 'left', 'right', 'transform', 'width', 'margin']) st[key] = '';
}

const POPUPS = ['msg', 'msg2', 'p2msg', 'p2msg2'];

// Lifts the toast over any pop-up it would cover.
function liftOverPopups(el) {
  const H = window.innerHeight;
  for (let i = 0; i < 4; i++) {
    const r = screenRect(el);
    const z = el.offsetWidth ? r.width / el.offsetWidth : 1;
    let highest = null;
    for (const id of POPUPS) {
      const p = byId(id);
      if (!isVisible(p)) continue;
      const pr = screenRect(p);
      if (pr.width <= 0 || pr.height <= 0 || !overlaps(r, pr)) continue;
      if (!highest || pr.top < highest.top) highest = pr;
    }
    if (!highest) return;
    el.style.bottom = (H - highest.top + 8) / z + 'px';
  }
}

const GAP = 8;
// Narrower than this beside the windows, a toast would be a column of words.
const NARROWEST_SIDE = 140;
// The buttons that stay over the overlay: the cog, Fast and Sound, Inventory.
const HUD_BUTTONS = ['bT', 'pad', 'bG'];

// A place for the toast clear of the open windows and the HUD's buttons,
// inside the window: its own place, else under the windows, else above
// them, else beside them on the wider side. False when there is none.
function placeClearOf(el, windows) {
  const st = el.style;
  const W = window.innerWidth;
  const H = window.innerHeight;
  const taken = [...windows];
  for (const id of HUD_BUTTONS) {
    const b = byId(id);
    if (!isVisible(b)) continue;
    const r = screenRect(b);
    if (r.width > 0 && r.height > 0) taken.push(r);
  }
  const fits = () => {
    const r = screenRect(el);
    return r.top >= 0 && r.left >= 0 && r.right <= W && r.bottom <= H && !taken.some((t) => overlaps(r, t));
  };
  resetPlace(st);
  if (fits()) return true;
  const z = el.offsetWidth ? screenRect(el).width / el.offsetWidth : 1;
  const box = {
    left: Math.min(...windows.map((w) => w.left)), right: Math.max(...windows.map((w) => w.right)),
    top: Math.min(...windows.map((w) => w.top)), bottom: Math.max(...windows.map((w) => w.bottom)),
  };
  st.top = (box.bottom + GAP) / z + 'px';
  st.bottom = 'auto';
  if (fits()) return true;
  resetPlace(st);
  st.bottom = (H - box.top + GAP) / z + 'px';
  if (fits()) return true;
  const sides = [[0, box.left], [box.right, W]].sort((a, b) => (b[1] - b[0]) - (a[1] - a[0]));
  for (const [from, to] of sides) {
    if (to - from < NARROWEST_SIDE + 2 * GAP) continue;
    resetPlace(st);
    // As wide as its text within the side, and centred there.
    Object.assign(st, { left: (from + GAP) / z + 'px', right: (W - to + GAP) / z + 'px', transform: 'none', width: 'fit-content', margin: '0 auto' });
    if (fits()) return true;
  }
  resetPlace(st);
  return false;
}

// Places the showing toast: over the slope clear of the pop-ups; with the
// overlay's windows showing, clear of them, or held while there is no room
// for it.
export function placeToast() {
  const el = byId('toast');
  if (!showing || !el) return;
  const windows = openMenuRects();
  if (!windows.length) {
    release(el);
    resetPlace(el.style);
    liftOverPopups(el);
    return;
  }
  if (placeClearOf(el, windows)) release(el);
  else hold(el);
}

export function startToastWatch() {
  watchMenus(placeToast);
  const watch = setInterval(() => {
    if (QUIT) clearInterval(watch);
    else placeToast();
  }, 80);
}
