// The High Scores panel: the two difficulties' records and the six newest
// daily records, with the hold-to-confirm reset.
import { byId, makeEl } from '../core/dom.js';
import { showDate } from '../world/seed.js';
import { bests, dailyBests, resetHS } from './profiles.js';
import { armReset } from './hold_reset.js';

const clean = (text) => String(text).replace(/[<>&]/g, '');
const whole = (v) => String(Math.floor(v));

// "Seed" as shown: dates as MM/DD/YYYY, without a leading "Seed ".
const seedLabel = (label) => clean(showDate(label).replace(/^Seed /, ''));

function block(heading, seed, name, dist, score) {
  const box = makeEl('div', null, 'hsbk');
  box.append(makeEl('h3'));
  box.firstChild.textContent = heading;
  const rows = makeEl('div', null, 'rl');
  for (const [label, value] of [['Seed', seed], ['Player', clean(name) || '\u2014'], ['Distance', whole(dist) + 'm'], ['Score', whole(score)]]) {
    const row = makeEl('div', null, 'r');
    const a = makeEl('span'), b = makeEl('span');
    a.textContent = label;
    b.textContent = value;
    row.append(a, b);
    rows.append(row);
  }
  box.append(rows);
  return box;
}

let list = null;
function build() {
  const body = byId('hsb');
  if (!body) return null;
  list = makeEl('div', 'hsl');
  const reset = makeEl('button', 'bRH');
  const note = makeEl('p', null, 'note');
  note.textContent = 'Hold the reset button down to confirm.';
  body.replaceChildren(list, reset, note);
  armReset(reset, 'Reset High Scores', resetHS);
  return list;
}

// `renderHS()`.
export function renderHS() {
  if (!list && !build()) return;
  const blocks = [
    block('Normal', 'Classic', bests.normal.name, bests.normal.dist, bests.normal.style),
    block('Professional', 'Classic', bests.pro.name, bests.pro.dist, bests.pro.style),
  ];
  const newest = [...dailyBests].slice(-6).reverse();
  for (const [key, best] of newest) {
    const bar = key.indexOf('|');
    const heading = key.slice(0, bar) === 'pro' ? 'Daily Runs (Pro)' : 'Daily Runs';
    blocks.push(block(heading, seedLabel(key.slice(bar + 1)), best.name, best.dist, best.pts));
  }
  list.replaceChildren(...blocks);
}
