// The country flags a player can fly, in table order: id and name. The
// pictures are picture/flags/flags.js; the panels list them sorted by name.
export const FLAG_LIST = Object.freeze([
  ['israel', 'Israel'], ['china', 'China'], ['russia', 'Russia'], ['usa', 'USA'],
  ['canada', 'Canada'], ['uk', 'United Kingdom'], ['france', 'France'], ['germany', 'Germany'],
  ['italy', 'Italy'], ['spain', 'Spain'], ['ireland', 'Ireland'], ['netherlands', 'Netherlands'],
  ['austria', 'Austria'], ['poland', 'Poland'], ['ukraine', 'Ukraine'], ['sweden', 'Sweden'],
  ['norway', 'Norway'], ['finland', 'Finland'], ['denmark', 'Denmark'], ['switzerland', 'Switzerland'],
  ['japan', 'Japan'], ['brazil', 'Brazil'], ['mexico', 'Mexico'], ['southkorea', 'South Korea'],
  ['australia', 'Australia'], ['newzealand', 'New Zealand'], ['iceland', 'Iceland'], ['belgium', 'Belgium'],
  ['portugal', 'Portugal'], ['greece', 'Greece'], ['turkey', 'Turkey'], ['scotland', 'Scotland'],
  ['argentina', 'Argentina'], ['colombia', 'Colombia'], ['egypt', 'Egypt'], ['hungary', 'Hungary'],
  ['romania', 'Romania'], ['czechia', 'Czechia'], ['vatican', 'Vatican City'],
]);
const FLAG_NAMES = new Map(FLAG_LIST);
export const FLAG_COUNT = FLAG_LIST.length;

// Only the list's own ids count, whatever text is asked about.
export function isFlag(id) {
  return typeof id === 'string' && FLAG_NAMES.has(id);
}
