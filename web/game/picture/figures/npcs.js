// The computer skiers: people and robots, skiing, tumbling, lying, dead or
// burning. They fade out over the last 90 m before 99,990 m of the run.
import { figure, fillPx, linePx, fillContext } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { currentRun } from '../../core/state.js';
import { burnFx } from '../slope/flames.js';
import { figureInputs } from './figure_inputs.js';
import { skiPair } from './boards.js';
import { tones } from '../../core/tones.js';

const JACKET_BASES = ['#d62828', '#2f6fe0', '#2fa84f', '#f2b21d', '#8a43c9', '#ee7a1f'];
const HATS = ['#2f6fe0', '#f2f2f2', '#d62828', '#2a2a2a', '#f2b21d', '#2fa84f'];
const SKINS = ['#f1c9a5', '#d9a273', '#8c5a3b'];
const SKIS = ['#1e3a8a', '#b91c1c', '#065f46', '#92400e', '#4c1d95', '#1f2937'];
const LEGS = '#222233', PLATE = '#565f6b', CHEST = '#8b93a1', RED_EYE = '#ff2a1a';
const INDEX_TONES = JACKET_BASES.map(tones);

function looks(s) {
  const i = ((s.colorIndex | 0) % 6 + 6) % 6;
  const t = Array.isArray(s.jacketTones) && s.jacketTones.length === 5 ? s.jacketTones : INDEX_TONES[i];
  return {
    i, J: t[2], JL: t[3], JD: t[1],
    hat: s.hatColor || HATS[i],
    skin: s.skinColor || SKINS[i % 3],
    ski: s.skiColor || SKIS[i],
  };
}

export function npcOpacity(playerY) {
  return Math.min(1, Math.max(0, (99990 - playerY / 6) / 90));
}

export function npcDraw(s, x, y) {
  const alpha = npcOpacity(currentRun?.y ?? 0);
  if (alpha <= 0) return;
  x = nearest(x); y = nearest(y);
  const c = fillContext;
  const prev = c.globalAlpha;
  c.globalAlpha = prev * alpha;
  try {
    const robot = !!figureInputs.robotOf(s);
    figure(x, y, () => {
      if (s.dead) deadHeap(s, x, y);
      else if (s.crash > 0 && (s.slideTime ?? 0) < 0.51) tumbling(s, x, y, robot);
      else if (s.crash > 0) lying(s, x, y, robot);
      else skiing(s, x, y, robot);
    });
    if (!s.dead && s.burn > 0) burnFx(x, y, s.colorIndex | 0);
  } finally {
    c.globalAlpha = prev;
  }
}

function deadHeap(s, x, y) {
  const anim = currentRun?.anim ?? 0;
  fillPx(x - 7, y - 3, 14, 3, '#17110d');
  fillPx(x - 4, y - 5, 8, 2, '#2a211a');
  fillPx(x + 4, y - 6, 4, 3, '#0e0b09');
  fillPx(x - 8, y - 1, 1, 1, '#3a2a1a');
  fillPx(x + 7, y - 2, 1, 1, '#3a2a1a');
  if ((Math.floor(5 * anim) + x) % 2 !== 0) fillPx(x - 2, y - 4, 1, 1, '#e02020');
  if ((s.deadTime ?? 0) < 7) {
    for (let k = 0; k < 3; k++) {
      const f = (0.6 * anim + k / 3) % 1;
      fillPx(x - 3 + 2 * k + nearest(Math.sin(6 * f + k)), y - 5 - nearest(14 * f), 2, 2, f < 0.6 ? '#6b6b6b' : '#929292');
    }
  }
}

// The tumbling body: each pixel of the 21 x 21 square takes the colour of
// the last body part that holds its position turned back by the angle.
function tumbling(s, x, y, robot) {
  const L = looks(s);
  const u = (s.slideTime ?? 0) / 0.6;
  const e = Math.min(1, u / 0.85);
  const hop = nearest(9 * Math.sin(Math.PI * Math.min(1, 1.18 * u)));
  const cy = y - 5 - hop;
  const turn = s.fallSide === -1 ? -e * 3.5 * Math.PI : e * 2.5 * Math.PI;
  const q = Math.round(turn / (Math.PI / 8)) * (Math.PI / 8);
  const cos = Math.cos(q), sin = Math.sin(q);
  fillPx(x - 5, y, 10, 1, 'rgba(70, 90, 130, 0.2)');
  const parts = [
    [-2, -7, 4, 2, L.hat], [-2, -5, 4, 3, L.skin], [-3, -2, 6, 1, L.hat],
    [-2, -2, 4, 5, L.J], [-2, -1, 1, 4, L.JD], [1, -1, 1, 4, L.JD],
    [-1, -1, 2, 3, robot ? CHEST : L.JL], [-2, 3, 2, 4, LEGS], [0, 3, 2, 4, LEGS],
  ];
  if (robot) parts.push([-2, -5, 4, 2, PLATE], [0, -4, 1, 1, RED_EYE]);
  for (let dy = -10; dy <= 10; dy++) {
    for (let dx = -10; dx <= 10; dx++) {
      const px = dx + 0.5, py = dy + 0.5;
      const ux = px * cos + py * sin, uy = -px * sin + py * cos;
      let col = null;
      for (const p of parts) {
        if (ux >= p[0] && ux < p[0] + p[2] && uy >= p[1] && uy < p[1] + p[3]) col = p[4];
      }
      if (col) fillPx(x + dx, cy + dy, 1, 1, col);
    }
  }
  const lift = Math.sin(Math.PI * Math.min(1, 1.1 * u));
  fillPx(nearest(x - (4 + 8 * u)) - 2, y - 2 - nearest(4 * lift), 5, 1, L.ski);
  fillPx(nearest(x + (4 + 8 * u)) - 2, y - 2 - nearest(8 * lift), 5, 1, L.ski);
  if (u < 0.2) {
    const r = nearest(2 + 25 * u);
    fillPx(x - r, cy, 1, 1, '#ffffff');
    fillPx(x + r, cy, 1, 1, '#ffffff');
    fillPx(x, cy - r, 1, 1, '#ffffff');
    fillPx(x, cy + r, 1, 1, '#ffffff');
  }
}

function lying(s, x, y, robot) {
  const L = looks(s);
  linePx(x - 8, y - 1, x + 2, y - 6, L.ski);
  linePx(x - 8, y - 6, x + 2, y - 1, L.ski);
  fillPx(x - 10, y - 4, 4, 1, LEGS);
  fillPx(x - 10, y - 2, 4, 1, LEGS);
  fillPx(x - 6, y - 5, 9, 5, L.J);
  fillPx(x - 6, y - 1, 9, 1, L.JD);
  fillPx(x + 3, y - 6, 5, 4, L.skin);
  fillPx(x + 7, y - 7, 2, 5, L.hat);
  if (robot) {
    fillPx(x + 3, y - 6, 3, 3, PLATE);
    fillPx(x + 4, y - 5, 1, 1, RED_EYE);
    fillPx(x - 3, y - 4, 3, 3, CHEST);
  } else {
    fillPx(x + 5, y - 5, 1, 1, '#111111');
  }
}

function skiing(s, x, y, robot) {
  const L = looks(s);
  const anim = currentRun?.anim ?? 0;
  const a = s.angle || 0;
  const vx = Math.sin(a), vy = Math.cos(a);
  skiPair(x, y, vx, vy, L.ski);
  fillPx(x - 2, y - 3, 1, 3, LEGS);
  fillPx(x + 1, y - 3, 1, 3, LEGS);
  const bx = x + nearest(1.5 * vx);
  linePx(bx - 4, y - 6, bx - 5, y, '#555a66');
  linePx(bx + 4, y - 6, bx + 5, y, '#555a66');
  fillPx(bx - 2, y - 10, 5, 7, L.J);
  fillPx(bx - 2, y - 9, 1, 6, L.JD);
  fillPx(bx + 2, y - 9, 1, 6, L.JD);
  fillPx(bx - 1, y - 9, 2, 4, robot ? CHEST : L.JL);
  fillPx(bx - 2, y - 14, 5, 5, L.skin);
  fillPx(bx - 2, y - 17, 5, 3, L.hat);
  fillPx(bx - 1, y - 18, 3, 1, L.hat);
  fillPx(bx - 2, y - 10, 5, 1, L.hat);
  const back = vx > 0.05 ? -1 : 1;
  fillPx(back > 0 ? bx + 3 : bx - 3, y - 10 + nearest(Math.sin(9 * anim + L.i)), 1, 1, L.hat);
  const facing = Math.abs(a) <= 0.75;
  if (!robot) {
    if (facing) { fillPx(bx - 1, y - 12, 1, 1, '#111111'); fillPx(bx + 1, y - 12, 1, 1, '#111111'); }
    else fillPx(a > 0 ? bx + 1 : bx - 1, y - 12, 1, 1, '#111111');
    return;
  }
  const side = s.eyeSide < 0 ? -1 : 1;
  const px = side > 0 ? bx : bx - 2;
  fillPx(px, y - 14, 3, 4, PLATE);
  fillPx(px, y - 14, 3, 1, '#7a8591');
  fillPx(px, y - 12, 3, 1, '#0b0e12');
  const blink = (anim + 0.71 * L.i + (side < 0 ? 0.9 : 0)) % 1.3 < 0.12;
  const ex = side > 0 ? bx + 1 : bx - 1;
  fillPx(ex, y - 12, 1, 1, blink ? '#2a0c0b' : RED_EYE);
  if (facing) {
    fillPx(ex + side, y - 12, 1, 1, '#8a1812');
    fillPx(side > 0 ? bx - 1 : bx + 1, y - 12, 1, 1, '#111111');
  }
  fillPx(side > 0 ? bx + 2 : bx - 2, y - 9, 1, 4, CHEST);
}
