// What the player collects: the ghost pepper, the invincibility box, the
// frag box and the chainsaw box (play/pickups.js; the crates
// picture/slope/crates.js).
import { currentRun } from '../core/state.js';
import { nearest } from '../core/numbers.js';
import { viewW, viewH } from '../core/view.js';
import { pepperStep, invStep, fragBoxStep, sawBoxStep } from '../play/pickups.js';
import { put } from '../picture/depth.js';
import { drawPepper, drawIvBox, drawSawBox, drawGrenBox } from '../picture/slope/crates.js';

function putBox(box, painter, camX, camY) {
  if (!box) return;
  const sx = nearest(box.x - camX);
  const sy = nearest(box.y - camY);
  if (sx >= -20 && sx <= viewW + 20 && sy >= -20 && sy <= viewH + 30) put(box.y, painter, sx, sy);
}

export const pickups = {
  name: 'the pepper and the invincibility, frag and chainsaw boxes',
  fields: () => ({
    invincible: 0, invBox: null, invBoxY: 0, sawBox: null, sawBoxIndex: -1, pepper: null, pepDone: false,
    fragBox: null, fragBoxIndex: 0,
  }),
  // The pepper and the invincibility box come while skiing; the frag and
  // chainsaw boxes in every step of play, also on the lift.
  ride(dt) {
    pepperStep();
    invStep(dt);
  },
  step() {
    if (currentRun.mode !== 'play') return;
    fragBoxStep();
    sawBoxStep();
  },
  depth(view) {
    const { run, camX, camY } = view;
    putBox(run.pepper, drawPepper, camX, camY);
    putBox(run.invBox, drawIvBox, camX, camY);
    putBox(run.sawBox, drawSawBox, camX, camY);
    putBox(run.fragBox, drawGrenBox, camX, camY);
  },
};
