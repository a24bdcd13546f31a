// The pop-up messages of each player: the main one (`say`, `sayCombo`) near
// the bottom, the second one (`say2`) near the skier, and their placement
// clear of the heads-up display on every HUD refresh. Play decides how long a
// message stands (its run's msgTimer and msg2Timer, play/report.js); this
// module shows, places and hides the elements.
import { currentPlayer, playerCount, p2 } from '../core/state.js';
import { nearest } from '../core/numbers.js';
import { byId, show, hide, group } from '../core/dom.js';
import { cssPixelScale } from '../core/view.js';
import { uiScale, screenRect, overlaps, isVisible } from './geometry.js';

const TIMES = '\u00d7';
const MIDDLE_DOT = ' \u00b7 ';
const SAFE_BOTTOM = 'env(safe-area-inset-bottom, 0px)';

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

export function makeP2Popups() {
  const popups = {};
  for (const id of ['msg', 'msg2', 'ivm', 'avd']) {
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

// Player 2 skis as a dog by default, so the messages call it one.
export function dogText(text) {
  return String(text)
    .replace(/\b([Aa])[Nn](\s+)(?=murlo\b)/gi, '$1$2')
    .replace(/\bmurlo\b/gi, (word) => (word[0] === 'M' ? 'Dog' : 'dog'));
}
const forPlayer = (text) => (currentPlayer === 1 ? dogText(text) : String(text));

function bottomAbove(px) {
  return `calc(${SAFE_BOTTOM} + ${px}px)`;
}

function resetMain(el) {
  el.classList.remove('cmb');
  delete el.dataset.top;
  delete el.dataset.left;
  delete el.dataset.kind;
  el.style.whiteSpace = '';
  el.style.textWrap = '';
  el.style.maxWidth = '';
  el.style.opacity = '';
  el.style.left = '';
  el.style.top = 'auto';
  el.style.bottom = bottomAbove(36);
}

// The "kind" look wraps in balanced lines, narrow and centred, a little
// higher; the next pop-up puts all but the centring back.
export function showSay(text, seconds, look) {
  const el = popupEl('msg');
  if (!el) return;
  resetMain(el);
  if (look === 'kind') {
    el.style.textWrap = 'balance';
    el.style.maxWidth = 'min(78vw, 300px)';
    el.style.textAlign = 'center';
    el.style.bottom = bottomAbove(64);
    el.dataset.kind = '1';
  }
  el.textContent = forPlayer(text);
  show(el);
}

// Three lines: "Combo ×3", the trick names and the total.
export function showCombo(names, total, count) {
  const el = popupEl('msg');
  if (!el) return;
  resetMain(el);
  el.classList.add('cmb');
  const head = document.createElement('span');
  head.textContent = forPlayer('Combo ' + TIMES + count);
  const list = document.createElement('span');
  list.className = 'cn';
  list.textContent = forPlayer(names.join(MIDDLE_DOT));
  const sum = document.createElement('span');
  sum.textContent = group(total) + ' points';
  el.replaceChildren(head, list, sum);
  show(el);
}

// Messages that sit a little lower so they do not cover the skier's head.
const LOWER = ['Invincible for', 'Timber!', 'Chainsaw recharged', 'Fire helicopter destroyed',
  'Rescue helicopter destroyed', 'Drone destroyed', 'Roast bird', 'Frag! G', 'Nothing to hit',
  'No helicopter nearby', 'Rip and Tear', 'Fire rescue has been dispatched', 'Close one', 'Whisker',
  'Too close for comfort', 'Nice dodge', 'Barely made it', 'Splinters missed', 'Slippery murlo',
  'That was a fluff', 'Smooth squeeze', 'Rock-solid', 'Thread the needle', 'Not even a scratch',
  'Evil Murlo', 'Mountain Bully', 'Headshot', 'Forest fire', 'Lightning struck', 'Helicopter dispatched',
  'A drone is coming', 'Avalanche stopped', 'A helicopter is already out', 'That hill is far too steep'];
const DATE_START = /^\d\d\/\d\d\/\d\d\d\d/;

function anchorShare() {
  if (playerCount !== 2) return 50;
  return currentPlayer === 1 ? 75 : 25;
}

// placement: absent (normal), any true value (low) or "side".
export function showSay2(text, seconds, placement) {
  const el = popupEl('msg2');
  if (!el) return;
  const shown = forPlayer(text);
  const H = window.innerHeight;
  const base = Math.max(52, nearest(0.3 * H - 17 * cssPixelScale - 46));
  const dy = LOWER.some((p) => shown.startsWith(p)) || DATE_START.test(shown) ? 8 : 0;
  const share = anchorShare();
  const st = el.style;
  st.opacity = '';
  st.transform = '';
  st.left = share + '%';
  let top = null;
  if (placement) {
    st.top = 'auto';
    st.bottom = bottomAbove(104);
  } else if (base - 46 >= 52) {
    top = base - 46 + dy;
  } else if (playerCount === 2) {
    top = base + 46 + dy;
  } else {
    top = base + dy;
    st.left = `calc(${share}% + 140px)`;
    st.transform = 'none';
  }
  if (top !== null) {
    st.top = top + 'px';
    st.bottom = 'auto';
    el.dataset.top = String(top);
    el.dataset.left = st.left;
  } else {
    delete el.dataset.top;
    delete el.dataset.left;
  }
  if (placement === 'side') el.dataset.side = '1';
  else delete el.dataset.side;
  el.textContent = shown;
  show(el);
  if (placement === 'side') placeSide(el, popupEl('msg'), share);
}

// A side message sits on top of the main pop-up, or low when there is none.
function placeSide(el, main, share) {
  const st = el.style;
  st.top = 'auto';
  if (!isVisible(main)) {
    st.left = share + '%';
    st.bottom = bottomAbove(36);
    return;
  }
  const u = uiScale();
  const r = screenRect(main);
  st.bottom = (window.innerHeight - r.top + 6) / u + 'px';
  st.left = (r.left + r.width / 2) / u + 'px';
}

const LIFT_OVER = ['bG', 'sawc', 'sawc2', 'pad', 'stk', 'ind1', 'ind2'];

// Keeps the current player's pop-ups clear of the boxes in `taken` (screen
// rectangles of the HUD panel, its lines and the indicator boxes).
export function layoutPopups(taken) {
  const u = uiScale();
  const H = window.innerHeight;
  const main = popupEl('msg');
  const second = popupEl('msg2');
  if (isVisible(main)) {
    main.style.bottom = bottomAbove(main.dataset.kind ? 64 : 36);
    for (let i = 0; i < 4; i++) {
      const r = screenRect(main);
      let hit = null;
      for (const id of LIFT_OVER) {
        const other = byId(id);
        if (!isVisible(other)) continue;
        const o = screenRect(other);
        if (o.width > 1 && overlaps(r, o)) { hit = o; break; }
      }
      if (!hit) break;
      main.style.bottom = nearest((H - hit.top + 6) / u) + 'px';
    }
  }
  if (isVisible(second) && second.dataset.side === '1') placeSide(second, main, anchorShare());
  for (const el of [main, second]) {
    if (!isVisible(el) || !el.dataset.top) continue;
    keepClear(el, taken, u, H);
    taken.push(screenRect(el));
  }
}

function keepClear(el, taken, u, H) {
  const st = el.style;
  const top = el.dataset.top;
  st.top = top + 'px';
  st.left = el.dataset.left || '';
  st.opacity = '';
  const c = cssPixelScale;
  for (let i = 0; i < 8; i++) {
    const r = screenRect(el);
    const hit = taken.find((t) => overlaps(r, t));
    if (!hit) return;
    const before = st.top;
    st.top = nearest((hit.bottom + 6) / u) + 'px';
    const moved = screenRect(el);
    const cx = moved.left + moved.width / 2;
    const zone = { left: cx - 10 * c, right: cx + 10 * c, top: 0.3 * H - 19 * c, bottom: 0.3 * H + 8 * c };
    if (overlaps(moved, zone)) {
      st.top = before;
      const right = hit.right + 6 + moved.width;
      if (right <= window.innerWidth) st.left = nearest((hit.right + 6 + moved.width / 2) / u) + 'px';
      else st.opacity = '0.35';
      return;
    }
  }
}
