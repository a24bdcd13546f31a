// The flag a player flies by the cabin: choosing it, and the order the
// panels list the flags in.
import { kit, p2 } from '../core/state.js';
import { storeSet } from '../core/storage.js';
import { FLAG_LIST, FLAG_COUNT, isFlag } from '../core/flag_list.js';
import { saveProfile } from './record.js';
import { editingPlayer2 } from './gear.js';
import { unlock } from './achievements.js';

// "No flag", "USA", then every other flag by name (locale order): the
// order of the Flag panel's grid and of the Profiles panel's drop-down.
export const FLAG_ORDER = Object.freeze([
  ['none', 'No flag'],
  ['usa', 'USA'],
  ...FLAG_LIST.filter(([id]) => id !== 'usa').sort((a, b) => a[1].localeCompare(b[1])),
]);

// `setFlag(id)`: player 1's flag (stored, saved, counted towards the flag
// collector), or player 2's while the Flag panel edits player 2.
export function setFlag(id) {
  const flag = isFlag(id) ? id : 'none';
  if (editingPlayer2()) {
    p2.flag = flag;
    storeSet('murloski-p2flag', flag);
    return;
  }
  kit.flag = flag;
  storeSet('murloski-flag', flag);
  saveProfile();
  if (flag === 'none') return;
  const stats = kit.stats;
  if (!(stats.flags instanceof Set)) stats.flags = new Set();
  stats.flags.add(flag);
  saveProfile();
  if (stats.flags.size >= FLAG_COUNT) unlock('flagcollector');
}
