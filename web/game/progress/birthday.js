// The profile's birthday: which texts are valid birthdays, and whether today
// is the day (a 29 February birthday counts on 28 February in other years).
import { pad2 } from '../core/numbers.js';
import { current } from './record.js';

const FORM = /^(\d{4})-(\d{2})-(\d{2})$/;
const leap = (y) => (y % 4 === 0 && y % 100 !== 0) || y % 400 === 0;
const daysIn = (y, m) => (m === 2 ? (leap(y) ? 29 : 28) : [31, 0, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1]);

export const localDate = (d) => `${String(d.getFullYear()).padStart(4, '0')}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;

// `bdayOk(text)`: a real calendar date from 1900-01-01 up to today.
export function bdayOk(text, now = new Date()) {
  const m = typeof text === 'string' ? FORM.exec(text) : null;
  if (!m) return false;
  const y = +m[1], mo = +m[2], d = +m[3];
  if (mo < 1 || mo > 12 || d < 1 || d > daysIn(y, mo)) return false;
  return text >= '1900-01-01' && text <= localDate(now);
}

export function birthdayOn(text, now = new Date()) {
  if (!bdayOk(text, now)) return false;
  const mo = +text.slice(5, 7), d = +text.slice(8, 10);
  const tm = now.getMonth() + 1, td = now.getDate();
  if (tm === mo && td === d) return true;
  return mo === 2 && d === 29 && tm === 2 && td === 28 && !leap(now.getFullYear());
}

// `isBirthday()`: asked every frame by the painters, so the answer is kept
// for a minute per birthday text.
let kept = { text: null, minute: NaN, answer: false };
export function isBirthday() {
  const now = Date.now();
  const minute = Math.floor(now / 60000);
  if (kept.text !== current.bday || kept.minute !== minute) {
    kept = { text: current.bday, minute, answer: birthdayOn(current.bday, new Date(now)) };
  }
  return kept.answer;
}
