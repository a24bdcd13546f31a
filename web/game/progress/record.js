// The current profile and the store of every profile's record. The worn
// gear, stats and flag of player 1 are the equipped kit (core/state.js);
// while player 2 is entered they wait in `player1Saved`, and nothing is
// saved then, so player 2's counts never reach the profile.
import { kit, player1Saved, currentPlayer } from '../core/state.js';
import { storeSetJSON } from '../core/storage.js';
import { BODY, SKI, HAT, POWER, CHAR, HEAD_ACC } from '../core/items.js';
import { unlockedAchievements, secretUnlocks } from './unlocks.js';

// Profile key -> record as stored ("murloski-profiles"); records of other
// profiles are kept exactly as read until they are loaded.
export const profileStore = new Map();
// The current profile: its key (trimmed, lower-cased name; "" for none),
// its name, and its birthday with the flag that hides it.
export const current = { key: '', name: '', bday: '', bhide: false };

export const profileKey = (name) => String(name).trim().toLowerCase();

// Player 1's equipped kit, wherever it is right now.
export const profileKit = () => (currentPlayer === 0 ? kit : player1Saved);

const idObject = (ids) => Object.fromEntries([...ids].map((id) => [id, 1]));

function statsOut(stats) {
  const out = {};
  for (const k of Object.keys(stats)) {
    if (k === 'flags') out.flags = stats.flags instanceof Set ? idObject(stats.flags) : {};
    else out[k] = stats[k];
  }
  return out;
}

export function storeProfiles() {
  storeSetJSON('murloski-profiles', Object.fromEntries(profileStore));
}

// `saveProfile`: writes the current profile's record and the whole store,
// only while player 1 is current.
export function saveProfile() {
  if (!current.key || currentPlayer !== 0) return;
  const g = kit.gear;
  profileStore.set(current.key, {
    ach: idObject(unlockedAchievements),
    stat: statsOut(kit.stats),
    scarf: g[BODY],
    hatx: g[HEAD_ACC] ?? 'none',
    ski: g[SKI],
    hat: g[HAT],
    char: g[CHAR],
    wp: g[POWER],
    flag: kit.flag,
    bday: current.bday,
    bhide: current.bhide,
    codes: idObject(secretUnlocks),
  });
  storeProfiles();
}
