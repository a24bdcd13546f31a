// Birds crossing the slope in flocks; fire breath roasts them (play/birds.js,
// their figures picture/figures/birds.js).
import { birdStep } from '../play/birds.js';
import { drawBird } from '../picture/figures/birds.js';

export const birds = {
  name: 'birds',
  fields: () => ({ birds: [], birdTimer: 0, birdsBurnt: 0 }),
  step: birdStep,
  air(view) { drawBird(view.camX, view.camY); },
};
