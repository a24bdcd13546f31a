// The rain's part on the slope: it puts burning trees out (play/fire.js), and
// its thunder (play/thunder.js, page-wide, stepped in player 1's step only)
// may bring a helicopter down; the bolt and the flash over the weather.
import { rainStep } from '../play/fire.js';
import { thunderStep, thunderState } from '../play/thunder.js';
import { RAIN } from '../play/settings.js';
import { drawBolt, drawFlash } from '../picture/weather.js';

export const storm = {
  name: 'thunder and the rain on the fires',
  step(dt, main) {
    if (main) thunderStep(dt);
    rainStep(dt);
  },
  light(view) {
    if (!RAIN) return;
    drawBolt(thunderState, view.camX, view.camY);
    drawFlash(thunderState);
  },
};
