// Things standing along the lanes: the lane poles, the trail signs (whole,
// burning or burnt) and the finish banners with their fireworks.
import { getSprite, plainSprite, blit, fillPx, stampContext } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { backingScale } from '../../core/view.js';
import { hash } from '../../world/hash.js';
import { currentRun } from '../../core/state.js';
import { FLC } from './flames.js';
import { eachInk, markBits } from './mark_font.js';

const OUTLINE = '#2a1808';
const SHADOW = 'rgba(70,90,130,.22)';
const SHADOW_LIGHT = 'rgba(70,90,130,.14)';
const anim = () => (currentRun ? currentRun.anim : 0);

// ---- lane pole ----
function paintPole(px, colour) {
  px(1, 24, 9, 1, '#b3c5e0');
  px(3, 25, 6, 1, '#c9d8ee');
  // The pole, lit from the left.
  px(4, 4, 1, 20, OUTLINE);
  px(5, 4, 1, 20, '#c9b89a');
  px(6, 4, 1, 20, '#8a7a62');
  px(4, 23, 3, 1, OUTLINE);
  // The flag, always on the right.
  px(7, 4, 9, 8, OUTLINE);
  px(8, 5, 7, 6, colour);
  px(8, 5, 7, 1, '#ffffff');
  px(8, 10, 7, 1, 'rgba(0,0,0,.2)');
  // The knob.
  px(4, 1, 3, 3, OUTLINE);
  px(5, 2, 1, 1, '#f8d020');
  px(4, 2, 1, 1, '#f8d020');
}

const polePainters = new Map();
function poleSprite(colour) {
  let paint = polePainters.get(colour);
  if (!paint) {
    paint = (px) => paintPole(px, colour);
    polePainters.set(colour, paint);
  }
  return getSprite('lanepole' + colour, 16, 28, 5, 24, paint);
}

export function pole(x, y, colour) {
  blit(poleSprite(colour), x, y);
}

// ---- trail signs ----
// The sign's symbol rows: half-width of each row from the symbol's centre.
const discRow = (r2, row) => (r2 - row * row >= 0 ? nearest(Math.sqrt(r2 - row * row)) : -1);

function paintSymbol(px, kind, cx, cy) {
  if (kind === 0) {
    for (let r = -7; r <= 7; r++) {
      const w = discRow(49.5, r);
      if (w > 0) px(cx - w, cy + r, 2 * w, 1, '#ffffff');
    }
    for (let r = -5; r <= 5; r++) {
      const w = discRow(30.5, r);
      if (w > 0) px(cx - w, cy + r, 2 * w, 1, '#2fa84f');
    }
    px(cx - 3, cy - 3, 2, 1, '#6fd88a');
    px(cx - 4, cy - 2, 1, 2, '#6fd88a');
  } else if (kind === 1) {
    px(cx - 7, cy - 7, 14, 14, '#ffffff');
    px(cx - 5, cy - 5, 10, 10, '#2f6fe0');
    px(cx - 5, cy - 5, 10, 1, '#6f9ff0');
  } else {
    for (let r = -8; r <= 8; r++) {
      const w = 8 - Math.abs(r);
      if (w > 0) px(cx - w, cy + r, 2 * w, 1, '#ffffff');
    }
    for (let r = -6; r <= 6; r++) {
      const w = 6 - Math.abs(r);
      if (w > 0) px(cx - w, cy + r, 2 * w, 1, '#1c1c24');
    }
    px(cx - 1, cy - 4, 1, 2, '#5a5a66');
    px(cx - 2, cy - 2, 1, 1, '#5a5a66');
  }
}

function paintSign(px, kind) {
  // Snow shadow under the foot.
  px(8, 52, 22, 1, '#b3c5e0');
  px(10, 53, 18, 1, '#c9d8ee');
  px(13, 54, 12, 1, '#dfe8f6');
  // The post on its foot.
  px(16, 22, 5, 30, OUTLINE);
  px(17, 22, 3, 30, '#8a6234');
  px(17, 22, 1, 30, '#a87a44');
  px(15, 49, 7, 3, OUTLINE);
  px(16, 49, 5, 2, '#8a6234');
  // The board: planks with a seam every seventh row, lit at the top and left.
  px(3, 4, 30, 24, OUTLINE);
  for (let r = 5; r < 27; r++) px(4, r, 28, 1, (r - 5) % 7 === 6 ? '#4a3018' : '#6b4a2a');
  px(4, 5, 28, 1, '#8a6234');
  px(4, 5, 1, 22, '#7a5530');
  px(31, 5, 1, 22, '#503420');
  // Snow on top of the board, with drift marks.
  px(2, 1, 32, 4, '#ffffff');
  px(3, 0, 29, 1, '#ffffff');
  px(7, 2, 4, 1, '#cfe0f5');
  px(19, 3, 5, 1, '#cfe0f5');
  px(27, 2, 3, 1, '#cfe0f5');
  paintSymbol(px, kind, 18, 17);
}

function paintBurntSign(px) {
  // Ashes on the ground.
  px(6, 50, 24, 2, '#7a7a82');
  px(8, 49, 18, 1, '#9a9aa2');
  px(9, 52, 20, 1, '#9a9aa2');
  px(11, 48, 5, 1, '#b5b5bd');
  px(22, 48, 4, 1, '#b5b5bd');
  px(5, 51, 2, 1, '#b5b5bd');
  // The charred stump of the post on its foot.
  px(16, 38, 5, 14, '#1a1410');
  px(17, 38, 3, 13, '#3a2e26');
  px(17, 38, 1, 13, '#4a3c32');
  px(17, 37, 1, 1, '#1a1410');
  px(19, 36, 1, 2, '#1a1410');
  px(15, 49, 7, 3, '#1a1410');
  px(16, 49, 5, 2, '#3a2e26');
  // A broken stub of the board fallen at its left.
  px(6, 45, 9, 4, '#1a1410');
  px(7, 46, 7, 2, '#3a2e26');
  px(8, 46, 2, 1, '#4a3c32');
  // Grey embers.
  px(9, 47, 1, 1, '#b5b5bd');
  px(24, 49, 1, 1, '#9a9aa2');
  px(13, 50, 1, 1, '#b5b5bd');
}

const signPainters = [0, 1, 2].map((k) => (px) => paintSign(px, k));
const SIGN_KEYS = ['trailsign0', 'trailsign1', 'trailsign2'];
const signSprite = (kind) => getSprite(SIGN_KEYS[kind], 36, 60, 18, 52, signPainters[kind]);
const burntSignSprite = () => getSprite('trailsignB', 36, 60, 18, 52, paintBurntSign);

// The char over a burning sign, at q in 0..1; charred pixels only spread,
// so a few dozen steps of q look the same as every value. The steps stand
// side by side in one sprite, step n in the n-th cell of CHAR_W columns.
const CHAR_STEPS = 40;
const CHAR_W = 15;
const CHAR_H = 24;
const charSteps = () => plainSprite('signchar', CHAR_W * (CHAR_STEPS + 1), CHAR_H, 7, 26, (fill) => {
  for (let step = 1; step <= CHAR_STEPS; step++) {
    const q = step / CHAR_STEPS;
    for (let b = -26; b <= -3; b++) {
      for (let a = -7; a <= 7; a++) {
        if (b >= -13 && Math.abs(a) > 1) continue;
        if (hash(a + 9, b + 40, 17) < 0.85 * q) fill(step * CHAR_W + a + 7, b + 26, 1, 1, hash(a, b, 5) < 0.5 ? '#1a1410' : '#33261b');
      }
    }
  }
});

function blitChar(step, x, y) {
  const bs = backingScale;
  stampContext.drawImage(charSteps().canvas, step * CHAR_W * bs, 0, CHAR_W * bs, CHAR_H * bs, x - 7, y - 26, CHAR_W, CHAR_H);
}

export function trailSign(x, y, kind, burning) {
  fillPx(x - 6, y, 13, 2, SHADOW);
  fillPx(x - 4, y + 2, 9, 1, SHADOW_LIGHT);
  const k = kind === 1 || kind === 2 ? kind : 0;
  const t = burning ? burning.age : -1;
  if (!(t >= 0)) {
    blit(signSprite(k), x, y);
    return;
  }
  const now = anim();
  if (t >= 6) {
    blit(burntSignSprite(), x, y);
    if (t < 14) {
      const g = (0.5 * now + 0.13 * x) % 1;
      fillPx(x - 1 + nearest(Math.sin(2 * now + x)), y - 8 - nearest(14 * g), 1, 1, g < 0.5 ? '#6a6a70' : '#9a9aa2');
    }
    return;
  }
  blit(signSprite(k), x, y);
  const q = Math.min(1, t / 5);
  const step = Math.floor(q * CHAR_STEPS);
  if (step > 0) blitChar(step, x, y);
  const f = Math.floor(12 * now);
  const flames = nearest(10 + 8 * q);
  for (let i = 0; i < flames; i++) {
    const h = hash(i + 9, f, 4);
    const fy = y - 4 - Math.floor(24 * h ** 1.3);
    const heat = Math.floor(4 * hash(i + 3, f, 6)) + (fy <= y - 10 ? 1 : 0);
    fillPx(x - 7 + Math.floor(15 * hash(i, f, 3)), fy, 1, 1, FLC[Math.min(5, heat)]);
  }
  for (let i = 0; i < 3; i++) {
    const g = (0.8 * now + 0.33 * i) % 1;
    fillPx(x - 4 + 4 * i + nearest(2 * Math.sin(3 * now + i)), y - 28 - nearest(14 * g), 1, 1, g < 0.5 ? '#3a3a3e' : '#7a7a82');
  }
}

// ---- finish banners ----
const BANNER_W = markBits('WINNER')[0].length + 4;

function paintBanner(fill, side, colour, px0) {
  // px0: the pole's column in the sprite; the foot is row 28.
  fill(px0 - 3, 28, 7, 1, '#b3c5e0');
  fill(px0 - 1, 29, 3, 1, '#c9d8ee');
  fill(px0, 2, 1, 26, OUTLINE);
  fill(px0 - 1, 1, 3, 1, OUTLINE);
  fill(px0, 0, 1, 1, '#f8d020');
  const left = side > 0 ? px0 + 1 : px0 - BANNER_W;
  fill(left, 3, BANNER_W, 11, OUTLINE);
  fill(left + 1, 4, BANNER_W - 2, 9, colour);
  fill(left + 1, 4, BANNER_W - 2, 1, '#ffffff');
  eachInk('WINNER', (c, r) => fill(left + 2 + c, 6 + r, 1, 1, '#ffffff'));
}

const SPARKS = ['#ff4040', '#ffd23c', '#5ce1ff', '#7dff7d', '#ff7de9', '#ffffff'];

function fireworks(x, y, side, colour) {
  const o = (side > 0 ? 0.7 : 0) + 0.37 * colour.charCodeAt(2);
  const cycle = (anim() + o) / 1.6;
  const n = Math.floor(cycle);
  const p = cycle - n;
  if (p >= 0.5) return;
  const tx = x;
  const ty = y - 28;
  const rockets = 1 + Math.floor(3 * hash(n, side + 3, 3));
  for (let j = 0; j < rockets; j++) {
    const a = 1.7 * (hash(n, side + 3 + 7 * j, 5) - 0.5);
    const L = 28 + 12 * hash(n, side + 3 + 7 * j, 9);
    const sa = Math.sin(a);
    const ca = Math.cos(a);
    if (p < 0.15) {
      const h = (L * p) / 0.15;
      for (let k = 0; k < 4; k++) {
        const d = h - 2 * k;
        fillPx(tx + nearest(sa * d), ty - nearest(ca * d), 1, 1, k === 0 ? '#fff2a0' : '#ff9a3c');
      }
      continue;
    }
    const v = (p - 0.15) / 0.35;
    const bx = tx + sa * L;
    const by = ty - ca * L;
    for (let k = 0; k < 14; k++) {
      if (k % 2 === 1 && v > 0.7) continue;
      const ang = (6.283 * k) / 14 + o + 1.7 * j;
      const r = 14 * v + 1.5 * (k % 3);
      const c = Math.cos(ang);
      const s = Math.sin(ang);
      fillPx(nearest(bx + c * r), nearest(by + s * r + 9 * v * v), 1, 1, SPARKS[(k + 2 * j + Math.floor(5 * o)) % 6]);
      if (k % 2 === 0 && v < 0.5) fillPx(nearest(bx + c * r * 0.6), nearest(by + s * r * 0.6 + 5 * v * v), 1, 1, '#ffffff');
    }
  }
}

// The banner where a lane ends: side -1 hangs it left of the pole, +1 right.
function bannerSprite(s, colour) {
  const w = BANNER_W + 4;
  const px0 = s > 0 ? 3 : w - 4;
  return plainSprite('winner' + s + colour, w, 30, px0, 28, (fill) => paintBanner(fill, s, colour, px0));
}

export function winnerFlag(x, y, side, colour) {
  const s = side < 0 ? -1 : 1;
  blit(bannerSprite(s, colour), x, y);
  fireworks(x, y, s, colour);
}

// Paints every sprite of the poles, signs (standing, charring, burnt) and
// banners of lanes of these colours that is not painted yet at this scale.
export function prepareCourseSprites(colours) {
  for (const colour of colours) {
    poleSprite(colour);
    bannerSprite(-1, colour);
    bannerSprite(1, colour);
  }
  for (let k = 0; k < 3; k++) signSprite(k);
  burntSignSprite();
  charSteps();
}
