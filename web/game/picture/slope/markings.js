// Course markings, signs, buildings and the chairlift: the painters the
// scene calls in its depth order. The lift draws nothing yet.
export { drawGround, inMark, markSpacing } from './ground.js';
export { markBits } from './mark_font.js';
export { pole, trailSign, winnerFlag } from './course.js';
export { bldgShadow, cabin, drawPicnic, drawCake, drawFlag } from './cabin.js';
export function liftSprite(station) { return null; }
export function spinWheel(x, y) {}
export function chairSprite() { return null; }
export function liftTowers() { return []; }
export function drawLiftCables(camX, camY) {}
