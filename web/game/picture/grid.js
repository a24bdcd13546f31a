// The logical pixel grid and its primitives: canvas sizing, pixel rectangles
// and lines, the character recolouring, and the sprite cache that paints
// pixel art once per scale and stamps it with one image copy.
import { hash } from '../world/hash.js';
import { currentRun } from '../core/state.js';
import {
  cssPixelScale, backingScale, fullViewW, viewH, setViewSize,
} from '../core/view.js';
import { nearest } from '../core/numbers.js';
import { SWAY } from '../play/settings.js';

// ---- pixel grid (recomputed by resize; the numbers live in core/view.js) ----
// The page canvas's context; the one fillPx and linePx paint into; the one
// sprites are stamped into (both the page's but while a split view, a figure
// or the gear preview is painted elsewhere).
export let mainContext = null;
export let fillContext = null;
export let stampContext = null;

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
  mainContext = canvas.getContext('2d');
  fillContext = stampContext = mainContext;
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
  // The window's height for the style sheet's limits on zoomed panels.
  rootStyle.setProperty('--wh', ih + 'px');
  setViewSize(g);
  if (mainCanvas) {
    mainCanvas.width = fullViewW * backingScale;
    mainCanvas.height = viewH * backingScale;
    mainCanvas.style.width = fullViewW * cssPixelScale + 'px';
    mainCanvas.style.height = viewH * cssPixelScale + 'px';
    scaleContext(mainContext);
  }
}

// Points both fillPx and the sprite stamps at a context (a split view, or
// back to the main canvas); returns the previous one.
export function useContext(c) {
  const prev = fillContext;
  fillContext = stampContext = c;
  return prev;
}

// Points only fillPx and linePx at a context (the gear preview); returns the
// previous one.
export function setFillContext(c) {
  const prev = fillContext;
  fillContext = c;
  return prev;
}

// ---- furs ----
// The husky, the fox and the rabbit are the murlo's figure in other fur: each
// fur gives the murlo's three body colours its own.
const FURS = {
  husky: { '#7a4e2d': '#2d323c', '#c9a37a': '#f2f2f4', '#6a4326': '#3b414d' },
  fox: { '#7a4e2d': '#d9742a', '#c9a37a': '#f4ead8', '#6a4326': '#d9742a' },
  rabbit: { '#7a4e2d': '#8a8f98', '#c9a37a': '#d9dde3', '#6a4326': '#8a8f98' },
};

// The fur of a character: "husky", "fox" or "rabbit", or null for any other
// id, which keeps the murlo's colours.
export const furOf = (character) => (Object.hasOwn(FURS, character) ? character : null);

// The fur being painted in (null: the murlo's own colours).
export let fur = null;
let furColours = null;

export function setFur(character) {
  fur = furOf(character);
  furColours = fur ? FURS[fur] : null;
}

function recolor(colour) {
  return (furColours && furColours[colour]) || colour;
}

// ---- immediate-mode primitives ----
export function fillPx(x, y, w, h, colour) {
  const c = furColours ? recolor(colour) : colour;
  if (recorded >= 0) {
    recording[recorded++] = x;
    recording[recorded++] = y;
    recording[recorded++] = w;
    recording[recorded++] = h;
    recording[recorded++] = c;
    return;
  }
  fillContext.fillStyle = c;
  fillContext.fillRect(x, y, w, h);
}

// ---- figures kept as images ----
// A figure is a few dozen small fills that change only with its pose. The
// fills of paint() are recorded; when all of them are opaque rectangles on
// whole pixels, the same set seen again (wherever it stands) is one copy of
// an image of one pixel per logical pixel. Anything else is filled as it was
// recorded. paint must draw through fillPx and linePx only.
// The fills (x, y, w, h, colour) of the figure being painted, in one array
// kept from figure to figure; `recorded` counts its entries, -1 when no
// figure is being painted. A figure is known by the signature of its fills
// (relative to the anchor, with their pixels), kept in one typed array and
// looked up by its hash: a frame makes no arrays or text for its figures.
const recording = [];
let recorded = -1;
let signature = new Float64Array(640);
const FIGURES_KEPT = 400;
const figures = new Map(); // hash of the signature -> { sig, canvas, ctx, left, top, w, h }, oldest use first
const colourWords = new Map();

// The colour "#rrggbb" as a pixel of an image (bytes R, G, B, A on a
// little-endian machine), or 0 for any other colour text.
function opaqueWord(colour) {
  let word = colourWords.get(colour);
  if (word === undefined) {
    word = 0;
    if (colour.length === 7 && colour[0] === '#') {
      const v = parseInt(colour.slice(1), 16);
      if (!Number.isNaN(v)) word = (0xff000000 | ((v & 0xff) << 16) | (v & 0xff00) | (v >> 16)) >>> 0;
    }
    colourWords.set(colour, word);
  }
  return word;
}

// Whether an image of logical pixels stamped into c lands on whole device
// pixels unblended, as fills there would.
function stampsWhole(c) {
  if (c.globalAlpha !== 1 || c.globalCompositeOperation !== 'source-over') return false;
  const m = c.getTransform();
  return m.b === 0 && m.c === 0 && m.a === m.d && Number.isInteger(m.a) && m.a > 0
    && Number.isInteger(m.e) && Number.isInteger(m.f) && (m.a === 1 || !c.imageSmoothingEnabled);
}

function sameSignature(sig, n) {
  if (!sig || sig.length !== n) return false;
  for (let k = 0; k < n; k++) if (sig[k] !== signature[k]) return false;
  return true;
}

export function figure(ax, ay, paint) {
  if (recorded >= 0) {
    paint();
    return;
  }
  recorded = 0;
  let n = 0;
  try {
    paint();
  } finally {
    n = recorded;
    recorded = -1;
  }
  const ops = recording;
  const c = fillContext;
  let whole = stampsWhole(c);
  let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
  let m = 0;
  let hash = 0x811c9dc5;
  if (whole && signature.length < n) signature = new Float64Array(n * 2);
  for (let k = 0; whole && k < n; k += 5) {
    const x = ops[k], y = ops[k + 1], w = ops[k + 2], h = ops[k + 3];
    const word = Number.isInteger(x) && Number.isInteger(y) && Number.isInteger(w) && Number.isInteger(h)
      ? opaqueWord(ops[k + 4]) : 0;
    if (!word) {
      whole = false;
      break;
    }
    // A rectangle of negative size covers the same pixels as its flip.
    const l = Math.min(x, x + w), r = Math.max(x, x + w), t = Math.min(y, y + h), b = Math.max(y, y + h);
    if (l === r || t === b) continue;
    if (l < x0) x0 = l;
    if (r > x1) x1 = r;
    if (t < y0) y0 = t;
    if (b > y1) y1 = b;
    signature[m++] = l - ax;
    signature[m++] = t - ay;
    signature[m++] = r - l;
    signature[m++] = b - t;
    signature[m++] = word;
  }
  if (!whole) {
    for (let k = 0; k < n; k += 5) {
      c.fillStyle = ops[k + 4];
      c.fillRect(ops[k], ops[k + 1], ops[k + 2], ops[k + 3]);
    }
    return;
  }
  if (!m) return;
  // Offsets may be fractional (the anchor need not be whole); equal
  // signatures hash alike, and a match is checked in full.
  for (let k = 0; k < m; k++) hash = Math.imul(hash ^ ((signature[k] * 64) | 0), 0x01000193);
  let f = figures.get(hash);
  if (f && sameSignature(f.sig, m)) {
    figures.delete(hash);
  } else {
    // Another figure of the same hash is painted over, as a new one.
    if (f) figures.delete(hash);
    f = null;
    const w = x1 - x0, h = y1 - y0;
    if (figures.size >= FIGURES_KEPT) {
      const oldest = figures.keys().next().value;
      const old = figures.get(oldest);
      figures.delete(oldest);
      if (old.canvas.width >= w && old.canvas.height >= h) f = old;
    }
    f ??= { canvas: newCanvas(w, h) };
    f.ctx ??= f.canvas.getContext('2d');
    const image = f.ctx.createImageData(w, h);
    const words = new Uint32Array(image.data.buffer);
    for (let k = 0; k < n; k += 5) {
      const l = Math.min(ops[k], ops[k] + ops[k + 2]) - x0, r = Math.max(ops[k], ops[k] + ops[k + 2]) - x0;
      const t = Math.min(ops[k + 1], ops[k + 1] + ops[k + 3]) - y0, b = Math.max(ops[k + 1], ops[k + 1] + ops[k + 3]) - y0;
      const word = opaqueWord(ops[k + 4]);
      for (let y = t; y < b; y++) words.fill(word, y * w + l, y * w + r);
    }
    f.ctx.putImageData(image, 0, 0);
    Object.assign(f, { sig: signature.slice(0, m), left: x0 - ax, top: y0 - ay, w, h });
  }
  figures.set(hash, f);
  c.drawImage(f.canvas, 0, 0, f.w, f.h, ax + f.left, ay + f.top, f.w, f.h);
}

// A line of whole pixels, one step along its longer axis per pixel. Pixels
// in a row (or column) of one colour go down in one rectangle; a pixel met
// twice is drawn twice, as a translucent colour must be.
export function linePx(x1, y1, x2, y2, colour) {
  const n = Math.max(Math.abs(x2 - x1), Math.abs(y2 - y1), 1);
  const stripe = colour === 'stripe';
  let rx = 0, ry = 0, rw = 0, rh = 0, rc = '';
  for (let i = 0; i <= n; i++) {
    const c = stripe ? ((i >> 1) & 1 ? '#2fa84f' : '#2f6fe0') : colour;
    const x = nearest(x1 + ((x2 - x1) * i) / n);
    const y = nearest(y1 + ((y2 - y1) * i) / n);
    if (rw && c === rc) {
      if (rh === 1 && y === ry && (x === rx + rw || x === rx - 1)) {
        if (x < rx) rx = x;
        rw += 1;
        continue;
      }
      if (rw === 1 && x === rx && (y === ry + rh || y === ry - 1)) {
        if (y < ry) ry = y;
        rh += 1;
        continue;
      }
    }
    if (rw) fillPx(rx, ry, rw, rh, rc);
    rx = x;
    ry = y;
    rw = rh = 1;
    rc = c;
  }
  fillPx(rx, ry, rw, rh, rc);
}

// ---- grit: the per-cell texture of sprites ----
const HEX6 = /^#[0-9a-fA-F]{6}$/;
const hexColours = new Map();

// The bytes of a "#rrggbb" colour text, or null for any other text.
function hexBytes(colour) {
  let rgb = hexColours.get(colour);
  if (rgb === undefined) {
    rgb = HEX6.test(colour)
      ? [parseInt(colour.slice(1, 3), 16), parseInt(colour.slice(3, 5), 16), parseInt(colour.slice(5, 7), 16)]
      : null;
    hexColours.set(colour, rgb);
  }
  return rgb;
}

const gritOut = [0, 0, 0];

// The textured bytes of one cell of colour rgb, into gritOut.
function gritBytes(rgb, x, y, seed) {
  let [r, g, b] = rgb;
  const L = 0.3 * r + 0.59 * g + 0.11 * b;
  const h1 = hash(x, y, seed);
  r = 0.9 * r + 0.1 * L;
  g = 0.9 * g + 0.1 * L;
  b = 0.9 * b + 0.1 * L;
  const f = h1 < 0.12 ? 0.78 : h1 < 0.17 ? 1.1 : 0.97;
  if (h1 > 0.985) {
    r = 0.4 * r + 24;
    g = 0.4 * g + 26.4;
    b = 0.4 * b + 31;
  }
  if (L > 225 && hash(x, y + 7919, seed + 3) < 0.2) {
    r = 0.5 * r + 102;
    g = 0.5 * g + 106;
    b = 0.5 * b + 112;
  }
  gritOut[0] = Math.min(255, Math.max(0, nearest(r * f)));
  gritOut[1] = Math.min(255, Math.max(0, nearest(g * f)));
  gritOut[2] = Math.min(255, Math.max(0, nearest(b * f)));
  return gritOut;
}

const hex2 = (v) => (v < 16 ? '0' : '') + v.toString(16);

export function gritCol(colour, x, y, seed) {
  const rgb = hexBytes(colour);
  if (!rgb) return colour;
  const [r, g, b] = gritBytes(rgb, x, y, seed);
  return '#' + hex2(r) + hex2(g) + hex2(b);
}

// Red, green, blue (0..255) and alpha (0..1) of any colour text a sprite
// uses; texts the pattern below does not read are resolved by the page.
const RGBA = /^rgba?\(\s*([\d.]+)\s*,\s*([\d.]+)\s*,\s*([\d.]+)\s*(?:,\s*([\d.]+)\s*)?\)$/;
const anyColours = new Map();
let resolver = null;

function colourBytes(colour) {
  let v = anyColours.get(colour);
  if (v !== undefined) return v;
  const hex = hexBytes(colour);
  let m = hex ? null : RGBA.exec(colour);
  if (!hex && !m && typeof document !== 'undefined') {
    resolver ??= document.createElement('canvas').getContext('2d');
    resolver.fillStyle = '#000000';
    resolver.fillStyle = colour;
    const norm = resolver.fillStyle;
    v = hexBytes(norm);
    if (v) v = [...v, 1];
    else m = RGBA.exec(norm);
  }
  if (hex) v = [...hex, 1];
  else if (m) v = [+m[1], +m[2], +m[3], m[4] === undefined ? 1 : +m[4]];
  else v ??= [0, 0, 0, 0];
  anyColours.set(colour, v);
  return v;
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

// Fills device pixels [x0, x1) x [y0, y1) of an RGBA buffer `width` pixels
// wide with a colour, blending it over what is there when it has alpha.
function fillBytes(data, width, height, x0, y0, x1, y1, r, g, b, a) {
  x0 = Math.max(0, x0);
  y0 = Math.max(0, y0);
  x1 = Math.min(width, x1);
  y1 = Math.min(height, y1);
  for (let y = y0; y < y1; y++) {
    let i = (y * width + x0) * 4;
    for (let x = x0; x < x1; x++, i += 4) {
      if (a >= 1) {
        data[i] = r;
        data[i + 1] = g;
        data[i + 2] = b;
        data[i + 3] = 255;
      } else if (a > 0) {
        const da = data[i + 3] / 255;
        const oa = a + da * (1 - a);
        const k = (da * (1 - a)) / oa;
        data[i] = r * (a / oa) + data[i] * k;
        data[i + 1] = g * (a / oa) + data[i + 1] * k;
        data[i + 2] = b * (a / oa) + data[i + 2] * k;
        data[i + 3] = oa * 255;
      }
    }
  }
}

// Paints the sprite into a pixel buffer, cell by cell, and puts it into the
// image at once: a canvas call per cell would cost many times more.
export function getSprite(key, w, h, ax, ay, paint) {
  const bs = backingScale;
  const cached = spriteCache.get(key);
  if (cached && cached.scale === bs) return cached;
  const W = Math.ceil((w * bs) / 2) + 2;
  const H = Math.ceil((h * bs) / 2) + 2;
  const canvas = newCanvas(W, H);
  const c = canvas.getContext('2d');
  const image = c.createImageData(W, H);
  const data = image.data;
  const seed = keySeed(key);
  const px = (x, y, pw, ph, colour) => {
    const hex = hexBytes(colour);
    const plain = hex ? null : colourBytes(colour);
    const x0 = nearest(x);
    const y0 = nearest(y);
    const x1 = nearest(x + pw);
    const y1 = nearest(y + ph);
    for (let cy = y0; cy < y1; cy++) {
      const top = nearest((cy * bs) / 2);
      const bottom = nearest(((cy + 1) * bs) / 2);
      for (let cx = x0; cx < x1; cx++) {
        const left = nearest((cx * bs) / 2);
        const right = nearest(((cx + 1) * bs) / 2);
        if (hex) {
          const [r, g, b] = gritBytes(hex, cx, cy, seed);
          fillBytes(data, W, H, left, top, right, bottom, r, g, b, 1);
        } else {
          fillBytes(data, W, H, left, top, right, bottom, plain[0], plain[1], plain[2], plain[3]);
        }
      }
    }
  };
  paint(px);
  c.putImageData(image, 0, 0);
  const entry = { canvas, scale: bs, ox: nearest((ax * bs) / 2), oy: nearest((ay * bs) / 2) };
  spriteCache.set(key, entry);
  return entry;
}

// A sprite painted in plain logical pixels (no grit), w x h of them with
// the anchor (ax, ay): for lettering and overlays that must keep their
// colours exactly. paint gets fill(x, y, w, h, colour).
export function plainSprite(key, w, h, ax, ay, paint) {
  const bs = backingScale;
  const cached = spriteCache.get(key);
  if (cached && cached.scale === bs) return cached;
  const canvas = newCanvas(w * bs, h * bs);
  const c = canvas.getContext('2d');
  const fills = [];
  paint((x, y, pw, ph, colour) => fills.push(x, y, pw, ph, colour));
  let whole = true;
  for (let k = 0; whole && k < fills.length; k += 5) {
    whole = Number.isInteger(fills[k]) && Number.isInteger(fills[k + 1]) && Number.isInteger(fills[k + 2])
      && Number.isInteger(fills[k + 3]) && fills[k + 2] >= 0 && fills[k + 3] >= 0 && opaqueWord(fills[k + 4]) !== 0;
  }
  if (whole) {
    // Opaque whole pixels: set in an image and put at once, as the same
    // fills would paint them.
    const W = w * bs;
    const H = h * bs;
    const image = c.createImageData(W, H);
    const words = new Uint32Array(image.data.buffer);
    for (let k = 0; k < fills.length; k += 5) {
      const x0 = Math.max(0, fills[k] * bs), x1 = Math.min(W, (fills[k] + fills[k + 2]) * bs);
      const y0 = Math.max(0, fills[k + 1] * bs), y1 = Math.min(H, (fills[k + 1] + fills[k + 3]) * bs);
      const word = opaqueWord(fills[k + 4]);
      for (let y = y0; y < y1 && x0 < x1; y++) words.fill(word, y * W + x0, y * W + x1);
    }
    c.putImageData(image, 0, 0);
  } else {
    c.setTransform(bs, 0, 0, bs, 0, 0);
    for (let k = 0; k < fills.length; k += 5) {
      c.fillStyle = fills[k + 4];
      c.fillRect(fills[k], fills[k + 1], fills[k + 2], fills[k + 3]);
    }
  }
  const entry = { canvas, scale: bs, ox: ax * bs, oy: ay * bs };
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
  stampContext.drawImage(cv, x - entry.ox / bs, y - entry.oy / bs, cv.width / bs, cv.height / bs);
}

export function blitF(entry, x, y) {
  const bs = backingScale;
  const cv = entry.canvas;
  stampContext.save();
  stampContext.translate(x, 0);
  stampContext.scale(-1, 1);
  stampContext.drawImage(cv, -entry.ox / bs, y - entry.oy / bs, cv.width / bs, cv.height / bs);
  stampContext.restore();
}

// Trees bend in the wind on the drawn run's clock: rows above the anchor
// shift right, more toward the top, in two-row strips each shifted by its
// own amount and smoothed. The bends are cut once per step of the top's
// shift, each into an image of its own, so a tree costs one copy a frame
// however many strips it has; cutBends cuts them all ahead of play. The step is half a device pixel, or an eighth
// of a logical pixel on large scales, which keeps a tree to about twenty
// bends whatever the scale.
export const bendStep = (bs) => Math.max(0.5, bs / 8);

export const windAt = (t, phase) => 0.55 * Math.sin(1.3 * t + phase) + 0.2 * Math.sin(2.7 * t + 1.7 * phase) + 0.4;
// The wind never leaves 0.4 +- (0.55 + 0.2).
const WIND_LOW = 0.4 - 0.75;
const WIND_HIGH = 0.4 + 0.75;

// The top's shift in device pixels for a wind, in whole steps: the key of a bend.
const shiftSteps = (wind, bs) => Math.round((wind * 1.7 * bs) / bendStep(bs));

// The sprite bent so that its top row moves `shift` device pixels, and the
// device x of the bent image's left edge relative to the sprite's.
function bend(entry, shift) {
  entry.bends ??= new Map();
  let b = entry.bends.get(shift);
  if (b) return b;
  const { canvas: cv, oy } = entry;
  const W = cv.width;
  const H = cv.height;
  const padLeft = shift < 0 ? Math.ceil(-shift) : 0;
  const image = newCanvas(W + Math.ceil(Math.abs(shift)) + 1, H);
  const c = image.getContext('2d');
  c.imageSmoothingEnabled = true;
  for (let r = 0; r < H; r += 2) {
    const f = Math.max(0, (oy - r - 1) / oy);
    const h = Math.min(2, H - r);
    c.drawImage(cv, 0, r, W, h, padLeft + shift * f * f, r, W, h);
  }
  b = { image, dx: -padLeft };
  entry.bends.set(shift, b);
  return b;
}

// Cuts every bend the wind can ask of a sprite, so none is cut during play.
export function cutBends(entry) {
  const bs = backingScale;
  const step = bendStep(bs);
  for (let k = shiftSteps(WIND_LOW, bs); k <= shiftSteps(WIND_HIGH, bs); k++) bend(entry, k * step);
}

export function blitSway(entry, x, y, phase) {
  if (!SWAY) {
    blit(entry, x, y);
    return;
  }
  const bs = backingScale;
  const wind = windAt(currentRun ? currentRun.anim : 0, phase);
  const b = bend(entry, shiftSteps(wind, bs) * bendStep(bs));
  const image = b.image;
  const left = nearest(x * bs - entry.ox) + b.dx;
  const top = nearest(y * bs - entry.oy);
  stampContext.drawImage(image, left / bs, top / bs, image.width / bs, image.height / bs);
}
