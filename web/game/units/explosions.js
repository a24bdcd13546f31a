// Explosions: the flash, the shock rings and the particles of a burst
// (play/explosions.js, which also ages the falling helicopters' smoke and the
// wrecks).
import { fxStep } from '../play/explosions.js';
import { putExplosions } from '../picture/slope/explosions.js';

export const explosions = {
  name: 'explosions',
  fields: () => ({ particles: [], rings: [], flash: null }),
  step: fxStep,
  blast(view) { putExplosions(view.run, view.camX, view.camY, view.batch); },
};
