// Trail signs on fire: caught from fire breath or a burning tree, put out by
// the rain (play/fire.js); a sign is drawn burning or burnt with the course
// (picture/slope/course.js).
import { signStep } from '../play/fire.js';

export const signFires = {
  name: 'burning trail signs',
  fields: () => ({ burningSigns: new Map() }),
  step: signStep,
};
