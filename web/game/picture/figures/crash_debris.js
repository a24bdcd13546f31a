// What flies off in a crash: the skis or board, and the burst of snow.
import { fillPx } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { currentRun } from '../../core/state.js';
import { skiStroke, validSki } from './boards.js';
import { isSurf } from '../../core/gear.js';
import { figureInputs } from './figure_inputs.js';

export function drawFx(camX, camY) {
  const t = currentRun?.tumble;
  if (!t) return;
  const spec = validSki(figureInputs.skiCol());
  const board = isSurf(spec);
  for (const s of t.skis || []) {
    const cx = s.x - camX, cy = s.y - camY - (s.h ?? s.height ?? 0);
    const ux = Math.cos(s.rot || 0), uy = Math.sin(s.rot || 0);
    if (board) {
      for (let o = -2; o <= 2; o++) {
        const ox = cx - o * uy, oy = cy + o * ux, e = 7 - Math.abs(o);
        skiStroke(nearest(ox - e * ux), nearest(oy - e * uy), nearest(ox + e * ux), nearest(oy + e * uy), o === 0, spec);
      }
    } else {
      skiStroke(nearest(cx - 5 * ux), nearest(cy - 5 * uy), nearest(cx + 5 * ux), nearest(cy + 5 * uy), false, spec);
    }
  }
  const white = t.wet ? '#eafcff' : '#ffffff';
  const shade = t.wet ? '#7fd3ee' : '#aebfd9';
  for (const b of t.bits || []) {
    const bx = nearest(b.x - camX), by = nearest(b.y - camY);
    const size = b.life > 0.3 ? 2 : 1;
    fillPx(bx, by, 1, 1, shade);
    fillPx(bx, by - nearest(b.h ?? b.height ?? 0), size, size, white);
  }
}
