// The Achievements panel: the count, every achievement by section with its
// star and (while locked) its progress on a lifetime count, and the
// hold-to-confirm Reset Achievements.
import { byId, makeEl } from '../core/dom.js';
import { kit } from '../core/state.js';
import { ACH, ACHSEC, GOALS } from './achievement_table.js';
import { unlockedAchievements } from './unlocks.js';
import { current } from './record.js';
import { resetAchievements } from './profiles.js';
import { armReset } from './hold_reset.js';
import { keyScrolled } from '../core/scroll_keys.js';

const open = () => byId('achp')?.style.display === 'block';

let count = null, list = null;
function build() {
  const body = byId('achb');
  if (!body) return false;
  count = makeEl('p', 'achc');
  // Its rows are text alone: the list itself is what Tab stops at.
  list = keyScrolled(makeEl('div', 'achl'), 'Achievements');
  const reset = makeEl('button', 'bRA');
  const note = makeEl('p', null, 'note');
  note.textContent = 'Hold the reset button down for 10 seconds to confirm.';
  body.replaceChildren(count, list, reset, note);
  armReset(reset, 'Reset Achievements', resetAchievements);
  return true;
}

function row(id, title, text) {
  const on = unlockedAchievements.has(id);
  const el = makeEl('div', null, on ? 'ar' : 'ar lk');
  const star = makeEl('span', null, 'st');
  star.textContent = on ? '\u2605' : '\u2606';
  const name = makeEl('b');
  name.textContent = title;
  let line = ' ' + text;
  const goal = GOALS.get(id);
  if (!on && goal) {
    const [counter, target] = goal;
    line += ' (' + Math.min(target, kit.stats[counter] || 0) + '/' + target + ')';
  }
  el.append(star, name, line);
  return el;
}

// `renderAch()`: refreshed while the panel is open (opening it renders).
export function renderAch() {
  if (!open() || (!list && !build())) return;
  const n = ACH.filter(([id]) => unlockedAchievements.has(id)).length;
  count.textContent = n + ' of ' + ACH.length + ' unlocked'
    + (current.name ? ' for ' + current.name : ' (enter a name to track achievements)');
  const rows = [];
  for (const [id, title, text] of ACH) {
    if (ACHSEC.has(id)) {
      const head = makeEl('div', null, 'as');
      head.append(makeEl('b'));
      head.firstChild.textContent = ACHSEC.get(id);
      rows.push(head);
    }
    rows.push(row(id, title, text));
  }
  list.replaceChildren(...rows);
}
