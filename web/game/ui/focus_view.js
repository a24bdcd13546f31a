// The keyboard's focus in full sight. An engine scrolls a control that takes
// the focus only until it touches the edge of the box that scrolls it, and
// the HUD's buttons stand over the overlay's windows there: the last flag of
// the Flag panel came to rest under "Fast (F)", its name and the corner of
// its focus ring covered. A control the keyboard focuses is scrolled wholly
// into view, its ring too, clear of those buttons.
import { byId } from '../core/dom.js';
import { scrollers } from '../core/scroll_keys.js';
import { screenRect, isVisible } from './geometry.js';

// The HUD's buttons and lines, which lie over the overlay.
const OVER_OVERLAY = ['bT', 'pad', 'bG', 'sawc', 'sawc2', 'bac'];
// Room for the widest focus ring (2 px drawn 2 px out) and a little air.
const RING = 6;

// How many screen pixels one of the box's own pixels takes, zoomed.
const zoomOf = (box) => screenRect(box).height / box.offsetHeight || 1;

function grown(r) {
  return { top: r.top - RING, bottom: r.bottom + RING, left: r.left - RING, right: r.right + RING };
}

// Where `box` shows `r` with nothing over it, as [top, bottom] in screen
// pixels: the part of the box inside the window, less the HUD's buttons in
// `r`'s columns (those in the box's upper half take its top, the others its
// bottom).
function clearSpan(box, r) {
  const z = zoomOf(box);
  const inside = screenRect(box).top + box.clientTop * z;
  let top = Math.max(0, inside);
  let bottom = Math.min(window.innerHeight, inside + box.clientHeight * z);
  const middle = (top + bottom) / 2;
  for (const id of OVER_OVERLAY) {
    const hud = byId(id);
    if (!isVisible(hud) || getComputedStyle(hud).visibility === 'hidden') continue;
    const h = screenRect(hud);
    if (h.right <= r.left || r.right <= h.left || h.bottom <= top || bottom <= h.top) continue;
    if ((h.top + h.bottom) / 2 < middle) top = Math.max(top, h.bottom);
    else bottom = Math.min(bottom, h.top);
  }
  return [top, bottom];
}

// Scrolls `box` so that `el` moves up by `shift` screen pixels. How far one
// of the box's own pixels moves on the screen depends on its zoom and on the
// engine, so the first move is measured and put right.
function scrollBy(box, el, shift) {
  const from = box.scrollTop;
  const at = screenRect(el).top;
  box.scrollTop = from + shift / zoomOf(box);
  const moved = at - screenRect(el).top;
  const went = box.scrollTop - from;
  if (moved && went && Math.abs(moved - shift) > 0.5) box.scrollTop = from + (went * shift) / moved;
}

// `bringIntoView(el)`: each box that scrolls it, nearest first. A control
// too tall for the room is left as the engine placed it.
export function bringIntoView(el) {
  for (const box of scrollers(el)) {
    const r = grown(screenRect(el));
    const [top, bottom] = clearSpan(box, r);
    if (r.bottom - r.top > bottom - top) return;
    if (r.top < top) scrollBy(box, el, r.top - top);
    else if (r.bottom > bottom) scrollBy(box, el, r.bottom - bottom);
  }
}

// Only the keyboard's focus: a click's own focus never moves what it
// clicks, or the press would end on another control.
export function keepFocusInView() {
  document.addEventListener('focusin', (e) => {
    const el = e.target;
    if (el instanceof Element && el.matches(':focus-visible')) bringIntoView(el);
  });
}
