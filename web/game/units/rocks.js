// Thrown rocks and the puffs of snow they leave (play/rocks.js).
import { snowStep } from '../play/rocks.js';
import { drawSnow } from '../picture/slope/effects.js';

export const rocks = {
  name: 'thrown rocks',
  fields: () => ({ snowballs: [], snowPuffs: [], lastThrowAt: -1 }),
  step: snowStep,
  air(view) { drawSnow(view.camX, view.camY); },
};
