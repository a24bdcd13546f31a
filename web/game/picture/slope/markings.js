// Course markings, signs, buildings and the chairlift: the painters the
// scene calls in its depth order.
export { drawGround, inMark, markSpacing } from './ground.js';
export { markBits } from './mark_font.js';
export { pole, trailSign, winnerFlag, prepareCourseSprites } from './course.js';
export { bldgShadow, cabin, drawPicnic, drawCake, drawFlag, prepareCabinSprites } from './cabin.js';
export {
  liftSprite, spinWheel, chairSprite, liftTowers, drawLiftCables, drawLiftRider, prepareLiftSprites,
} from './chairlift.js';
