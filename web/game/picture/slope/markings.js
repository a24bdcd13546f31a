// Course markings, signs, buildings and the chairlift: the painters the
// scene calls in its depth order. The buildings and the lift draw nothing
// yet.
export { drawGround, inMark, markSpacing } from './ground.js';
export { markBits } from './mark_font.js';
export { pole, trailSign, winnerFlag } from './course.js';
export function bldgShadow(x, y, halfWidth, length, depth) {}
export function cabin(x, y) {}
export function drawPicnic(x, y) {}
export function drawCake(x, y) {}
export function drawFlag(x, y) {}
export function liftSprite(station) { return null; }
export function spinWheel(x, y) {}
export function chairSprite() { return null; }
export function liftTowers() { return []; }
export function drawLiftCables(camX, camY) {}
