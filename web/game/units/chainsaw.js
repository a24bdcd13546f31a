// What the chainsaw leaves: cut trees' stumps, wood chips, gibs and blood
// (play/saw.js).
import { nearest } from '../core/numbers.js';
import { viewW, viewH } from '../core/view.js';
import { sawStep } from '../play/saw.js';
import { fillPx } from '../picture/grid.js';
import { put } from '../picture/depth.js';
import { drawStump } from '../picture/slope/effects.js';

function drawFlying(list, camX, camY) {
  for (let i = 0; i < list.length; i++) {
    const p = list[i];
    fillPx(nearest(p.x - camX), nearest(p.y - camY - (p.height || 0)), p.size || 1, p.size || 1, p.colour);
  }
}

// Chips and gibs fly over everything standing: the last entries of the list.
function drawChips(run, camX, camY) {
  drawFlying(run.woodChips, camX, camY);
  drawFlying(run.gibs, camX, camY);
}

export const chainsaw = {
  name: 'what the chainsaw leaves: stumps, chips, gibs and blood',
  fields: () => ({ cutTrees: new Set(), stumps: [], woodChips: [], gibs: [], blood: [], sawUsed: 0, robotKills: 0 }),
  step: sawStep,
  snow(view) {
    const blood = view.run.blood;
    for (let i = 0; i < blood.length; i++) {
      const b = blood[i];
      const sx = b.x - view.camX;
      const sy = b.y - view.camY;
      if (sx >= -4 && sx <= viewW + 4 && sy >= -4 && sy <= viewH + 4) fillPx(nearest(sx), nearest(sy), 1, 1, b.colour);
    }
  },
  depth(view) {
    const run = view.run;
    for (const s of run.stumps) {
      const sx = nearest(s.x - view.camX);
      const sy = nearest(s.y - view.camY);
      if (sx >= -20 && sx <= viewW + 20 && sy >= -10 && sy <= viewH + 20) put(s.y - 1, drawStump, s, sx, sy);
    }
    put(run.y + 1e6, drawChips, run, view.camX, view.camY);
  },
};
