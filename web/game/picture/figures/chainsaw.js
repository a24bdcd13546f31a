// The chainsaw: held at the hip, and flung in a crash.
import { fillPx } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { withTransform } from './turn.js';
import { currentRun } from '../../core/state.js';

// The held saw, 11 pixels long, pointing left (d = -1) or right (d = +1),
// its top row at y - 7. While running it shakes, its chain moves and
// sawdust flies off the tip.
export function drawSaw(x, y, running, d = -1) {
  const anim = currentRun?.anim ?? 0;
  const top = y - 7 + (running ? Math.floor(40 * anim) % 2 : 0);
  // u runs along the saw from the motor's back end (0) to the bar's tip (10).
  const f = (u, row, w, h, c) => fillPx(d > 0 ? x - 2 + u : x + 2 - u - w + 1, top + row, w, h, c);
  f(0, 0, 5, 4, '#1b1b20');
  f(0, 0, 4, 2, '#e2581a');
  f(0, 0, 4, 1, '#ff8c3c');
  f(3, 1, 1, 1, '#a63a0e');
  f(1, -1, 3, 1, '#23232a');
  f(5, 1, 6, 1, '#aeb7c1');
  f(5, 2, 6, 1, '#7d8590');
  if (!running) return;
  const t = Math.floor(32 * anim) % 2;
  f(6 + t, 1, 1, 1, '#2a2a2e');
  f(8 + t, 2, 1, 1, '#2a2a2e');
  const a = 60 * anim;
  for (let i = 0; i < 2; i++) {
    const q = (a + 10 * i) % 14;
    const along = 11 + Math.floor(0.4 * q);
    const across = nearest((1 + 0.1 * q) * Math.sin(2.3 * i + 0.08 * a));
    f(along, 1 + across, 1, 1, i ? '#e8c88a' : '#b98b4e');
  }
}

// The saw flung by a crash: its ground shadow, then the saw turned by its
// rotation about its position at its height.
export function drawCrashSaw(saw, camX, camY) {
  if (!saw) return;
  const sx = nearest(saw.x - camX), sy = nearest(saw.y - camY);
  const h = saw.h ?? saw.height ?? 0;
  fillPx(sx - 3, sy, 6, 1, 'rgba(70, 90, 130, 0.25)');
  const py = sy - h;
  withTransform(sx, py, saw.rot || 0, 1, () => drawSaw(sx - 3, py + 5, false, 1));
}
