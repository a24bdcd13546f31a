// The toast line: queued notes shown one at a time for 3.2 s each, kept
// clear of the pop-up messages.
import { byId, show, hide } from '../core/dom.js';
import { QUIT } from '../core/state.js';
import { screenRect, overlaps, isVisible } from './geometry.js';

const SHOW_MS = 3200;
// Entries [achievement id or "", title, text].
export const toastQueue = [];
let showing = false;

function queueToast(achievementId, title, text) {
  toastQueue.push([achievementId || '', String(title), String(text)]);
}

// Queues a line and starts the queue when no toast is showing.
export function showToast(achievementId, title, text) {
  queueToast(achievementId, title, text);
  if (!showing) nextToast();
}

export function nextToast() {
  const el = byId('toast');
  const entry = toastQueue.shift();
  if (!entry || !el) {
    hide(el);
    showing = false;
    return;
  }
  const [id, title, text] = entry;
  el.textContent = (id ? 'Achievement unlocked: ' : '') + title + ' \u2014 ' + text;
  el.style.bottom = '';
  show(el);
  showing = true;
  setTimeout(nextToast, SHOW_MS);
}

const POPUPS = ['msg', 'msg2', 'p2msg', 'p2msg2'];

// Lifts the toast over any pop-up it would cover.
function keepToastClear() {
  const el = byId('toast');
  if (!isVisible(el)) return;
  el.style.bottom = '';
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

export function startToastWatch() {
  const timer = setInterval(() => {
    if (QUIT) clearInterval(timer);
    else keepToastClear();
  }, 80);
}
