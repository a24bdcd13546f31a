// The pop-up messages of each player: the main one ("msg"), the second one
// ("msg2") and player 2's copies of all four. Play decides how long a message
// stands (its run's msgTimer and msg2Timer, play/report.js); this module
// shows and hides the elements.
import { currentPlayer, p2 } from '../core/state.js';
import { byId, show, hide } from '../core/dom.js';

const POPUP_IDS = ['msg', 'msg2', 'ivm', 'avd'];

// The pop-up element of that id for the player being stepped or drawn.
export function popupEl(id) {
  if (currentPlayer === 1) return p2.popups?.[id] ?? null;
  return byId(id);
}

export function hidePopup(id) {
  hide(popupEl(id));
}

// Both message pop-ups of the current player.
export function hidePopups() {
  hidePopup('msg');
  hidePopup('msg2');
}

export function hideP2Popups() {
  for (const el of Object.values(p2.popups ?? {})) hide(el);
}

export function showSay(text) {
  const el = popupEl('msg');
  if (!el) return;
  el.textContent = text;
  show(el);
}

export function showSay2(text, seconds, placement) {
  const el = popupEl('msg2');
  if (!el) return;
  el.textContent = text;
  el.classList.toggle('low', !!placement && placement !== 'side');
  el.classList.toggle('side', placement === 'side');
  show(el);
}

export function showCombo() {}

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
