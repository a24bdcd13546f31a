// The Gear panel: the preview of the player being edited, the character
// button, the summary and count, and the four item lists (Accessories,
// Skis with its Skis and Snowboards sub-tabs, Hat, Power) as cards.
import { byId, makeEl, show, hide } from '../core/dom.js';
import { kit, playerCount } from '../core/state.js';
import {
  SCARVES, SKIS, HATS, WEAPONS, SCARF_BY_ID, SKI_BY_ID, HAT_BY_ID, BODY, SKI, HAT, POWER, CHAR, HEAD_ACC,
} from '../core/items.js';
import { robotBtn } from '../play/report.js';
import { setFillContext, setFur, fillPx } from '../picture/grid.js';
import { murloStand } from '../picture/figures/characters.js';
import { setPreview } from '../picture/figures/accessories.js';
import { isUnlocked, usable } from './unlocks.js';
import { saveProfile } from './record.js';
import {
  gearFor, setGearPlayer, editingPlayer2, normaliseWorn, nextCharacter, characterUsable, kosherBlock,
  scarfCol, hxCol, SCS, hatOn, skiCol, setScarf, setHatX, setHat, setSki, setWeapon,
} from './gear.js';
import { unlock } from './achievements.js';
import { switchPlayer, playerLabel } from './flag_panel.js';
import { focusKeeper } from '../core/focus_keeper.js';

const DEFAULT_HINT = 'Hover or tap an item to see how to unlock it.';
const TABS = [['acc', 'Accessories'], ['ski', 'Skis'], ['hat', 'Hat'], ['power', 'Power']];
const SUBS = [['skis', 'Skis'], ['boards', 'Snowboards']];
const PREVIEW_W = 32, PREVIEW_H = 38;

let tab = 'acc';
let sub = 'skis';
let el = null;

const capital = (text) => text.charAt(0).toUpperCase() + text.slice(1);
const firstCapital = (text) => text.charAt(0).toUpperCase() + text.slice(1).toLowerCase();
const shortName = (name) => (name.startsWith('No ') ? name : name.replace(/ (Skis|Scarf|Hat|Snowboard)$/, ''));
const isBoard = (id) => id.startsWith('surf');

// ---- the rows of the lists ----

function subText(row) {
  if (!row.usable) return 'Locked: ' + row.hint;
  if (row.id === 'none' || (row.slot === 'ski' && row.id === 'blue')) return 'Default';
  if (row.slot === 'power') {
    if (row.id === 'beer') return 'Hold mouse click to drink';
    if (row.id === 'snow') return 'Unlocked. Click to throw a rock';
    if (row.id === 'saw') return 'Unlocked. Hold mouse click to chainsaw skiers';
    if (row.id === 'flame') return 'Unlocked. Hold mouse click to breathe fire';
  }
  return row.unlock ? 'Unlocked' : 'Available';
}

const rowOf = (slot, item, name = item.name) => ({
  slot, id: item.id, name, short: shortName(name), usable: usable(item), unlock: item.unlock, hint: item.hint,
});
const shownAccessory = (item) => !item.secret || usable(item);

// "No ..." first, then by short and full name; locked rows last.
function sorted(rows) {
  const byName = (a, b) => (b.name.startsWith('No ') - a.name.startsWith('No '))
    || a.short.localeCompare(b.short) || a.name.localeCompare(b.name);
  const list = [...rows].sort(byName);
  return [...list.filter((r) => r.usable), ...list.filter((r) => !r.usable)];
}

function listRows(which) {
  if (which === 'acc') {
    return sorted([{ slot: 'body', id: 'none', name: 'No Scarf', short: 'No Scarf', usable: true, unlock: '', hint: '' },
      ...SCARVES.filter((s) => !s.head && shownAccessory(s)).map((s) => rowOf('body', s))]);
  }
  if (which === 'ski') {
    return sorted(SKIS.map((s) => rowOf('ski', s, s.id === 'surfcool' && !usable(s) ? 'Secret' : s.name)));
  }
  if (which === 'hat') {
    return sorted([...HATS.map((h) => rowOf('hat', h)),
      ...SCARVES.filter((s) => s.head && shownAccessory(s)).map((s) => rowOf('head', s))]);
  }
  return WEAPONS.map((w) => rowOf('power', w));
}

function worn(row) {
  const g = kit.gear;
  switch (row.slot) {
    case 'body': return g[BODY] === row.id;
    case 'head': return g[HEAD_ACC] === row.id;
    case 'hat': return g[HAT] === row.id && (row.id !== 'none' || g[HEAD_ACC] === 'none');
    case 'ski': return g[SKI] === row.id;
    default: return g[POWER] === row.id;
  }
}

const WEAR = { body: setScarf, head: setHatX, hat: setHat, ski: setSki, power: setWeapon };

// ---- building the panel ----

function button(id, text, className) {
  const b = makeEl('button', id, className);
  b.textContent = text;
  return b;
}

function build() {
  const body = byId('scb');
  if (!body) return false;
  el = {};
  const left = makeEl('div', null, 'gleft');
  el.player = button('gpB', '');
  el.player.addEventListener('click', () => switchPlayer());
  el.preview = makeEl('canvas', 'scv');
  el.preview.width = PREVIEW_W;
  el.preview.height = PREVIEW_H;
  el.character = button('chB', '');
  el.character.addEventListener('click', cycleCharacter);
  el.summary = makeEl('p', 'scn');
  el.count = makeEl('p', 'gcnt');
  left.append(el.player, el.preview, el.character, el.summary, el.count);

  const right = makeEl('div', null, 'gright');
  el.text = makeEl('p', 'gpTx');
  el.tabs = makeEl('div', 'gtabs', 'seg');
  for (const [id, name] of TABS) {
    const b = button(null, name, 'gtab');
    b.dataset.tab = id;
    b.addEventListener('click', () => { tab = id; hint(DEFAULT_HINT); renderScarves(); });
    el.tabs.append(b);
  }
  el.subs = makeEl('div', 'gsub', 'seg gsub');
  for (const [id, name] of SUBS) {
    const b = button(null, name, 'gtab');
    b.dataset.sub = id;
    b.addEventListener('click', () => { sub = id; hint(DEFAULT_HINT); renderScarves(); });
    el.subs.append(b);
  }
  el.list = makeEl('div', 'gll', 'gl');
  el.hint = makeEl('p', 'ghint');
  el.hint.textContent = DEFAULT_HINT;
  right.append(el.text, el.tabs, el.subs, el.list, el.hint);

  const wrap = makeEl('div', null, 'gwrap');
  wrap.append(left, right);
  body.replaceChildren(wrap);
  byId('scp')?.addEventListener('mouseleave', () => hint(DEFAULT_HINT));
  return true;
}

function hint(text) {
  if (el) el.hint.textContent = text;
}

// The item lists are drawn afresh on every change (an item worn, a tab or
// the character switched): the card in use hands the keyboard on to the
// new card of the same item.
const keeper = focusKeeper();

function card(row) {
  const b = keeper.mark(makeEl('button', null, row.usable ? '' : 'off'), 'item', row.slot + ':' + row.id);
  if (worn(row)) b.classList.add('sel');
  const name = makeEl('b');
  name.textContent = row.short;
  b.append(name);
  if (!row.usable) {
    const locked = makeEl('small');
    locked.textContent = 'Locked';
    b.append(locked);
  }
  const text = row.name + ' \u2014 ' + subText(row);
  b.addEventListener('mouseenter', () => hint(text));
  b.addEventListener('click', () => {
    hint(text);
    if (row.usable) WEAR[row.slot](row.id);
  });
  return b;
}

// ---- the left column ----

function summary() {
  const g = kit.gear;
  const body = scarfCol() ? firstCapital(SCARF_BY_ID.get(g[BODY]).name) : 'No scarf';
  const ski = usable(SKI_BY_ID.get(g[SKI])) ? SKI_BY_ID.get(g[SKI]) : SKI_BY_ID.get('blue');
  let text = body + ', ' + ski.name.toLowerCase();
  if (hatOn()) text += ', ' + HAT_BY_ID.get(g[HAT]).name.toLowerCase();
  if (hxCol()) text += ', ' + SCARF_BY_ID.get(g[HEAD_ACC]).name.toLowerCase();
  if (g[POWER] === 'flame' && isUnlocked('pyro') && !kosherBlock()) text += ', fire breath';
  return text;
}

// `murloPrev`: the standing figure of the edited player in its worn items,
// still, on a strip of snow.
export function murloPrev(canvas, character) {
  const c = canvas.getContext('2d');
  const w = canvas.width, h = canvas.height;
  const prev = setFillContext(c);
  setPreview(true);
  try {
    c.setTransform(1, 0, 0, 1, 0, 0);
    fillPx(0, 0, w, h, '#f4f8ff');
    fillPx(0, h - 5, w, 5, '#dbe6f6');
    setFur(character);
    const spec = scarfCol();
    murloStand(w >> 1, h - 9, 0, 1, spec, skiCol(), hatOn(), SCS(spec));
  } finally {
    setFur(null);
    setPreview(false);
    setFillContext(prev);
  }
}

function cycleCharacter() {
  gearFor(() => {
    const g = kit.gear;
    g[CHAR] = nextCharacter(g[CHAR]);
    saveProfile();
    if (!editingPlayer2() && g[CHAR] === 'husky') unlock('goodboi');
  });
  renderScarves();
}

// ---- rendering ----

function render() {
  normaliseWorn();
  const g = kit.gear;
  if (!characterUsable(g[CHAR])) g[CHAR] = 'murlo';
  if (playerCount === 2) show(el.player, 'inline-block');
  else hide(el.player);
  el.player.textContent = playerLabel();
  murloPrev(el.preview, g[CHAR]);
  el.character.textContent = 'Character: ' + capital(g[CHAR]);
  el.character.title = isUnlocked('dingo') ? '' : 'Find the fox to unlock the fox model';
  el.summary.textContent = summary();
  const lists = TABS.map(([id]) => listRows(id));
  const all = lists.flat();
  el.count.textContent = all.filter((r) => r.usable).length + ' of ' + all.length + ' unlocked';
  el.text.textContent = 'Select what your ' + g[CHAR] + ' wears.';
  for (const b of el.tabs.children) b.classList.toggle('on', b.dataset.tab === tab);
  el.subs.hidden = tab !== 'ski';
  for (const b of el.subs.children) b.classList.toggle('on', b.dataset.sub === sub);
  let rows = lists[TABS.findIndex(([id]) => id === tab)];
  if (tab === 'ski') rows = rows.filter((r) => isBoard(r.id) === (sub === 'boards'));
  keeper.redraw(() => el.list.replaceChildren(...rows.map(card)));
}

const open = () => byId('scp')?.style.display === 'block';

// `renderScarves()`: the panel for the player it edits, refreshed while it
// is open (opening it renders); the Skiers row follows after each render.
export function renderScarves() {
  if (!open() || (!el && !build())) return;
  if (playerCount !== 2) setGearPlayer(0);
  gearFor(render);
  robotBtn();
}

// The sub-tab chosen on opening follows the worn ski.
export function gearSubTabForSki() {
  gearFor(() => { sub = isBoard(kit.gear[SKI]) ? 'boards' : 'skis'; });
}
