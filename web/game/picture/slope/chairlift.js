// The chairlift: lattice towers, the two end stations with their turning
// bull wheels, the two cables and the chairs with the people or robots
// riding them.
import { figure, getSprite, fillPx, fillContext, makeCanvas, gritCol, shadowRows, blit } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { backingScale, viewW, viewH } from '../../core/view.js';
import { LIFT, liftX, liftP, rider, riderOn, chairSeed } from '../../world/lift.js';
import { afterSeedChange } from '../../world/seed.js';
import { currentRun } from '../../core/state.js';
import { figureInputs } from '../figures/figure_inputs.js';
import { burnFx } from './flames.js';
import { shingleColour } from './cabin.js';

const OUTLINE = '#2a1808';
const STEEL_DARK = '#2a3039';
const anim = () => (currentRun ? currentRun.anim : 0);
const LOOP = LIFT.y1 - LIFT.y0;

// ---- towers ----
let towers = null;
afterSeedChange(() => { towers = null; });

// The towers from the top: {y, x, station}; the first and the last are the
// end stations.
export function liftTowers() {
  if (!towers) {
    liftX(LIFT.y0);
    towers = [];
    for (let k = 0; k <= LIFT.n; k++) {
      towers.push(Object.freeze({ y: LIFT.y0 + k * LIFT.sp, x: LIFT.xs[k], station: k === 0 || k === LIFT.n }));
    }
    Object.freeze(towers);
  }
  return towers;
}

// A line of cells from (x0, y0) to (x1, y1), `w` cells thick.
function cellLine(px, x0, y0, x1, y1, w, colour) {
  const n = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0), 1);
  for (let i = 0; i <= n; i++) {
    const x = nearest(x0 + ((x1 - x0) * i) / n);
    const y = nearest(y0 + ((y1 - y0) * i) / n);
    px(x - (w >> 1), y, w, 1, colour);
  }
}

// The tower is drawn four cells wider on each side than its 24 so that the
// sheaves at the crossarm's ends, under the cables, stay whole.
const TW = 32, TC = 16;

function paintTower(px) {
  shadowRows(px, TC + 2, 60, [18, 12], ['#b3c5e0', '#c9d8ee']);
  const spread = (y) => nearest(3 + (5 * (y - 8)) / 48);
  // Bracing first, the legs over it.
  for (let b = 0; b < 4; b++) {
    const top = 8 + 12 * b;
    const bottom = top + 11;
    const lt = TC - spread(top), rt = TC + spread(top);
    const lb = TC - spread(bottom), rb = TC + spread(bottom);
    for (const [w, colour] of [[3, STEEL_DARK], [1, '#b7c2d1']]) {
      cellLine(px, lt, top, rb, bottom - 1, w, colour);
      cellLine(px, rt, top, lb, bottom - 1, w, colour);
    }
    px(lb, bottom - 1, rb - lb, 1, STEEL_DARK);
    px(lb, bottom, rb - lb, 1, '#8d99aa');
  }
  for (let y = 8; y < 57; y++) {
    const s = spread(y);
    px(TC - s - 2, y, 5, 1, STEEL_DARK);
    px(TC - s - 1, y, 3, 1, '#8d99aa');
    px(TC + s - 3, y, 5, 1, STEEL_DARK);
    px(TC + s - 2, y, 3, 1, '#6b7686');
  }
  // Base plate with snow.
  px(TC - 12, 56, 24, 4, STEEL_DARK);
  px(TC - 11, 57, 22, 2, '#8a909a');
  px(TC - 12, 55, 7, 2, '#ffffff');
  px(TC + 5, 55, 7, 2, '#ffffff');
  // Crossarm with its sheaves and the marker.
  px(TC - 13, 4, 26, 4, STEEL_DARK);
  px(TC - 12, 5, 24, 2, '#8d99aa');
  px(TC - 12, 4, 24, 1, '#ffffff');
  for (const sx of [TC - 12, TC + 12]) {
    px(sx - 3, 6, 7, 7, STEEL_DARK);
    px(sx - 2, 7, 5, 5, '#b7c2d1');
    px(sx - 1, 8, 3, 3, '#4d596b');
    px(sx, 9, 1, 1, STEEL_DARK);
  }
  px(TC - 2, 0, 4, 5, STEEL_DARK);
  px(TC - 1, 1, 2, 3, '#d9392e');
  px(TC - 1, 2, 2, 1, '#ffffff');
}

// ---- stations ----
const ks = (n) => nearest(1.7 * n);
const SC = ks(32); // 54
const SFOOT = 96;
const WHEEL_Y = SFOOT - 62;

function paintStation(px) {
  shadowRows(px, SC, SFOOT, [ks(40), ks(34), ks(26)], ['#b3c5e0', '#c9d8ee', '#dfe8f6']);
  const half = ks(18);
  const top = SFOOT - ks(24);
  const log = ks(4);
  // The log hut.
  px(SC - half - 1, top - 1, 2 * half + 2, SFOOT - top + 1, OUTLINE);
  for (let y = top; y < SFOOT; y++) {
    const fromFoot = SFOOT - 1 - y;
    const seam = fromFoot % log === 0;
    px(SC - half, y, 2 * half, 1, seam ? '#5e3a18' : Math.floor(fromFoot / log) % 2 ? '#9a6534' : '#b07a42');
    if (!seam) {
      px(SC - half - 3, y, 2, 1, '#d9a566');
      px(SC + half + 1, y, 2, 1, '#d9a566');
    }
  }
  // Plank door and a lit window.
  const dw = ks(10), dh = ks(16);
  const dx = SC - ks(12);
  px(dx, SFOOT - dh, dw, dh, OUTLINE);
  px(dx + 1, SFOOT - dh + 1, dw - 2, dh - 1, '#5a3314');
  for (let x = dx + 4; x < dx + dw - 1; x += 4) px(x, SFOOT - dh + 1, 1, dh - 1, '#3c200c');
  px(dx + dw - 5, SFOOT - (dh >> 1), 2, 2, '#ffd86a');
  const ws = ks(10);
  const wx = SC + ks(5);
  const wy = SFOOT - ks(19);
  px(wx, wy, ws, ws, OUTLINE);
  px(wx + 1, wy + 1, ws - 2, ws - 2, '#ffd86a');
  px(wx + 5, wy + 5, ws - 10, ws - 10, '#fff2b0');
  px(wx + 1, wy + (ws >> 1) - 1, ws - 2, 2, '#7a4a1c');
  px(wx + (ws >> 1) - 1, wy + 1, 2, ws - 2, '#7a4a1c');
  px(wx - 2, wy + ws, ws + 4, 2, '#6b4a2a');
  // The roof: shingles under snow, cut away around the wheel.
  const rows = ks(14);
  const rHalf = ks(24);
  const rTop = top - rows;
  for (let r = 0; r < rows; r++) {
    const y = rTop + r;
    const h = nearest(rHalf - ((rows - 1 - r) * 10) / rows);
    px(SC - h - 1, y, 2 * h + 2, 1, '#2d0f08');
    for (let x = SC - h; x < SC + h; x++) {
      const near = (x - SC) ** 2 + (y - WHEEL_Y) ** 2 < 24 * 24;
      let c = shingleColour(x - SC, r, ks(6));
      if (!near && r < rows - 5 - ((x * 5) % 3)) c = x > SC + h / 3 ? '#d7e3f5' : '#ffffff';
      px(x, y, 1, 1, c);
    }
  }
  px(SC - rHalf - 2, top, 2 * rHalf + 4, 2, '#2d0f08');
  for (let x = SC - rHalf; x < SC + rHalf; x += 6) px(x, top, 3, 1, '#ffffff');
  for (let i = 0; i < 6; i++) {
    const x = nearest(SC - rHalf + 5 + (i * (2 * rHalf - 10)) / 5);
    px(x, top + 2, 1, 4 + (i % 3), '#cfe6ff');
  }
  // The bull wheel: 96 dots round the rim and the hub (spokes turn per frame).
  const R = ks(13);
  for (let i = 0; i < 96; i++) {
    const a = (i / 96) * 2 * Math.PI;
    px(nearest(SC + R * Math.cos(a)) - 1, nearest(WHEEL_Y + R * Math.sin(a)) - 1, 3, 3, i % 2 ? '#b7c2d1' : '#8d99aa');
  }
  px(SC - 4, WHEEL_Y - 4, 8, 8, STEEL_DARK);
  px(SC - 3, WHEEL_Y - 3, 6, 6, '#8d99aa');
}

export function liftSprite(station) {
  return station
    ? getSprite('liftStation5', ks(64), 108, SC, SFOOT, paintStation)
    : getSprite('liftTower', TW, 66, TC, 60, paintTower);
}

// The turning spokes of a station's bull wheel, centred on (cx, cy).
const spokeSeen = new Set();
export function spinWheel(cx, cy) {
  const t = anim();
  figure(cx, cy, () => wheel(cx, cy, t));
}

function wheel(cx, cy, t) {
  spokeSeen.clear();
  for (let k = 0; k < 8; k++) {
    const a = 1.26 * t + (k * Math.PI) / 4;
    const c = Math.cos(a);
    const s = Math.sin(a);
    for (let r = 0; r <= 10.5; r += 0.25) {
      const x = nearest(c * r);
      const y = nearest(s * r);
      const key = x * 64 + y;
      if (spokeSeen.has(key)) continue;
      spokeSeen.add(key);
      fillPx(cx + x, cy + y, 1, 1, '#6b7686');
    }
  }
  fillPx(cx - 2, cy - 2, 4, 4, STEEL_DARK);
  fillPx(cx - 1, cy - 1, 2, 2, '#8d99aa');
}

// ---- chairs ----
function paintChair(px) {
  px(10, 0, 6, 4, OUTLINE);
  px(11, 1, 4, 2, '#8d99aa');
  px(12, 2, 2, 46, STEEL_DARK);
  // Back rest and arm.
  px(2, 37, 22, 9, OUTLINE);
  px(3, 38, 20, 7, '#c0473a');
  px(3, 38, 20, 1, '#d9594a');
  px(1, 40, 3, 8, OUTLINE);
  px(2, 41, 1, 6, '#8f2c22');
  px(22, 40, 3, 8, OUTLINE);
  px(23, 41, 1, 6, '#8f2c22');
  // The seat.
  px(1, 45, 24, 8, OUTLINE);
  px(2, 46, 22, 6, '#b03a2e');
  px(2, 46, 22, 1, '#d9594a');
  px(3, 45, 20, 1, '#ffffff');
}

export function chairSprite() {
  return getSprite('liftChair', 26, 56, 13, 48, paintChair);
}

// Paints the stations', towers' and chairs' sprites if not painted yet at this scale.
export function prepareLiftSprites() {
  liftSprite(true);
  liftSprite(false);
  chairSprite();
}

const SHADOW = 'rgba(70,90,130,.22)';
const SHADOW_LIGHT = 'rgba(70,90,130,.14)';

// A seated rider seen from behind on chair i; robots show a head plate and
// a blinking red eye on one side.
export function drawLiftRider(look, x, row, i, robot) {
  figure(x, row, () => liftRider(look, x, row, i, robot));
}

function liftRider(look, x, row, i, robot) {
  const t = look.jacketTones;
  fillPx(x - 2, row - 7, 5, 7, t[2]);
  fillPx(x - 1, row - 6, 3, 5, robot ? '#8b93a1' : t[3]);
  fillPx(x - 2, row - 6, 1, 6, t[1]);
  fillPx(x + 2, row - 6, 1, 6, t[1]);
  fillPx(x - 2, row - 7, 5, 1, look.hatColor);
  fillPx(x - 1, row - 6, 3, 1, t[1]);
  fillPx(x - 2, row - 11, 5, 4, look.skinColor);
  fillPx(x - 2, row - 13, 5, 2, look.hatColor);
  fillPx(x - 1, row - 14, 3, 1, look.hatColor);
  fillPx(x - 2, row + 3, 1, 4, '#222233');
  fillPx(x + 1, row + 3, 1, 4, '#222233');
  fillPx(x - 2, row + 7, 1, 3, look.skiColor);
  fillPx(x + 1, row + 7, 1, 3, look.skiColor);
  if (!robot) {
    fillPx(x - 1, row - 10, 1, 1, '#111111');
    fillPx(x + 1, row - 10, 1, 1, '#111111');
    return;
  }
  const side = look.presenceRoll < 0.5 ? 1 : -1;
  const px = side > 0 ? x : x - 2;
  fillPx(px, row - 11, 3, 4, '#565f6b');
  fillPx(px, row - 11, 3, 1, '#7a8591');
  fillPx(px, row - 10, 3, 1, '#0b0e12');
  const blink = (anim() + 0.71 * i + look.presenceRoll) % 1.3 < 0.12;
  fillPx(x + side, row - 10, 1, 1, blink ? '#2a0c0b' : '#ff2a1a');
  fillPx(x - side, row - 10, 1, 1, '#111111');
  fillPx(side > 0 ? x + 1 : x - 2, row - 5, 2, 3, '#aab4be');
}

// ---- cables ----
// The cables are one half-pixel column each, textured row by row. The
// texture is kept in 16 strips one device pixel wide and the height of the
// view, chosen by the half-column, so a run of rows where the cable does not
// move is one stretched copy.
let strips = [];
let stripKey = '';

function cableStrip(h) {
  const U = backingScale;
  const key = U + ',' + viewH;
  if (key !== stripKey) {
    strips = [];
    stripKey = key;
  }
  const k = h & 15;
  let canvas = strips[k];
  if (!canvas) {
    canvas = makeCanvas(1, viewH * U);
    const c = canvas.getContext('2d');
    for (let r = 0; r < viewH; r++) {
      const top = nearest(r * U);
      c.fillStyle = gritCol('#2b3038', k, r, 91);
      c.fillRect(0, top, 1, nearest((r + 1) * U) - top);
    }
    strips[k] = canvas;
  }
  return canvas;
}

function cableRun(h, r0, r1) {
  const U = backingScale;
  const left = nearest((h * U) / 2);
  const w = Math.max(1, nearest(((h + 1) * U) / 2) - left);
  const top = nearest(r0 * U);
  const bottom = nearest(r1 * U);
  fillContext.drawImage(cableStrip(h), 0, top, 1, bottom - top, left / U, top / U, w / U, (bottom - top) / U);
}

function drawCables(camX, camY) {
  const from = Math.max(0, LIFT.y0 - 28 - camY);
  const to = Math.min(viewH, LIFT.y1 - 28 - camY + 1);
  for (const dx of [-6, 6]) {
    let runH = 0;
    let runStart = -1;
    for (let r = from; r < to; r++) {
      const lx = nearest(liftX(r + camY + 28)) - camX;
      const h = 2 * (lx + dx) + 1;
      if (h !== runH || runStart < 0) {
        if (runStart >= 0 && runH >= -1 && runH <= 2 * viewW + 1) cableRun(runH, runStart, r);
        runH = h;
        runStart = r;
      }
    }
    if (runStart >= 0 && runH >= -1 && runH <= 2 * viewW + 1) cableRun(runH, runStart, to);
  }
}

// Whether the chair's rider of this pass is still on it, and burning.
function hitOf(i, lap) {
  const hits = currentRun && currentRun.chairHits;
  return hits && hits.get ? hits.get(i + '_' + lap) : undefined;
}

// The cables, then every chair in view with its rider, over everything on
// the slope.
export function drawLiftCables(camX, camY) {
  if (camY > LIFT.y1 + 40 || camY + viewH < LIFT.y0 - 60) return;
  drawCables(camX, camY);
  const ride = currentRun && currentRun.lift;
  const t = anim();
  const chair = chairSprite();
  for (let i = 0; i < LIFT.chairs; i++) {
    if (ride && ride.chair === i) continue;
    const travelled = i * LIFT.ch + LIFT.spd * t;
    const p = liftP(i, t);
    const down = p < LOOP;
    const y = down ? LIFT.y0 + p : LIFT.y1 - (p - LOOP);
    const row = nearest(y - camY - 6);
    if (row < -26 || row > viewH + 14) continue;
    const x = nearest(liftX(y)) - camX + (down ? 6 : -6);
    if (x < -14 || x > viewW + 14) continue;
    blit(chair, x, row);
    fillPx(x - 3, row + 24, 7, 2, SHADOW);
    fillPx(x - 2, row + 23, 5, 1, SHADOW_LIGHT);
    const lap = Math.floor(travelled / (2 * LOOP));
    const look = rider(chairSeed(i, lap));
    if (!riderOn(look)) continue;
    const hit = hitOf(i, lap);
    if (hit && hit.fell) continue;
    drawLiftRider(look, x, row, i, !!figureInputs.robotLift(look));
    if (hit && hit.fallTimer > 0 && !hit.snow) burnFx(x, row + 8, i);
  }
}
