// The two helicopters: the fire helicopter with its water (play/firefight.js)
// and the rescue helicopter or drone that fetches a body (play/helicopters.js),
// with their shadows, searchlights at night and the velocity frags aim with.
import { rescueWatch, rescueStep, heliVelocityStep } from '../play/helicopters.js';
import { heliStep } from '../play/firefight.js';
import { NIGHT } from '../play/settings.js';
import { drawHeliShadow, drawHeli, drawSearch } from '../picture/slope/helicopters.js';

export const helicopters = {
  name: 'the fire and rescue helicopters',
  fields: () => ({
    fireHeli: null, fireHeliCooldown: 0, water: [], rescueHeli: null, rescueWait: 0, heliKills: 0, droneKills: 0,
  }),
  step(dt) {
    rescueWatch(dt);
    heliStep(dt);
    rescueStep(dt);
    heliVelocityStep(dt);
  },
  shadows(view) {
    drawHeliShadow(view.run.fireHeli, view.camX, view.camY);
    drawHeliShadow(view.run.rescueHeli, view.camX, view.camY);
  },
  sky(view) {
    drawHeli(view.run.fireHeli, view.camX, view.camY, 0);
    drawHeli(view.run.rescueHeli, view.camX, view.camY, 1);
  },
  light(view) {
    if (!NIGHT) return;
    drawSearch(view.run.fireHeli, view.camX, view.camY);
    drawSearch(view.run.rescueHeli, view.camX, view.camY);
  },
};
