// Fire breath and the fires it starts in trees, which spread from tree to
// tree and bring the forest-fire alarm (play/fire.js); a burning tree is
// drawn with its obstacle (picture/slope/scenery.js).
import { fireStep } from '../play/fire.js';
import { drawFlames } from '../picture/slope/effects.js';

export const fire = {
  name: 'fire breath and burning trees',
  fields: () => ({
    flames: [], burningTrees: new Map(), ignitions: new Map(), treesBurnt: 0, treesBurnedTotal: 0,
    burntEver: false, alarmed: false,
  }),
  step: fireStep,
  air(view) { drawFlames(view.camX, view.camY); },
};
