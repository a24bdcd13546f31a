// The fire and rescue helicopters and the rescue drone: their shadows, the
// machines with their water drops, winch line and tractor beam, the
// searchlight at night, and the wrecks they leave. A machine is a few dozen
// pixel fills that change only with its rotor frame and facing: each set is
// kept as an image (`figure`) and stamped in one copy.
import { currentRun } from '../../core/state.js';
import { fillPx, linePx, fillContext, figure } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { viewW, viewH } from '../../core/view.js';

// The height a machine flies above its ground point.
const CRUISE_HEIGHT = 38;
export const heliHeight = (h) => (h.dying ? h.fallHeight : CRUISE_HEIGHT);

// Shapes are given facing right (d = +1) relative to (cx, cy) and mirrored
// about cx when facing left.
let cx = 0;
let cy = 0;
let dir = 1;
function at(x, y, d) {
  cx = x;
  cy = y;
  dir = d < 0 ? -1 : 1;
}
function px(dx, dy, w, h, colour) {
  fillPx(dir > 0 ? cx + dx : cx - dx - w + 1, cy + dy, w, h, colour);
}

// Where a machine stands on the screen, or null when it is too far outside
// the view to show.
function onScreen(heli, camX, camY, left, right, above, below) {
  const hx = nearest(heli.x - camX);
  const gy = nearest(heli.y - camY);
  if (hx < -left || hx > viewW + right || gy < -above || gy > viewH + below) return null;
  return { hx, gy, hy: gy - nearest(heliHeight(heli)) };
}

const visible = (heli, camX, camY) => onScreen(heli, camX, camY, 40, 40, 60, 60);

// The rotor frame: the blades flicker 30 times a second.
const rotorFrame = () => Math.floor(30 * currentRun.anim) % 2;

// ---- shadows ----
export function drawHeliShadow(heli, camX, camY) {
  if (!heli) return;
  const s = visible(heli, camX, camY);
  if (!s) return;
  const drone = !!heli.isDrone;
  const r = rotorFrame();
  figure(s.hx, s.gy, () => {
    at(s.hx, s.gy, heli.facing);
    shadow(drone, r);
  });
}

function shadow(drone, r) {
  if (drone) {
    px(-7, -1, 15, 1, '#a3b0c9');
    px(-8, 0, 17, 2, '#b4c0d6');
    px(-7, 2, 15, 1, '#c3cfe2');
    return;
  }
  px(-12 + 3 * r, 0, 25 - 6 * r, 1, '#d3dcec');
  px(-6, -1, 13, 2, '#b4c0d6');
  px(-6, -1, 13, 1, '#a3b0c9');
  px(-15, -1, 9, 1, '#b4c0d6');
  px(-16, -2, 1, 2, '#b4c0d6');
  px(-6, 1, 13, 1, '#c3cfe2');
  px(7, 0, 1, 1, '#b4c0d6');
}

// ---- the machines ----
const FIRE = {
  body: '#d8402f', top: '#ff7a66', belly: '#a8261f', boomTop: '#d8402f', mark: '#ffd84a',
};
const RESCUE = {
  body: '#f2f2f2', top: '#ffffff', belly: '#c5cbd6', boomTop: '#f2f2f2', mark: '#d8312b',
};
const OUTLINE = '#2a1810';

function helicopter(rescue, r) {
  const c = rescue ? RESCUE : FIRE;
  // Tail boom, fin and tail rotor.
  px(-15, -3, 10, 2, OUTLINE);
  px(-15, -3, 9, 1, c.boomTop);
  px(-11, -3, 1, 1, c.mark);
  px(-16, -6, 1, 5, OUTLINE);
  px(-16, -5, 1, 2, c.mark);
  px(-17, r ? -5 : -7, 1, 3, '#9aa0aa');
  // Body.
  px(-6, -5, 13, 8, OUTLINE);
  px(-5, -4, 11, 6, c.body);
  px(-5, -4, 11, 1, c.top);
  px(-5, 1, 11, 1, c.belly);
  if (rescue) {
    px(-5, -2, 3, 1, c.mark);
    px(-4, -3, 1, 3, c.mark);
  } else {
    px(-5, -1, 11, 1, '#ffd84a');
  }
  px(-1, -3, 1, 4, '#9aa3b0');
  px(-1, -3, 2, 1, '#9aa3b0');
  // Canopy at the front, and the nose light.
  px(1, -4, 5, 3, '#9fd0e8');
  px(1, -4, 5, 1, '#cfe8f5');
  px(7, -1, 1, 1, '#ffd84a');
  // Skid on four struts.
  px(-4, 3, 1, 1, '#2a2a2e');
  px(-2, 3, 1, 1, '#2a2a2e');
  px(2, 3, 1, 1, '#2a2a2e');
  px(4, 3, 1, 1, '#2a2a2e');
  px(-6, 4, 13, 1, '#2a2a2e');
  // Mast, hub and main rotor.
  px(0, -6, 1, 1, '#3a3f48');
  px(-1, -7, 3, 1, '#2a2a2e');
  if (r) px(-9, -8, 19, 1, '#3a3f48');
  else px(-12, -8, 25, 1, '#3a3f48');
}

// The drone's translucent rotor discs, under the rest of it.
function rotorDiscs(anim) {
  const p = Math.floor(40 * anim) % 2;
  for (const rx of [-10, 10]) px(rx - 4, -9, 9, 2, p ? 'rgba(200, 210, 222, 0.34)' : 'rgba(200, 210, 222, 0.22)');
}

function drone(anim) {
  const p = Math.floor(40 * anim) % 2;
  // Arms out to the four rotors, two on each side.
  linePx(cx + dir * -4, cy - 6, cx + dir * -10, cy - 8, '#05070c');
  linePx(cx + dir * -4, cy - 3, cx + dir * -10, cy - 7, '#05070c');
  linePx(cx + dir * 3, cy - 6, cx + dir * 10, cy - 8, '#05070c');
  linePx(cx + dir * 3, cy - 3, cx + dir * 10, cy - 7, '#05070c');
  for (const rx of [-10, 10]) {
    px(rx - (p ? 3 : 2), -9, p ? 7 : 5, 1, '#c6ced6');
    px(rx - (p ? 2 : 3), -8, p ? 5 : 7, 1, '#c6ced6');
  }
  // Body with its red eye at the front.
  px(-4, -6, 8, 4, '#05070c');
  px(-3, -5, 6, 1, '#565f6b');
  px(-3, -4, 6, 1, '#3b4452');
  px(2, -4, 1, 1, '#ff2a1a');
  px(-1, -2, 1, 1, Math.sin(6 * anim) > 0 ? '#7affb8' : '#2ab070');
}

// How far a line to the body reaches: it grows over the first half second of
// the lift, then reaches the body until it is carried away.
export function reach(heli) {
  if (heli.rescuePhase === 'lift') return Math.min(1, heli.liftTime / 0.5);
  return heli.rescuePhase === 'leave' ? 1 : 0;
}

// The screen row of a body's ground point raised by its rise.
function bodyRow(heli, camY) {
  const body = heli.pick;
  return nearest(body.y - camY) - nearest(body.rise || 0);
}

function winch(heli, hx, hy, camY) {
  const top = hy + 4;
  const end = bodyRow(heli, camY) - 6;
  if (end <= top) return;
  const len = nearest((end - top) * reach(heli));
  if (len > 0) fillPx(hx, top, 1, len, '#3a3d44');
  fillPx(hx, top + len, 1, 2, '#2a2a2e');
}

function beam(heli, hx, hy, camY, anim) {
  const top = hy - 1;
  const end = bodyRow(heli, camY) + 2;
  const n = end - top;
  if (n <= 0) return;
  const rows = nearest(n * reach(heli));
  for (let j = 0; j < rows; j++) {
    const w = nearest(3 + (5 * j) / n);
    const wave = Math.sin(14 * anim + 0.5 * j);
    fillPx(hx - w, top + j, 2 * w + 1, 1, `rgba(150, 120, 255, ${(0.2 + 0.1 * wave).toFixed(3)})`);
    fillPx(hx - (w >> 1), top + j, w + 1, 1, `rgba(120, 230, 255, ${(0.12 + 0.08 * wave).toFixed(3)})`);
  }
  fillPx(hx - 1, top + rows, 3, 1, 'rgba(200, 230, 255, 0.5)');
}

const carrying = (heli) => heli.pick && (heli.rescuePhase === 'lift' || heli.rescuePhase === 'leave');

// The fire helicopter (rescue 0) with its water drops, or the rescue
// helicopter or drone (rescue 1) with its winch line or tractor beam.
export function drawHeli(heli, camX, camY, rescue) {
  if (!heli) return;
  const s = visible(heli, camX, camY);
  if (!s) return;
  const run = currentRun;
  const anim = run.anim;
  if (!rescue) {
    const drops = run.water;
    for (let i = 0; i < drops.length; i++) {
      const w = drops[i];
      fillPx(nearest(w.x - camX), nearest(w.y - camY - w.height), 1, 1, '#6fb4f0');
    }
  }
  if (rescue && heli.isDrone) {
    const hy = s.hy + nearest(Math.sin(3 * anim + 0.05 * heli.x));
    if (carrying(heli)) beam(heli, s.hx, hy, camY, anim);
    at(s.hx, hy, heli.facing);
    rotorDiscs(anim);
    figure(s.hx, hy, () => {
      at(s.hx, hy, heli.facing);
      drone(anim);
    });
    return;
  }
  const r = rotorFrame();
  figure(s.hx, s.hy, () => {
    at(s.hx, s.hy, heli.facing);
    helicopter(rescue, r);
  });
  if (rescue && carrying(heli)) winch(heli, s.hx, s.hy, camY);
}

// ---- searchlight ----
const LIGHT = 'rgba(255, 240, 170, 0.11)';

export function drawSearch(heli, camX, camY) {
  if (!heli || heliHeight(heli) < 4) return;
  const s = onScreen(heli, camX, camY, 80, 80, 60, 80);
  if (!s) return;
  const anim = currentRun.anim;
  const d = heli.facing < 0 ? -1 : 1;
  const lampX = s.hx + 7 * d;
  const lampY = s.hy + 3;
  const sweep = 14 * Math.sin(1.3 * anim + (heli.x % 7));
  const spotX = nearest(s.hx + d * (22 + 0.6 * sweep));
  const spotY = nearest(s.gy + 4 + 3 * Math.cos(1.3 * anim));
  const c = fillContext;
  const prev = c.globalCompositeOperation;
  c.globalCompositeOperation = 'lighter';
  c.fillStyle = LIGHT;
  const rows = spotY - lampY;
  for (let j = 0; j <= rows; j++) {
    const k = rows > 0 ? j / rows : 1;
    const w = nearest(1 + 12 * k);
    const mid = nearest(lampX + (spotX - lampX) * k);
    c.fillRect(mid - w, lampY + j, 2 * w + 1, 1);
  }
  for (let row = -6; row <= 6; row++) {
    const hw = nearest(13 * Math.sqrt(1 - (row * row) / (6.5 * 6.5)));
    c.fillRect(spotX - hw, spotY + row, 2 * hw + 1, 1);
  }
  c.globalCompositeOperation = prev;
  fillPx(d > 0 ? lampX : lampX - 1, lampY, 2, 1, '#fffbd0');
  fillPx(lampX, lampY + 1, 1, 1, '#ffe98a');
}

// ---- wrecks ----
const WRECK_BURN = 9;
const SMOKE = (k) => (k >= 0.75 ? '#aaaab2' : k >= 0.4 ? '#7a7a82' : '#4a4a50');

// A crashed machine at its ground point: burning for its first nine seconds,
// smoking for good.
export function drawWreck(w, x, y) {
  figure(x, y, () => wreck(w, x, y));
  const age = w.age;
  if (age < WRECK_BURN) {
    const f = Math.floor(14 * currentRun.anim);
    for (let i = 0; i < 3; i++) {
      const a = (f + 3 * i) % 6;
      fillPx(x - 3 + 3 * i, y - 5 - Math.floor(a / 2), 1, 1, i % 2 ? '#ffe066' : '#ff9a2a');
    }
  }
  for (let i = 0; i < 3; i++) {
    const k = (0.6 * age + i / 3) % 1;
    fillPx(x - 3 + nearest(3 * Math.sin(2 * age + 2 * i)), y - 8 - nearest(22 * k), 1, 1, SMOKE(k));
  }
}

// What of a wreck stays as it is: the scorch, its debris and the hull.
function wreck(w, x, y) {
  fillPx(x - 9, y, 18, 2, '#9aa6bb');
  const deb = w.deb || [];
  for (let i = 0; i < deb.length; i++) fillPx(x + deb[i].dx, y + deb[i].dy, 1, 1, deb[i].colour);
  at(x, y, w.facing);
  px(-13, -3, 7, 1, '#1a1a1e');
  px(-14, -2, 1, 1, '#1a1a1e');
  px(-13, -5, 1, 2, '#1a1a1e');
  px(-6, -5, 13, 5, '#1a1a1e');
  px(-5, -4, 11, 3, w.med ? '#8a8a8e' : '#7a2218');
  if (w.med) px(-2, -3, 3, 1, '#d8312b');
  px(3, -7, 3, 2, '#2a2a2e');
  px(-9, -1, 1, 1, '#3a3a3e');
  px(8, -1, 1, 1, '#3a3a3e');
}
