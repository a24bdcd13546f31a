// What the game remembers between visits: the player name, the best records,
// the daily bests and the second player's gear.
import { storeGet, storeSet, storeRemove, storeGetJSON, storeSetJSON, plainObject } from '../core/storage.js';
import { selectedDiff, setSelectedDiff } from '../core/difficulty.js';
import { worldSetting, readWorldSetting, showDate } from '../world/seed.js';
import { P2_DEFAULT_GEAR } from '../core/state.js';
import { runScore, runDistance } from '../play/score.js';

export const DEFAULT_NAME = 'Mr. Murloton';
export let playerName = '';
export function setPlayerName(name) {
  playerName = name;
  storeSet('murloski-name', name);
}

const text = (v) => (typeof v === 'string' ? v : '');
const count = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

// `HighScore` {dist, style, name}, copied field by field from stored input.
export function readHighScore(value) {
  const o = plainObject(value) ?? {};
  return { dist: count(o.dist), style: count(o.style), name: text(o.name) };
}
// `DailyBest` {dist, pts, name}.
export function readDailyBest(value) {
  const o = plainObject(value) ?? {};
  return { dist: count(o.dist), pts: count(o.pts), name: text(o.name) };
}

export const bests = { normal: readHighScore(null), pro: readHighScore(null) };
export const bestCurrent = () => bests[selectedDiff];

export function saveHi() {
  storeSetJSON(selectedDiff === 'normal' ? 'murloski-best-normal' : 'murloski-best', bestCurrent());
}

// Daily bests by difficulty + "|" + world label; a Map so that no stored key
// can reach an object's prototype.
export const dailyBests = new Map();

export function readDailyBests(value) {
  dailyBests.clear();
  const o = plainObject(value);
  if (!o) return dailyBests;
  for (const key of Object.keys(o)) {
    const bar = key.indexOf('|');
    if (bar < 0 || !key.slice(bar + 1).startsWith('Daily')) continue;
    dailyBests.set(key, readDailyBest(o[key]));
  }
  return dailyBests;
}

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
  }
}

export function saveWorld() {
  storeSetJSON('murloski-world', { mode: worldSetting.mode, custom: worldSetting.custom });
}

export function setDiff(diff) {
  setSelectedDiff(diff);
  storeSet('murloski-diff2', selectedDiff);
}

// Player 2's `GearSet`: 4 items get the husky, 5 or 6 are taken as they are.
export function readP2Gear(value) {
  if (!Array.isArray(value) || value.length < 4 || value.length > 6 || !value.every((v) => typeof v === 'string')) {
    return [...P2_DEFAULT_GEAR];
  }
  const gear = [...value];
  if (gear.length === 4) gear.push('husky');
  return gear;
}

// Boot reads of the records above.
export function loadWorldAndDailyBests() {
  readWorldSetting(storeGetJSON('murloski-world'));
  readDailyBests(storeGetJSON('murloski-seedbest'));
}
export function loadBests() {
  bests.pro = readHighScore(storeGetJSON('murloski-best'));
  bests.normal = readHighScore(storeGetJSON('murloski-best-normal') ?? storeGetJSON('murloski-best-beginner'));
  playerName = storeGet('murloski-name', '');
  setDiff(storeGet('murloski-diff2') === 'pro' ? 'pro' : 'normal');
}

export function migrateKeys() {}
export function loadProfile() {}
export function saveProfile() {}
export function isBirthday() { return false; }

// ---- what the interface's panels and dialogs call (named stand-ins until
// the profiles are built) ----

// The five profile slots ("" = empty).
export const SLOTS = ['', '', '', '', ''];
// The welcome dialog is pending.
export let FIRSTRUN = false;
// Profile operations of the Profiles panel and the welcome dialog.
export function renameProf(slot, name) { SLOTS[slot] = name; }
// The welcome dialog has been answered.
export function clearFirstRun() {
  FIRSTRUN = false;
  storeRemove('murloski-welcome');
}
// The Profiles list and the High Scores panel.
export function renderProf() {}
export function renderHS() {}
// Opening the Profiles panel forgets a half-done delete and the message.
export function clearProfileMarks() {}
