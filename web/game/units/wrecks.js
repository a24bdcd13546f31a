// A helicopter brought down: it falls smoking and leaves a wreck that its
// debris lands on (play/helicopters.js).
import { nearest } from '../core/numbers.js';
import { viewW, viewH } from '../core/view.js';
import { fallStep } from '../play/helicopters.js';
import { put } from '../picture/depth.js';
import { drawWreck } from '../picture/slope/helicopters.js';
import { putFalling } from '../picture/slope/explosions.js';

export const wrecks = {
  name: 'falling helicopters and their wrecks',
  fields: () => ({ smoke: [], wrecks: [] }),
  step: fallStep,
  depth(view) {
    for (const w of view.run.wrecks) {
      const sx = nearest(w.x - view.camX);
      const sy = nearest(w.y - view.camY);
      if (sx >= -40 && sx <= viewW + 40 && sy >= -40 && sy <= viewH + 40) put(w.y, drawWreck, w, sx, sy);
    }
  },
  blast(view) { putFalling(view.run, view.camX, view.camY, view.batch); },
};
