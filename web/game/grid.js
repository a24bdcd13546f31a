// The logical pixel grid and its primitives: canvas sizing, pixel rectangles
// and lines, the character recolouring, and the sprite cache that paints
// pixel art once per scale and stamps it with one image copy.
import { hash } from './world/hash.js';
import { currentRun } from './state.js';
import { SWAY } from './settings.js';

// Nearest integer with halves going up, also for negative values.
export const nearest = (v) => Math.floor(v + 0.5);

// ---- pixel grid (recomputed by resize) ----
export let cssPixelScale = 2;
export let DPR = 1;
export let backingScale = 2;
export let fullViewW = 1;
export let viewW = 1;
export let viewH = 1;
export let mctx = null;
export let drawCtx = null;
export let ctx = null;

let mainCanvas = null;
let playersOf = () => 1;

// The grid for a window of innerW x innerH CSS pixels at a device pixel ratio.
export function gridFor(innerW, innerH, devicePixelRatio, players = 1) {
  const dpr = Math.min(2, Math.max(1, nearest(devicePixelRatio || 1)));
  const css = Math.max(2, nearest(Math.min(innerW, innerH) / 230));
  const full = Math.ceil(innerW / css);
  return {
    DPR: dpr,
    cssPixelScale: css,
    backingScale: css * dpr,
    fullViewW: full,
    viewW: players === 2 ? Math.ceil(full / 2) : full,
    viewH: Math.ceil(innerH / css),
  };
}

// The interface scale variables of the style sheet.
export function interfaceScale(innerW, innerH, dpr) {
  const z = Math.max(0.5, Math.min(1, innerW / 900, innerH / 720));
  const g = Math.max(0.3, Math.min(z, (innerH * 0.94) / 860));
  const c = Math.max(1 / dpr, nearest((16 / 13) * g * dpr) / dpr);
  return { uis: z.toFixed(3), uig: g.toFixed(3), cbw: ((13 * c) / g).toFixed(3) + 'px' };
}

// Binds the grid to the page's canvas; players() tells the current player count.
export function attachCanvas(canvas, players) {
  mainCanvas = canvas;
  mctx = canvas.getContext('2d');
  drawCtx = ctx = mctx;
  if (players) playersOf = players;
}

function scaleContext(c) {
  c.setTransform(backingScale, 0, 0, backingScale, 0, 0);
  c.imageSmoothingEnabled = false;
}

export function resize() {
  const iw = window.innerWidth;
  const ih = window.innerHeight;
  const players = playersOf();
  const g = gridFor(iw, ih, window.devicePixelRatio, players);
  const ui = interfaceScale(iw, ih, g.DPR);
  const rootStyle = document.documentElement.style;
  rootStyle.setProperty('--uis', ui.uis);
  rootStyle.setProperty('--uig', ui.uig);
  rootStyle.setProperty('--cbw', ui.cbw);
  ({ DPR, cssPixelScale, backingScale, fullViewW, viewW, viewH } = g);
  if (mainCanvas) {
    mainCanvas.width = fullViewW * backingScale;
    mainCanvas.height = viewH * backingScale;
    mainCanvas.style.width = fullViewW * cssPixelScale + 'px';
    mainCanvas.style.height = viewH * cssPixelScale + 'px';
    scaleContext(mctx);
  }
}

// Points both fillPx and the sprite stamps at a context (a split view, or
// back to the main canvas); returns the previous one.
export function useContext(c) {
  const prev = drawCtx;
  drawCtx = ctx = c;
  return prev;
}

// Points only fillPx and linePx at a context (the gear preview); returns the
// previous one.
export function setDrawCtx(c) {
  const prev = drawCtx;
  drawCtx = c;
  return prev;
}

// ---- character recolouring ----
export const CATM = { '#7a4e2d': '#2d323c', '#c9a37a': '#f2f2f4', '#6a4326': '#3b414d' };
export const FOXM = { '#7a4e2d': '#d9742a', '#c9a37a': '#f4ead8', '#6a4326': '#d9742a' };
export const RABM = { '#7a4e2d': '#8a8f98', '#c9a37a': '#d9dde3', '#6a4326': '#8a8f98' };

export let recolorMode = false;
let recolorMap = null;

export function setRecolorMode(mode) {
  recolorMode = mode;
  recolorMap = mode === true ? CATM : mode === 2 ? FOXM : mode === 3 ? RABM : null;
}

// The recolour mode that draws a character: husky, fox and rabbit are the
// murlo's figure in other fur; any other id keeps the murlo's colours.
export function recolorModeFor(character) {
  return character === 'husky' ? true : character === 'fox' ? 2 : character === 'rabbit' ? 3 : false;
}

export function recolor(colour) {
  return (recolorMap && recolorMap[colour]) || colour;
}

// ---- immediate-mode primitives ----
export function fillPx(x, y, w, h, colour) {
  drawCtx.fillStyle = recolorMap ? recolor(colour) : colour;
  drawCtx.fillRect(x, y, w, h);
}

export function linePx(x1, y1, x2, y2, colour) {
  const n = Math.max(Math.abs(x2 - x1), Math.abs(y2 - y1), 1);
  const stripe = colour === 'stripe';
  for (let i = 0; i <= n; i++) {
    const c = stripe ? ((i >> 1) & 1 ? '#2fa84f' : '#2f6fe0') : colour;
    fillPx(nearest(x1 + ((x2 - x1) * i) / n), nearest(y1 + ((y2 - y1) * i) / n), 1, 1, c);
  }
}

// ---- grit: the per-cell texture of sprites ----
const parsedColours = new Map();

function parseColour(colour) {
  let rgb = parsedColours.get(colour);
  if (rgb === undefined) {
    rgb = /^#[0-9a-fA-F]{6}$/.test(colour)
      ? [parseInt(colour.slice(1, 3), 16), parseInt(colour.slice(3, 5), 16), parseInt(colour.slice(5, 7), 16)]
      : null;
    parsedColours.set(colour, rgb);
  }
  return rgb;
}

const hex2 = (v) => {
  const c = Math.min(255, Math.max(0, v));
  return (c < 16 ? '0' : '') + c.toString(16);
};

export function gritCol(colour, x, y, seed) {
  const rgb = parseColour(colour);
  if (!rgb) return colour;
  let [r, g, b] = rgb;
  const L = 0.3 * r + 0.59 * g + 0.11 * b;
  const h1 = hash(x, y, seed);
  const h2 = hash(x, y + 7919, seed + 3);
  r = 0.9 * r + 0.1 * L;
  g = 0.9 * g + 0.1 * L;
  b = 0.9 * b + 0.1 * L;
  const f = h1 < 0.12 ? 0.78 : h1 < 0.17 ? 1.1 : 0.97;
  if (h1 > 0.985) {
    r = 0.4 * r + 24;
    g = 0.4 * g + 26.4;
    b = 0.4 * b + 31;
  }
  if (L > 225 && h2 < 0.2) {
    r = 0.5 * r + 102;
    g = 0.5 * g + 106;
    b = 0.5 * b + 112;
  }
  return '#' + hex2(nearest(r * f)) + hex2(nearest(g * f)) + hex2(nearest(b * f));
}

// ---- sprite cache ----
export const spriteCache = new Map();

let newCanvas = (w, h) => {
  const c = document.createElement('canvas');
  c.width = w;
  c.height = h;
  return c;
};

// Lets node code paint sprites into a stand-in canvas.
export function setCanvasFactory(factory) {
  newCanvas = factory;
}

// An offscreen canvas of w x h device pixels.
export const makeCanvas = (w, h) => newCanvas(w, h);

export function keySeed(key) {
  let s = 0;
  for (let i = 0; i < key.length; i++) s += key.charCodeAt(i);
  return s;
}

export function getSprite(key, w, h, ax, ay, paint) {
  const bs = backingScale;
  const cached = spriteCache.get(key);
  if (cached && cached.scale === bs) return cached;
  const canvas = newCanvas(Math.ceil((w * bs) / 2) + 2, Math.ceil((h * bs) / 2) + 2);
  const c = canvas.getContext('2d');
  const seed = keySeed(key);
  const px = (x, y, pw, ph, colour) => {
    const x0 = nearest(x);
    const y0 = nearest(y);
    const x1 = nearest(x + pw);
    const y1 = nearest(y + ph);
    for (let cy = y0; cy < y1; cy++) {
      const top = nearest((cy * bs) / 2);
      const bottom = nearest(((cy + 1) * bs) / 2);
      for (let cx = x0; cx < x1; cx++) {
        const left = nearest((cx * bs) / 2);
        c.fillStyle = gritCol(colour, cx, cy, seed);
        c.fillRect(left, top, nearest(((cx + 1) * bs) / 2) - left, bottom - top);
      }
    }
  };
  paint(px);
  const entry = { canvas, scale: bs, ox: nearest((ax * bs) / 2), oy: nearest((ay * bs) / 2) };
  spriteCache.set(key, entry);
  return entry;
}

// Centred rows of a sprite's shadow or snow, one per width, from row `top`
// down; px is the cell painter that getSprite hands to a paint procedure.
export function shadowRows(px, cx, top, widths, colours) {
  for (let i = 0; i < widths.length; i++) px(cx - widths[i] / 2, top + i, widths[i], 1, colours[i]);
}

// ---- stamping ----
// The contexts carry the backingScale transform (and, in two-player mode,
// the offset of the view being drawn), so device coordinates are divided by
// it; with smoothing off the copy stays one to one.
export function blit(entry, x, y) {
  const bs = backingScale;
  const cv = entry.canvas;
  ctx.drawImage(cv, x - entry.ox / bs, y - entry.oy / bs, cv.width / bs, cv.height / bs);
}

export function blitF(entry, x, y) {
  const bs = backingScale;
  const cv = entry.canvas;
  ctx.save();
  ctx.translate(x, 0);
  ctx.scale(-1, 1);
  ctx.drawImage(cv, -entry.ox / bs, y - entry.oy / bs, cv.width / bs, cv.height / bs);
  ctx.restore();
}

// Trees bend in the wind on the drawn run's clock: rows above the anchor
// shift right, more toward the top.
export function blitSway(entry, x, y, phase) {
  if (!SWAY) {
    blit(entry, x, y);
    return;
  }
  const t = currentRun ? currentRun.anim : 0;
  const wind = 0.55 * Math.sin(1.3 * t + phase) + 0.2 * Math.sin(2.7 * t + 1.7 * phase) + 0.4;
  const bs = backingScale;
  const { canvas: cv, ox, oy } = entry;
  const W = cv.width;
  const H = cv.height;
  const left = x * bs - ox;
  const top = nearest(y * bs - oy);
  ctx.imageSmoothingEnabled = true;
  const k = wind * 1.7 * bs;
  const shiftAt = (r) => {
    const f = Math.max(0, (oy - r - 1) / oy);
    return k * f * f;
  };
  // Two-row strips shifted by their own amount; neighbouring strips whose
  // shifts differ by less than a quarter of a device pixel go out as one
  // copy (it looks the same and saves most of the copies). Everything from
  // the anchor row down stays put.
  let r0 = 0;
  while (r0 < H) {
    const s0 = shiftAt(r0);
    let r1 = r0 + 2;
    if (s0 === 0) r1 = H;
    else while (r1 < H && Math.abs(shiftAt(r1) - s0) < 0.25) r1 += 2;
    const h = Math.min(r1, H) - r0;
    const dx = left + shiftAt(r0 + ((h >> 1) & ~1));
    ctx.drawImage(cv, 0, r0, W, h, dx / bs, (top + r0) / bs, W / bs, h / bs);
    r0 += h;
  }
  ctx.imageSmoothingEnabled = false;
}
