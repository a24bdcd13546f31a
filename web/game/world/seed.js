// The world setting (classic, daily or custom), the seed made from it and the
// labels that name a world.
import { hash, strSeed } from './hash.js';
import { worldFrom } from '../core/keys.js';
import { pad2 } from '../core/numbers.js';

// The setting chosen by the player; `applyWorld` turns it into `worldSeed`.
export const worldSetting = { mode: 'classic', custom: '' };

// Lays a stored value over the default, keeping only the two named fields
// and only in the shapes they may have.
export function readWorldSetting(stored) {
  return Object.assign(worldSetting, worldFrom(stored));
}

export const worldSeed = { seed: 0, wiggle: 0, phase1: 0, phase2: 0 };

// Modules that keep state derived from the seed register here. applyWorld
// first runs every reset (the lane planner drops its rows), then every
// rebuild (the lift towers, which stand beside the newly planned lanes), so a
// rebuild never reads what the old seed left behind.
const seedResets = [];
const seedRebuilds = [];
export function onSeedChange(fn) { seedResets.push(fn); }
export function afterSeedChange(fn) { seedRebuilds.push(fn); }
let applied = false;

// Today's local date as year-month-day.
export function dayKey(now = new Date()) {
  return `${String(now.getFullYear()).padStart(4, '0')}-${pad2(now.getMonth() + 1)}-${pad2(now.getDate())}`;
}

export function customKey() {
  return worldSetting.custom.trim().toLowerCase() || '1';
}

// The label of the world the setting names right now.
export function worldKey() {
  if (worldSetting.mode === 'daily') return 'Daily ' + dayKey();
  if (worldSetting.mode === 'custom') return 'Seed ' + customKey();
  return '';
}

// The seed values that a setting gives, with the label they belong to.
function seedFor(mode, key) {
  if (mode !== 'daily' && mode !== 'custom') return { seed: 0, wiggle: 0, phase1: 0, phase2: 0, label: '' };
  const seed = strSeed((mode === 'daily' ? 'daily-' : 'seed-') + key) || 1;
  return {
    seed, wiggle: 1,
    phase1: hash(seed, 11, 5) * 6.2832,
    phase2: hash(seed, 12, 5) * 6.2832,
    label: (mode === 'daily' ? 'Daily ' : 'Seed ') + key,
  };
}

// The label of the seed last applied, so a run started later (after local
// midnight, say) still names the world it is really on.
export let appliedLabel = '';

export function applyWorld() {
  const mode = worldSetting.mode;
  const next = seedFor(mode, mode === 'daily' ? dayKey() : customKey());
  appliedLabel = next.label;
  if (applied && next.seed === worldSeed.seed && next.wiggle === worldSeed.wiggle
      && next.phase1 === worldSeed.phase1 && next.phase2 === worldSeed.phase2) return;
  worldSeed.seed = next.seed;
  worldSeed.wiggle = next.wiggle;
  worldSeed.phase1 = next.phase1;
  worldSeed.phase2 = next.phase2;
  applied = true;
  for (const fn of seedResets) fn();
  for (const fn of seedRebuilds) fn();
}

// Every year-month-day date in the text rewritten as month/day/year.
export function showDate(text) {
  return String(text).replace(/(\d{4})-(\d{2})-(\d{2})/g, '$2/$3/$1');
}

// The difficulty a custom seed chooses.
export function seedDiff(key) {
  return hash(strSeed('diff-' + key), 7, 9) < 0.5 ? 'normal' : 'pro';
}
