// The game's thirty stored keys and one reader for each. A reader turns the
// stored text (null when the key is missing or the store cannot be read)
// into a value of the right shape: anything stored by another version, a
// broken write or a curious user falls back to that key's default, field by
// field where the value is a record. Ids are checked against their own
// tables, and keyed records come back as Maps, so a stored name such as
// "__proto__" is an ordinary name.
import { storeGet } from './storage.js';
import {
  isAccessory, isHeadItem, isHat, isPower, isCharacter, mapSkiId, DEFAULT_SKI_ID,
} from './items.js';
import { isFlag } from './flag_list.js';

export const NAME_MAX = 24;
export const DEFAULT_NAME = 'Mr. Murloton';
// Names older versions stored when the player typed none. A player may pick
// them too: a profile slot holding one says it is a profile's name.
const LEGACY_DEFAULT_NAMES = new Set(['Murlo', 'Pancake', 'Player']);

// Cut to at most n UTF-16 units (as a text field's maxlength counts), never
// leaving half of a surrogate pair at the end.
function cutText(text, n = NAME_MAX) {
  if (text.length <= n) return text;
  const cut = text.slice(0, n);
  const last = cut.charCodeAt(n - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, n - 1) : cut;
}
export const cleanName = (value) => cutText(String(value).trim());

// Characters that show nothing on their own: spaces of every width, controls,
// and the marks that draw nothing (zero-width space, joiners, word joiner,
// byte-order mark, soft hyphen, Hangul fillers, direction marks, variation
// selectors, tags and the like); and the few that draw an empty cell though
// they are ordinary characters: the Braille blank and the interlinear
// annotation and object replacement marks.
const INVISIBLE = /[\p{White_Space}\p{Cc}\p{Default_Ignorable_Code_Point}\u2800\ufff9-\ufffc]/gu;
// The name a player typed, trimmed and cut as stored; "" when nothing of it
// would show, so such a name is refused as one of spaces is.
export function typedName(text) {
  const name = cleanName(text ?? '');
  return name.replace(INVISIBLE, '') ? name : '';
}

function parseJSON(text) {
  if (typeof text !== 'string') return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

function plainRecord(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? value : null;
}

const count = (v) => (typeof v === 'number' && Number.isFinite(v) && v >= 0 ? v : 0);

// The own keys of a stored {id: 1} object that `isKnown` accepts; a Set, so
// no id can reach an object's prototype.
export function readIdSet(value, isKnown) {
  const set = new Set();
  const o = plainRecord(value);
  if (!o) return set;
  for (const id of Object.keys(o)) if (o[id] && isKnown(id)) set.add(id);
  return set;
}

// ---- records inside the keys ----

// `HighScore` {dist, style, name}.
export function readHighScore(value) {
  const o = plainRecord(value) ?? {};
  return { dist: count(o.dist), style: count(o.style), name: typeof o.name === 'string' ? cleanName(o.name) : '' };
}
// `DailyBest` {dist, pts, name}.
function readDailyBest(value) {
  const o = plainRecord(value) ?? {};
  return { dist: count(o.dist), pts: count(o.pts), name: typeof o.name === 'string' ? cleanName(o.name) : '' };
}

// `ProfileStats`: the counters that are counts, and `flags` as a Set of flag
// ids. A counter that is not a count is left out (reads as 0).
const STAT_COUNTERS = ['tricks', 'cannon', 'super', 'cork', 'trees', 'rocks', 'cooked', 'sawk'];
export function readStats(value) {
  const stats = { tricks: 0, cannon: 0, super: 0 };
  const o = plainRecord(value);
  if (!o) return stats;
  for (const k of STAT_COUNTERS) if (Object.hasOwn(o, k) && count(o[k]) > 0) stats[k] = count(o[k]);
  const flags = readIdSet(o.flags, isFlag);
  if (flags.size) stats.flags = flags;
  return stats;
}

// Birthday text NNNN-NN-NN; whether it is a real, allowed date is the
// profile's own check.
const BIRTHDAY_FORM = /^\d{4}-\d{2}-\d{2}$/;

// One `ProfileRecord`, each field checked on its own: a field that is
// absent or not of its kind is undefined (the profile load then applies
// that field's default), the rest of the record stands.
export function readProfileRecord(value) {
  const o = plainRecord(value) ?? {};
  const own = (k) => (Object.hasOwn(o, k) ? o[k] : undefined);
  const pick = (k, ok) => (ok(own(k)) ? own(k) : undefined);
  return {
    ach: plainRecord(own('ach')) ? own('ach') : undefined,
    stat: plainRecord(own('stat')) ? own('stat') : undefined,
    scarf: pick('scarf', (v) => v === 'none' || v === 'beer' || isAccessory(v)),
    hatx: pick('hatx', isHeadItem),
    ski: typeof own('ski') === 'string' ? mapSkiId(own('ski')) : undefined,
    hat: pick('hat', isHat),
    char: pick('char', isCharacter),
    wp: pick('wp', isPower),
    flag: Object.hasOwn(o, 'flag') ? (isFlag(o.flag) ? o.flag : 'none') : undefined,
    bday: pick('bday', (v) => typeof v === 'string' && BIRTHDAY_FORM.test(v)) ?? '',
    bhide: own('bhide') === true,
    codes: plainRecord(own('codes')) ? own('codes') : undefined,
  };
}

// ---- the keys ----

// "murloski-profiles": profile key -> stored record, as stored (records are
// checked when loaded, so one broken record never costs the others).
export function readProfiles(text) {
  const store = new Map();
  const o = plainRecord(parseJSON(text));
  if (o) for (const key of Object.keys(o)) store.set(key, o[key]);
  return store;
}

// "murloski-slots": exactly five names, "" for an empty slot.
export function readSlots(text) {
  const value = parseJSON(text);
  const slots = ['', '', '', '', ''];
  if (!Array.isArray(value)) return slots;
  for (let i = 0; i < 5 && i < value.length; i++) {
    const v = value[i];
    slots[i] = typeof v === 'string' || typeof v === 'number' || typeof v === 'boolean' ? cleanName(v) : '';
  }
  return slots;
}

// "murloski-name", with the slots as read: an older version's default name
// reads as none unless a slot holds it (compared as profile keys are).
export function readName(text, slots) {
  if (typeof text !== 'string') return '';
  const key = text.toLowerCase();
  const held = slots.some((s) => s && s.toLowerCase() === key);
  return LEGACY_DEFAULT_NAMES.has(text) && !held ? '' : cutText(text);
}
export const readWelcome = (text) => text === '1';
export const readFlag = (text) => (isFlag(text) ? text : 'none');

// "murloski-p2gear": six slots; 4 stored items get the husky, 5 no head
// accessory; each slot that does not name an item of its kind takes the
// default of that slot.
const P2_GEAR_DEFAULT = Object.freeze(['none', DEFAULT_SKI_ID, 'none', 'none', 'husky', 'none']);
export function readP2Gear(text) {
  const value = parseJSON(text);
  if (!Array.isArray(value) || value.length < 4 || value.length > 6) return [...P2_GEAR_DEFAULT];
  const [body, ski, hat, power, character = 'husky', head = 'none'] = value;
  return [
    body === 'none' || body === 'beer' || isAccessory(body) ? body : 'none',
    typeof ski === 'string' ? mapSkiId(ski) : DEFAULT_SKI_ID,
    isHat(hat) ? hat : 'none',
    isPower(power) ? power : 'none',
    isCharacter(character) ? character : 'husky',
    isHeadItem(head) ? head : 'none',
  ];
}

export const readBest = (text) => readHighScore(parseJSON(text));
// Normal's record falls back to the key of an older name for it.
export function readBestNormal(text, beginnerText) {
  return readHighScore(parseJSON(text) ?? parseJSON(beginnerText));
}

// "murloski-seedbest": difficulty + "|" + world label -> `DailyBest`; only
// daily worlds are kept.
export function readSeedBests(text) {
  const bests = new Map();
  const o = plainRecord(parseJSON(text));
  if (!o) return bests;
  for (const key of Object.keys(o)) {
    const bar = key.indexOf('|');
    if (bar < 0 || !key.slice(bar + 1).startsWith('Daily')) continue;
    bests.set(key, readDailyBest(o[key]));
  }
  return bests;
}

export const readDiff = (text) => (text === 'pro' ? 'pro' : 'normal');

const WORLD_MODES = ['classic', 'daily', 'custom'];
export const readWorld = (text) => worldFrom(parseJSON(text));
// `WorldSetting` {mode, custom} from a parsed value.
export function worldFrom(value) {
  const o = plainRecord(value) ?? {};
  const mode = WORLD_MODES.includes(o.mode) ? o.mode : 'classic';
  const custom = typeof o.custom === 'string' || typeof o.custom === 'number'
    ? String(o.custom).replace(/\D/g, '').slice(0, 24) : '';
  return { mode, custom };
}

const THEME_IDS = Object.freeze(['classic', 'win10', 'win10d', 'gnome', 'gnomed', 'gnomeg']);
export const readTheme = (text) => (THEME_IDS.includes(text) ? text : 'gnomeg');
const readPlayers = (text) => (text === '2' ? 2 : 1);

// "murloski-vpos": the View slider's percentage, 10 to 90.
export function readViewPercent(text) {
  const n = typeof text === 'string' ? Number.parseInt(text, 10) : NaN;
  return Number.isInteger(n) && n >= 10 && n <= 90 ? n : 30;
}
// "murloski-vsfx", "murloski-vmus": a volume from 0 to 1; text that is no
// number in that range reads as the default rather than as a silent NaN.
export function readVolume(text) {
  if (typeof text !== 'string' || text.trim() === '') return 0.5;
  const v = Number(text);
  return Number.isFinite(v) && v >= 0 && v <= 1 ? v : 0.5;
}

export const readOnOnly = (text) => text === 'on';
export const readOnUnlessOff = (text) => text !== 'off';
export const readNight = (text) => text === 'night';
export const readAurora = (text) => (text === 'on' || text === 'off' ? text : 'auto');
export const readSmooth = (text) => text === '1';
export function readRobos(text) {
  if (text === 'humans' || text === '0') return 'humans';
  return text === 'mix' ? 'mix' : 'robots';
}

// The keys older versions kept outside the profiles, adopted once by the
// first profile that has no record of its own: null when there is nothing.
// The achievement ids are checked against the table when adopted.
export function readLegacyAchievements(text) {
  const ids = readIdSet(parseJSON(text), (id) => typeof id === 'string');
  return ids.size ? ids : null;
}
export const readLegacyStats = (text) => (plainRecord(parseJSON(text)) ? readStats(parseJSON(text)) : null);
export const readLegacyScarf = (text) => (text === 'none' || text === 'beer' || isAccessory(text) ? text : null);

// Every key with its reader of the stored text, for the boot and for tests.
export const KEY_READERS = Object.freeze({
  'murloski-profiles': readProfiles,
  'murloski-slots': readSlots,
  'murloski-name': (text) => readName(text, readSlots(storeGet('murloski-slots'))),
  'murloski-welcome': readWelcome,
  'murloski-flag': readFlag,
  'murloski-p2flag': readFlag,
  'murloski-p2gear': readP2Gear,
  'murloski-best': readBest,
  'murloski-best-normal': (text) => readBestNormal(text, storeGet('murloski-best-beginner')),
  'murloski-best-beginner': readBest,
  'murloski-seedbest': readSeedBests,
  'murloski-diff2': readDiff,
  'murloski-world': readWorld,
  'murloski-theme': readTheme,
  'murloski-players': readPlayers,
  'murloski-vpos': readViewPercent,
  'murloski-vsfx': readVolume,
  'murloski-vmus': readVolume,
  'murloski-skisnd': readOnUnlessOff,
  'murloski-turbo': readOnOnly,
  'murloski-sway': readOnUnlessOff,
  'murloski-time': readNight,
  'murloski-fog2': readOnOnly,
  'murloski-rain': readOnOnly,
  'murloski-aurora': readAurora,
  'murloski-smooth': readSmooth,
  'murloski-robots': readRobos,
  'murloski-achievements': readLegacyAchievements,
  'murloski-stats': readLegacyStats,
  'murloski-scarf': readLegacyScarf,
});
