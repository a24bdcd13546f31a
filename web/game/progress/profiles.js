// What the game remembers between visits: the keys of older versions moved
// over, the first-run state, the player name, the five profile slots and
// the profiles' records, the best records, the daily bests, the world
// setting and the difficulty; the profile operations of the Profiles panel.
import { storeGet, storeSet, storeRemove, storeKeys, storeSetJSON } from '../core/storage.js';
import { selectedDiff, setSelectedDiff } from '../core/difficulty.js';
import { kit, p2, runLive, currentRun, player1Saved, currentPlayer } from '../core/state.js';
import { byId } from '../core/dom.js';
import {
  readProfiles, readSlots, readName, readWelcome, readFlag, readBest, readBestNormal, readSeedBests, readDiff,
  readWorld, readProfileRecord, readP2Gear, readLegacyAchievements, readLegacyStats, readLegacyScarf, readStats, readIdSet,
  cleanName, typedName, DEFAULT_NAME,
} from '../core/keys.js';
import { isFlag } from '../core/flag_list.js';
import { BODY, SKI, HAT, POWER, CHAR, HEAD_ACC } from '../core/items.js';
import { worldSetting, showDate } from '../world/seed.js';
import { runScore, runDistance } from '../play/score.js';
import { isAchievement } from './achievement_table.js';
import { unlockedAchievements, secretUnlocks, isUnlocked } from './unlocks.js';
import { profileStore, current, profileKey, saveProfile, storeProfiles, profileKit } from './record.js';
import { equipGear } from './gear.js';
import { SECRET_ITEMS } from './codes.js';
import { bdayOk } from './birthday.js';
import { views } from './views.js';

// ---- keys of older versions ----

const OLD_PREFIXES = ['glidora-', 'murlo-varnek-'];
// Moves every key of an older prefix (in the store's order) to "murloski-"
// + the same rest: copied only where the new key holds nothing, so a key
// already there (or moved from an earlier old key) wins; the old key goes.
export function migrateKeys() {
  for (const key of storeKeys()) {
    const prefix = OLD_PREFIXES.find((p) => key.startsWith(p));
    if (!prefix) continue;
    const target = 'murloski-' + key.slice(prefix.length);
    if (storeGet(target) === null) {
      const value = storeGet(key);
      if (value !== null) storeSet(target, value);
    }
    storeRemove(key);
  }
}

// ---- first run and the player name ----

// The welcome dialog is pending: nothing was ever stored, or an earlier
// first run was left before its Continue.
export let FIRSTRUN = false;
function detectFirstRun() {
  FIRSTRUN = (storeGet('murloski-slots') === null && storeGet('murloski-name') === null)
    || readWelcome(storeGet('murloski-welcome'));
  if (FIRSTRUN) storeSet('murloski-welcome', '1');
}
// The welcome dialog has been answered.
export function clearFirstRun() {
  FIRSTRUN = false;
  storeRemove('murloski-welcome');
}

export let playerName = '';
const showName = (name) => {
  const field = byId('nm');
  if (field) field.value = name;
};
// Makes a name current for runs and panels, and stores it.
export function setPlayerName(name) {
  playerName = String(name);
  storeSet('murloski-name', playerName);
  showName(playerName);
}

// ---- best records, daily bests, the world and the difficulty ----

export const bests = { normal: readBest(null), pro: readBest(null) };
export const bestCurrent = () => bests[selectedDiff];

export function saveHi() {
  storeSetJSON(selectedDiff === 'normal' ? 'murloski-best-normal' : 'murloski-best', bestCurrent());
}

// Daily bests by difficulty + "|" + world label.
export const dailyBests = new Map();
export function saveSB() {
  storeSetJSON('murloski-seedbest', Object.fromEntries(dailyBests));
}

// At the end of a run: the best record of the selected difficulty and, for a
// daily world, its daily best, each stored at once; `records` learns whether
// either is new, for the result screen.
export function keepRecords(run, records) {
  const dist = runDistance(run);
  const d = run.noBest ? 0 : dist;
  const best = bestCurrent();
  const total = runScore(run).total;
  records.newBest = d > best.dist;
  if (records.newBest) {
    best.dist = d;
    best.name = playerName;
  }
  if (!run.noBest && total > best.style) best.style = total;
  saveHi();
  if (typeof run.world === 'string' && run.world.startsWith('Daily')) {
    const key = run.diff + '|' + run.world;
    const daily = dailyBests.get(key) ?? { dist: 0, pts: 0, name: '' };
    if (dist > daily.dist) {
      daily.dist = dist;
      daily.name = playerName;
      records.newDaily = true;
    }
    if (total > daily.pts) daily.pts = total;
    dailyBests.set(key, daily);
    records.dailyDate = showDate(run.world.slice('Daily '.length));
    saveSB();
    views.renderHS();
  }
}

// `resetHS`: both records and the daily bests back to nothing; the run in
// progress can no longer set a best.
export function resetHS() {
  bests.normal = readBest(null);
  bests.pro = readBest(null);
  dailyBests.clear();
  saveSB();
  currentRun.noBest = 1;
  views.renderHS();
  storeSetJSON('murloski-best-normal', bests.normal);
  storeSetJSON('murloski-best', bests.pro);
}

export function saveWorld() {
  storeSetJSON('murloski-world', { mode: worldSetting.mode, custom: worldSetting.custom });
}

export function setDiff(diff) {
  setSelectedDiff(diff);
  storeSet('murloski-diff2', selectedDiff);
}

// Boot reads of the records above.
export function loadWorldAndDailyBests() {
  Object.assign(worldSetting, readWorld(storeGet('murloski-world')));
  dailyBests.clear();
  for (const [key, best] of readSeedBests(storeGet('murloski-seedbest'))) dailyBests.set(key, best);
}
export function loadBests() {
  bests.pro = readBest(storeGet('murloski-best'));
  bests.normal = readBestNormal(storeGet('murloski-best-normal'), storeGet('murloski-best-beginner'));
  detectFirstRun();
  playerName = readName(storeGet('murloski-name'), readSlots(storeGet('murloski-slots')));
  showName(playerName || DEFAULT_NAME);
  setDiff(readDiff(storeGet('murloski-diff2')));
}

// ---- the profiles ----

// The five slots: names, "" for an empty slot.
export const SLOTS = ['', '', '', '', ''];
const storeSlots = () => storeSetJSON('murloski-slots', SLOTS);
export const namedSlots = () => SLOTS.filter((s) => s !== '').length;

// Data of an older version, adopted by the first profile without a record.
let legacy = null;
// The flag stored outside the profiles, for a first load whose record has
// none.
let startupFlag = 'none';
let firstLoad = true;

// Boot: the flag, the profile store, the legacy data and the slots, then
// the profile of the player name gets its slot.
export function initProfiles() {
  startupFlag = readFlag(storeGet('murloski-flag'));
  profileStore.clear();
  for (const [key, record] of readProfiles(storeGet('murloski-profiles'))) profileStore.set(key, record);
  const ach = readLegacyAchievements(storeGet('murloski-achievements'));
  const stat = readLegacyStats(storeGet('murloski-stats'));
  const scarf = readLegacyScarf(storeGet('murloski-scarf'));
  legacy = ach || stat || scarf ? { ach, stat, scarf } : null;
  SLOTS.splice(0, 5, ...readSlots(storeGet('murloski-slots')));
  initSlot();
}

// The current name gets a slot: its own when a slot holds it, else the
// first empty one; with all five taken by other names it takes slot 0's
// place, so the player keeps playing as themselves. The record of the name
// it replaces stays stored.
function initSlot() {
  const name = cleanName(playerName) || DEFAULT_NAME;
  const key = profileKey(name);
  let i = SLOTS.findIndex((s) => s && profileKey(s) === key);
  if (i < 0) {
    i = Math.max(0, SLOTS.indexOf(''));
    SLOTS[i] = name;
  }
  playerName = SLOTS[i];
  showName(playerName);
  storeSlots();
}

const legacyRecord = (data) => ({
  ach: data.ach ?? new Set(),
  stat: data.stat ?? readStats(null),
  scarf: data.scarf ?? undefined,
  bday: '',
  bhide: false,
});

// `loadProfile(name)`: makes the name the current profile, with its
// achievements, stats, worn gear, flag and birthday.
export function loadProfile(name) {
  current.name = cleanName(name);
  current.key = profileKey(current.name);
  let adopted = false;
  let raw = profileStore.get(current.key);
  const stored = raw !== undefined;
  let rec;
  if (!stored && current.key && legacy) {
    rec = legacyRecord(legacy);
    legacy = null;
    adopted = true;
  } else {
    rec = readProfileRecord(raw);
    rec.ach = readIdSet(rec.ach, () => true);
    rec.stat = readStats(rec.stat);
  }
  secretUnlocks.clear();
  for (const id of readIdSet(rec.codes, (id) => SECRET_ITEMS.has(id))) secretUnlocks.add(id);
  unlockedAchievements.clear();
  for (const id of rec.ach) if (isAchievement(id)) unlockedAchievements.add(id);
  if (unlockedAchievements.has('mlegend')) unlockedAchievements.add('boarders');

  const k = profileKit();
  k.stats = rec.stat;
  const gear = ['none', 'blue', 'none', 'none', 'murlo', 'none'];
  gear[BODY] = rec.scarf ?? (isUnlocked('gold') ? 'gold' : isUnlocked('peak') ? 'blue' : isUnlocked('legend') ? 'red' : 'none');
  gear[SKI] = rec.ski ?? 'blue';
  gear[HAT] = rec.hat ?? (isUnlocked('space') ? 'santa' : 'none');
  gear[HEAD_ACC] = rec.hatx ?? 'none';
  const c = rec.char;
  gear[CHAR] = c === 'husky' || (c === 'rabbit' && isUnlocked('wabbit')) || (c === 'fox' && isUnlocked('dingo')) ? c : 'murlo';
  gear[POWER] = rec.wp ?? (isUnlocked('pyro') ? 'flame' : 'none');
  if (gear[BODY] === 'beer') {
    gear[BODY] = 'none';
    gear[POWER] = 'beer';
  }
  if (currentPlayer === 0) equipGear(gear);
  else player1Saved.gear = gear;

  const flag = rec.flag === undefined && firstLoad ? startupFlag : rec.flag;
  firstLoad = false;
  k.flag = flag === 'none' || isFlag(flag) ? flag : 'none';
  storeSet('murloski-flag', k.flag);

  current.bday = bdayOk(rec.bday) ? rec.bday : '';
  current.bhide = rec.bhide === true;
  if (adopted || !stored) saveProfile();
  views.renderAch();
  views.renderScarves();
}

// Player 2 has no profile: its gear and flag are stored on their own.
export function loadPlayer2() {
  p2.gear = readP2Gear(storeGet('murloski-p2gear'));
  p2.flag = readFlag(storeGet('murloski-p2flag'));
}

// ---- the profile operations ----

const LIVE_TEXT = {
  pick: 'Finish your run to switch profiles.',
  rename: 'Finish your run to rename.',
  delete: 'Finish your run to delete.',
};
function refusedWhileLive(op) {
  if (!runLive()) return false;
  views.profMsg(LIVE_TEXT[op]);
  return true;
}

// The name a slot may take, or null (with the message said).
function checkName(i, text) {
  const name = typedName(text);
  if (!name) {
    views.profMsg('Type a name first.');
    return null;
  }
  const key = profileKey(name);
  if (SLOTS.some((s, j) => j !== i && s && profileKey(s) === key)) {
    views.profMsg('That name is already taken.');
    return null;
  }
  return name;
}

const isCurrentSlot = (i) => !!SLOTS[i] && !!current.key && profileKey(SLOTS[i]) === current.key;
const validSlot = (i) => Number.isInteger(i) && i >= 0 && i < 5;

export function pickProf(name) {
  if (refusedWhileLive('pick')) return;
  saveProfile();
  setPlayerName(cleanName(name));
  loadProfile(playerName);
  views.renderProf();
}

// `createProf(i, text)`: only into an empty slot, so no profile is ever
// written over.
export function createProf(i, text) {
  if (!validSlot(i) || SLOTS[i] !== '') return;
  const name = checkName(i, text);
  if (!name) return;
  SLOTS[i] = name;
  storeSlots();
  if (runLive()) {
    views.renderProf();
    views.profMsg('Created. Switch after your run.');
    return;
  }
  pickProf(name);
}

export function renameProf(i, text) {
  if (!validSlot(i) || refusedWhileLive('rename')) return;
  const name = checkName(i, text);
  if (!name) return;
  const wasCurrent = isCurrentSlot(i);
  if (wasCurrent) saveProfile();
  const oldKey = profileKey(SLOTS[i]);
  const newKey = profileKey(name);
  if (SLOTS[i] && oldKey !== newKey && profileStore.has(oldKey)) {
    profileStore.set(newKey, profileStore.get(oldKey));
    profileStore.delete(oldKey);
    storeProfiles();
  }
  SLOTS[i] = name;
  storeSlots();
  if (wasCurrent) {
    setPlayerName(name);
    loadProfile(name);
  }
  views.renderProf();
}

// A delete takes two clicks on the same row.
export let deleteMark = -1;
export function clearProfileMarks() {
  deleteMark = -1;
}
export function delProf(i) {
  if (!validSlot(i) || refusedWhileLive('delete')) return;
  if (namedSlots() < 2 || !SLOTS[i]) return;
  if (deleteMark !== i) {
    deleteMark = i;
    views.renderProf();
    return;
  }
  deleteMark = -1;
  const key = profileKey(SLOTS[i]);
  const wasCurrent = isCurrentSlot(i);
  if (wasCurrent) current.key = '';
  profileStore.delete(key);
  storeProfiles();
  SLOTS[i] = '';
  storeSlots();
  if (wasCurrent) pickProf(SLOTS.find((s) => s));
  else views.renderProf();
}

// Birthday of the current profile: kept when valid, else cleared.
export function setBirthday(text) {
  current.bday = bdayOk(text) ? text : '';
  saveProfile();
}
export function setBirthdayHidden(hidden) {
  current.bhide = !!hidden;
  saveProfile();
  views.renderProf();
}

// The action of "Reset Achievements": unlocks, counts and the won items go;
// secret-word items, character, flag and birthday stay.
export function resetAchievements() {
  unlockedAchievements.clear();
  kit.stats = readStats(null);
  const g = kit.gear;
  g[BODY] = 'none';
  g[HEAD_ACC] = 'none';
  g[HAT] = 'none';
  g[POWER] = 'none';
  g[SKI] = 'blue';
  saveProfile();
  views.renderAch();
  views.renderScarves();
}

