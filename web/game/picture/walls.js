// The ground at the world's limits: the beach and the sea at the bottom of
// the slope and the snow walls at its sides.
import { fillContext, fillPx } from './grid.js';
import { nearest } from '../core/numbers.js';
import { viewW, viewH } from '../core/view.js';
import { hash } from '../world/hash.js';
import { XLIM, beachStart, seaStart } from '../world/constants.js';
import { mixc, themeColors } from './colours.js';

export function drawBackdrop(camX, camY) {
  const beachRow = beachStart - camY;
  if (beachRow >= viewH) return;
  const seaRow = seaStart - camY;
  const sandTop = Math.max(0, beachRow);
  const sandEnd = Math.min(viewH, seaRow);
  if (sandEnd > sandTop) fillPx(0, sandTop, viewW, sandEnd - sandTop, '#e6d29a');
  if (seaRow < viewH) fillPx(0, Math.max(0, seaRow), viewW, viewH - Math.max(0, seaRow), '#4fb8e0');
  const f = seaRow;
  if (f >= 2 && f < viewH + 2) {
    fillPx(0, f - 2, viewW, 1, '#d1ba7e');
    fillPx(0, f - 1, viewW, 1, '#b89a5e');
    fillPx(0, f, viewW, 1, '#eafcff');
    fillPx(0, f + 1, viewW, 1, '#a6e4f6');
  }
  if (beachRow >= 0) {
    fillContext.fillStyle = '#f0e2b8';
    for (let x = 0; x < viewW; x++) if (hash(x + camX, 7, 5) < 0.5) fillContext.fillRect(x, beachRow, 1, 1);
  }
}

// The x of a wall's front at world y; side -1 left, +1 right.
export function edgeFront(wy, side) {
  const u = wy / 8;
  const i = Math.floor(u);
  const a = hash(i, 7, 3);
  const h = a + (hash(i + 1, 7, 3) - a) * (u - i);
  return side * (XLIM - 4) - side * (1.5 * Math.sin(0.11 * wy) + 2.5 * Math.sin(0.047 * wy) + 1.2 * (2 * h - 1));
}

const SLOPE_SHADE = [['#8fa6c9', 0.5], ['#b3c5e0', 0.38], ['#c9d8ee', 0.24], ['#dfe8f6', 0.12]];

// A run of w pixels starting d pixels into the wall from its front.
function intoWall(front, side, d, w, y, h) {
  const x = side > 0 ? front + d : front - d - w;
  fillContext.fillRect(x, y, w, h);
}

export function drawEdge(camX, camY) {
  const c = fillContext;
  const body = mixc(themeColors.snow, '#cfe0f5', 0.42);
  for (const side of [-1, 1]) {
    const baseX = side * (XLIM - 4) - camX;
    if (baseX < -12 || baseX > viewW + 12) continue;
    let nearestFront = side > 0 ? Infinity : -Infinity;
    for (let row = 0; row < viewH; row += 2) {
      const wy = row + camY;
      const front = nearest(edgeFront(wy, side) - camX);
      nearestFront = side > 0 ? Math.min(nearestFront, front) : Math.max(nearestFront, front);
      c.globalAlpha = 1;
      c.fillStyle = body;
      if (side > 0) c.fillRect(front, row, Math.max(0, viewW - front), 2);
      else c.fillRect(0, row, Math.max(0, front), 2);
      const h2 = hash(Math.floor(wy / 2), 0, 9);
      if (h2 > 0.7) {
        c.fillStyle = '#ffffff';
        intoWall(front, side, 2 + Math.floor(26 * h2), 1, row, 1);
      } else if (h2 < 0.18) {
        c.fillStyle = h2 < 0.06 ? '#4d5b73' : '#6c7d99';
        intoWall(front, side, 5 + Math.floor(60 * h2), 1, row, 1);
      }
      c.fillStyle = '#ffffff';
      c.globalAlpha = 0.55;
      intoWall(front, side, 8, 1, row, 2);
      c.globalAlpha = 0.8;
      intoWall(front, side, 3, 5, row, 2);
      c.fillStyle = '#dfe8f6';
      c.globalAlpha = 0.7;
      intoWall(front, side, 0, 3, row, 2);
      for (let j = 0; j < 4; j++) {
        c.fillStyle = SLOPE_SHADE[j][0];
        c.globalAlpha = SLOPE_SHADE[j][1];
        c.fillRect(side > 0 ? front - 1 - j : front + j, row, 1, 2);
      }
    }
    c.globalAlpha = 1;
    wallGrain(camX, camY, side, nearestFront);
  }
}

// Grain on the wall's visible part, in 4 x 4-unit world cells.
function wallGrain(camX, camY, side, nearestFront) {
  const x0 = side > 0 ? Math.max(0, nearestFront) : 0;
  const x1 = side > 0 ? viewW : Math.min(viewW, nearestFront);
  if (x1 <= x0) return;
  const gx0 = Math.floor((x0 + camX) / 4);
  const gx1 = Math.floor((x1 + camX) / 4);
  const gy0 = Math.floor(camY / 4);
  const gy1 = Math.floor((camY + viewH) / 4);
  for (let gy = gy0; gy <= gy1; gy++) {
    for (let gx = gx0; gx <= gx1; gx++) {
      const h1 = hash(gx, gy, 77);
      if (h1 > 0.34) continue;
      const wx = 4 * gx + (Math.floor(1000 * h1) & 3);
      const wy = 4 * gy + (Math.floor(10000 * h1) & 3);
      if (side * (wx - edgeFront(wy, side)) <= 1) continue;
      if (h1 < 0.02) fillPx(wx - camX, wy - camY, 1, 1, themeColors.g3);
      else if (h1 < 0.1) fillPx(wx - camX, wy - camY, 3, 1, themeColors.g2);
      else fillPx(wx - camX, wy - camY, 1, 1, themeColors.g1);
    }
  }
}
