// The computer skiers, and the lift riders knocked off their chairs who join
// them (play/npcs.js; their figures picture/figures/npcs.js).
import { viewW, viewH } from '../core/view.js';
import { nearest } from '../core/numbers.js';
import { npcStep } from '../play/npcs.js';
import { fillPx } from '../picture/grid.js';
import { put } from '../picture/depth.js';
import { npcDraw } from '../picture/figures/npcs.js';

function drawSkier(n, sx, sy) {
  const air = n.airHeight || 0;
  if (!n.dead && air > 1) {
    const w = Math.max(3, 5 - Math.floor(air / 8));
    fillPx(sx - w, sy - 1, 2 * w, 2, 'rgba(70,90,130,.26)');
  }
  npcDraw(n, sx, sy - nearest(air + (n.rise || 0)));
}

// Of the other player's skiers, one that pops up inside a view that first
// sees it stays hidden there; the choice is kept per viewer.
const seenBy = [new WeakMap(), new WeakMap()];

function putSkiers(list, camX, camY, memo) {
  for (let i = 0; i < list.length; i++) {
    const n = list[i];
    const sx = nearest(n.x - camX);
    const sy = nearest(n.y - camY);
    const inView = sx >= -20 && sx <= viewW + 20 && sy >= -30 && sy <= viewH + 40;
    if (memo) {
      let show = memo.get(n);
      if (show === undefined) {
        show = !inView;
        memo.set(n, show);
      }
      if (!show) continue;
    }
    if (inView) put(n.y, drawSkier, n, sx, sy);
  }
}

export const skiers = {
  name: 'the computer skiers and the riders knocked off the lift',
  fields: () => ({ npcs: [], chairHits: new Map(), cookedRun: 0 }),
  live: npcStep,
  depth(view) {
    if (view.other) putSkiers(view.other.npcs, view.camX, view.camY, seenBy[view.viewer]);
    putSkiers(view.run.npcs, view.camX, view.camY, null);
  },
};
