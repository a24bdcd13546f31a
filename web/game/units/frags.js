// Frags in flight (play/frags.js): thrown at a helicopter or a lift rider,
// aimed ahead of the target, bursting where it got to.
import { fragFlightStep } from '../play/frags.js';
import { putFrags } from '../picture/slope/explosions.js';

export const frags = {
  name: 'frags in flight',
  fields: () => ({ frags: 0, fragsInFlight: [] }),
  step: fragFlightStep,
  blast(view) { putFrags(view.run, view.camX, view.camY, view.batch); },
};
