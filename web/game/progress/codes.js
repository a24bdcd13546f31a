// The secret words: each unlocks one item. Only the table's own entries
// count, and every other text gets the same answer, so the row never tells
// which words exist.
import { byId } from '../core/dom.js';
import { sfx } from '../play/report.js';
import { secretUnlocks, isUnlocked } from './unlocks.js';
import { saveProfile } from './record.js';
import { unlock } from './achievements.js';
import { views } from './views.js';

// `CODEMAP`: word -> [item id, item name].
export const CODEMAP = new Map([
  ['brambleq', ['kippah', 'Kippah']],
  ['wimbo', ['bell', 'Bell Collar']],
  ['glimmerfox', ['cape', 'Cape']],
  ['qzt', ['cone', 'Traffic Cone']],
]);
export const SECRET_ITEMS = new Set([...CODEMAP.values()].map(([id]) => id));

// Trimmed, lower-cased, every run of white space one space.
const normaliseWord = (text) => String(text).trim().toLowerCase().replace(/\s+/g, ' ');

// Redeems a typed word; returns the message to show and whether it is the
// bold success.
export function redeemWord(text) {
  const word = normaliseWord(text);
  if (!word) return { text: 'Type a word first.', ok: false };
  const entry = CODEMAP.get(word);
  if (!entry) return { text: "That word doesn't unlock anything.", ok: false };
  const [id, name] = entry;
  if (isUnlocked(id)) return { text: 'Already unlocked: ' + name + '.', ok: false };
  secretUnlocks.add(id);
  saveProfile();
  unlock('summoner');
  views.renderScarves();
  views.renderAch();
  sfx('ach');
  return { text: 'Unlocked: ' + name + '!', ok: true };
}

// `redeemCode`: the Settings panel's row (field "cdi", message "cdm").
export function redeemCode() {
  const field = byId('cdi');
  const answer = redeemWord(field?.value ?? '');
  if (field) field.value = '';
  const line = byId('cdm');
  if (!line) return;
  line.textContent = answer.text;
  line.classList.toggle('ok', answer.ok);
}
