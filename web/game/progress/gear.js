// What a player wears: the queries the figures and the simulation ask
// (through core/progression.js), the rules that keep a worn set sensible,
// and the item setters of the Gear panel, which act on player 2's gear while
// the panel edits player 2.
import { kit, p2, playerCount, withP } from '../core/state.js';
import { storeSetJSON } from '../core/storage.js';
import { DEFAULT_SKI } from '../core/gear.js';
import {
  SCARF_BY_ID, SKI_BY_ID, HAT_BY_ID, CHARACTER_BY_ID,
  BODY, SKI, HAT, POWER, CHAR, HEAD_ACC, isAccessory, isSki, isHat, isPower, isCharacter,
} from '../core/items.js';
import { isUnlocked, usable } from './unlocks.js';
import { saveProfile } from './record.js';
import { views } from './views.js';

// ---- the figures' specs, made once per item ----

// [main, second] with at most one kind mark: acc (the item id), mask, snork
// or belt; no mark is a scarf.
function specOf(item) {
  const spec = [item.colours[0], item.colours[1]];
  if (item.kind === 'acc') spec.acc = item.id;
  else if (item.kind !== 'scarf') spec[item.kind] = 1;
  return Object.freeze(spec);
}
const SPECS = new Map([...SCARF_BY_ID.values()].map((item) => [item.id, specOf(item)]));
const BEER_SPEC = Object.freeze(Object.assign(['#d9a21c', '#c8281f'], { acc: 'beer' }));
const HEAD_KINDS = new Set(['acc', 'mask', 'snork']);
const DRAWN_HATS = new Set(['santa', 'struto', 'cyborg', 'crown', 'wizard', 'tophat', 'halo', 'cowboy',
  'cone', 'bucket', 'chef', 'beanieb', 'beanier', 'beanieg']);

// The body item's spec, or null when none is worn or it is not usable.
export function scarfCol() {
  const id = kit.gear[BODY];
  return usable(SCARF_BY_ID.get(id)) ? SPECS.get(id) : null;
}
// The head item's spec (accessories, masks and snorkels only).
export function hxCol() {
  const id = kit.gear[HEAD_ACC];
  const item = SCARF_BY_ID.get(id);
  return usable(item) && HEAD_KINDS.has(item.kind) ? SPECS.get(id) : null;
}

// The worn pieces in drawing order: body, head, and the beer can when that
// is the power. Lists are kept per combination so drawing allocates nothing.
const pieceLists = new Map();
const NOTHING = {};
export function SCS(body) {
  const head = hxCol();
  const beer = kit.gear[POWER] === 'beer';
  let byHead = pieceLists.get(body ?? NOTHING);
  if (!byHead) pieceLists.set(body ?? NOTHING, (byHead = new Map()));
  let pair = byHead.get(head ?? NOTHING);
  if (!pair) byHead.set(head ?? NOTHING, (pair = [null, null]));
  const at = beer ? 1 : 0;
  if (!pair[at]) pair[at] = Object.freeze([body, head, beer ? BEER_SPEC : null].filter(Boolean));
  return pair[at];
}

export function hatOn() {
  const id = kit.gear[HAT];
  return DRAWN_HATS.has(id) && usable(HAT_BY_ID.get(id)) ? id : null;
}

export function skiCol() {
  const item = SKI_BY_ID.get(kit.gear[SKI]);
  return usable(item) ? item.spec : DEFAULT_SKI;
}

// The accessory `id` is worn (either slot) and usable.
export function accessoryOn(id) {
  const g = kit.gear;
  return (g[BODY] === id || g[HEAD_ACC] === id) && usable(SCARF_BY_ID.get(id));
}
export function kippahOn() {
  return kit.gear[HEAD_ACC] === 'kippah' && usable(SCARF_BY_ID.get('kippah'));
}
// The kippah keeps fire breath from being used.
export function kosherBlock() {
  return kippahOn() && kit.gear[POWER] === 'flame' && isUnlocked('pyro');
}

export const characterUsable = (id) => usable(CHARACTER_BY_ID.get(id));

// ---- keeping a worn set sensible ----

// Equipping a set (a player switch, a profile load): six slots, each naming
// an item of its kind, and a character the profile has unlocked.
export function equipGear(gear) {
  if (gear.length < 6) gear.push('none');
  if (!isAccessory(gear[BODY]) && gear[BODY] !== 'beer') gear[BODY] = 'none';
  if (!isSki(gear[SKI])) gear[SKI] = 'blue';
  if (!isHat(gear[HAT])) gear[HAT] = 'none';
  if (!isPower(gear[POWER])) gear[POWER] = 'none';
  if (!isCharacter(gear[CHAR]) || !characterUsable(gear[CHAR])) gear[CHAR] = 'murlo';
  if (!isAccessory(gear[HEAD_ACC]) || !SCARF_BY_ID.get(gear[HEAD_ACC]).head) gear[HEAD_ACC] = 'none';
  kit.gear = gear;
}

// The rules applied on every Gear render: no camera with the beer can, the
// older body item "beer" becomes the power, a head item leaves the body slot
// (for the head slot when that is free), and no hat with a head item.
export function normaliseWorn(g = kit.gear) {
  if (g[BODY] === 'camera' && g[POWER] === 'beer') g[POWER] = 'none';
  if (g[BODY] === 'beer') {
    g[BODY] = 'none';
    g[POWER] = 'beer';
  }
  const body = SCARF_BY_ID.get(g[BODY]);
  if (body?.head) {
    if (g[HEAD_ACC] === 'none') g[HEAD_ACC] = body.id;
    g[BODY] = 'none';
  }
  if (g[HEAD_ACC] !== 'none' && g[HAT] !== 'none') g[HAT] = 'none';
}

// ---- whose gear the Gear and Flag panels edit ----

export let gearPlayer = 0;
export function setGearPlayer(i) {
  gearPlayer = i === 1 && playerCount === 2 ? 1 : 0;
}
export const editingPlayer2 = () => gearPlayer === 1 && playerCount === 2;

// `gearFor`: runs a gear edit on player 2's gear while the panels edit
// player 2: player 2 is entered for the edit (so nothing is saved to the
// profile) and player 1 comes back even when the edit throws; the new set
// is then stored. Otherwise, or inside such an edit, the edit runs directly.
let editing = false;
export function gearFor(edit) {
  if (!editingPlayer2() || editing) return edit();
  editing = true;
  let result;
  try {
    result = withP(1, edit);
  } finally {
    editing = false;
  }
  storeSetJSON('murloski-p2gear', p2.gear);
  return result;
}

// ---- the setters ----

function changed() {
  saveProfile();
  views.renderScarves();
}

export function wearBody(id) {
  if (id !== 'none' && !isAccessory(id)) return;
  const g = kit.gear;
  g[BODY] = id;
  if (id === 'camera' && g[POWER] === 'beer') g[POWER] = 'none';
}
function wearHead(id) {
  if (id !== 'none' && !SCARF_BY_ID.get(id)?.head) return;
  kit.gear[HEAD_ACC] = id;
  if (id !== 'none') kit.gear[HAT] = 'none';
}
export function wearHat(id) {
  if (!isHat(id)) return;
  kit.gear[HAT] = id;
  kit.gear[HEAD_ACC] = 'none';
}
export function wearSki(id) {
  if (isSki(id)) kit.gear[SKI] = id;
}
export function wearPower(id) {
  if (!isPower(id)) return;
  kit.gear[POWER] = id;
  if (id === 'beer' && kit.gear[BODY] === 'camera') kit.gear[BODY] = 'none';
}

export const setScarf = (id) => gearFor(() => { wearBody(id); changed(); });
export const setHatX = (id) => gearFor(() => { wearHead(id); changed(); });
export const setHat = (id) => gearFor(() => { wearHat(id); changed(); });
export const setSki = (id) => gearFor(() => { wearSki(id); changed(); });
export const setWeapon = (id) => gearFor(() => { wearPower(id); changed(); });

// The character button: murlo, husky, then the fox and the rabbit once
// unlocked, back to murlo. Returns the new character.
export function nextCharacter(id) {
  const order = ['murlo', 'husky', 'fox', 'rabbit'].filter(characterUsable);
  return order[(order.indexOf(id) + 1) % order.length];
}
