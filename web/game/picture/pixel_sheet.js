// Many single pixels a frame (flames, explosion particles, the avalanche's
// wall) cost the canvas far more as one fill each than set in an image of one
// pixel per logical pixel and stamped in one copy. A sheet is such an image,
// grown to the largest area asked for and cleared only where it was used.
import { fillContext, makeCanvas } from './grid.js';
import { viewW, viewH } from '../core/view.js';

const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// The pixel word of red, green, blue (0..255) and alpha (0..1) in an image's
// byte order.
function rgbaWord(r, g, b, a = 1) {
  const A = Math.round(a * 255);
  return (littleEndian ? (A << 24) | (b << 16) | (g << 8) | r : (r << 24) | (g << 16) | (b << 8) | A) >>> 0;
}

const words = new Map();

// The opaque pixel word of a "#rrggbb" colour, or of it at alpha a.
export function hexWord(hex, a = 1) {
  const key = a === 1 ? hex : hex + a;
  let w = words.get(key);
  if (w === undefined) {
    w = rgbaWord(parseInt(hex.slice(1, 3), 16), parseInt(hex.slice(3, 5), 16), parseInt(hex.slice(5, 7), 16), a);
    words.set(key, w);
  }
  return w;
}

const channel = (w, i) => (littleEndian ? (w >>> (8 * i)) & 255 : (w >>> (24 - 8 * i)) & 255);

// A colour word laid over another: over an opaque word the result is the
// opaque mix; over an empty one the colour keeps its alpha.
export function overWord(top, under) {
  const a = channel(top, 3);
  const ua = channel(under, 3);
  if (a === 255 || ua === 0) return top;
  const k = a / 255;
  const j = 1 - k;
  return rgbaWord(
    Math.round(channel(top, 0) * k + channel(under, 0) * j),
    Math.round(channel(top, 1) * k + channel(under, 1) * j),
    Math.round(channel(top, 2) * k + channel(under, 2) * j),
    Math.max(k, ua / 255),
  );
}

export class PixelSheet {
  constructor() {
    this.canvas = null;
    this.ctx = null;
    this.image = null;
    this.words = null;
    this.stride = 0;
    this.rows = 0;
    this.usedW = 0;
    this.usedH = 0;
    this.x0 = 0;
    this.y0 = 0;
    this.w = 0;
    this.h = 0;
  }

  // A clear w x h area whose top-left pixel lands on view pixel (x0, y0);
  // returns the words to write, `stride` words a row.
  begin(x0, y0, w, h) {
    if (!this.canvas || this.stride < w || this.rows < h) {
      const W = Math.max(w, this.stride);
      const H = Math.max(h, this.rows);
      this.canvas = makeCanvas(W, H);
      // Written by the script every frame and only copied from: kept on the
      // CPU side, where a put costs no upload.
      this.ctx = this.canvas.getContext('2d', { willReadFrequently: true });
      this.image = this.ctx.createImageData(W, H);
      this.words = new Uint32Array(this.image.data.buffer);
      this.stride = W;
      this.rows = H;
      this.usedW = this.usedH = 0;
    }
    const clearW = Math.max(w, this.usedW);
    for (let row = 0, rows = Math.max(h, this.usedH); row < rows; row++) {
      this.words.fill(0, row * this.stride, row * this.stride + clearW);
    }
    this.usedW = w;
    this.usedH = h;
    this.x0 = x0;
    this.y0 = y0;
    this.w = w;
    this.h = h;
    return this.words;
  }

  // Copies the area into the drawing context in one image copy.
  stamp() {
    const { w, h } = this;
    if (w <= 0 || h <= 0) return;
    this.ctx.putImageData(this.image, 0, 0, 0, 0, w, h);
    fillContext.drawImage(this.canvas, 0, 0, w, h, this.x0, this.y0, w, h);
  }
}

// Pixels gathered in any order (later ones over earlier ones) and stamped
// within their bounds, cut to the view.
export class PixelBatch {
  constructor() {
    this.sheet = new PixelSheet();
    this.px = []; // x, y, word
  }

  put(x, y, word) {
    this.px.push(x, y, word);
  }

  rect(x, y, w, h, word) {
    for (let j = 0; j < h; j++) for (let i = 0; i < w; i++) this.px.push(x + i, y + j, word);
  }

  get empty() {
    return this.px.length === 0;
  }

  // Stamps what was gathered and starts afresh.
  flush() {
    const px = this.px;
    if (px.length === 0) return;
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
    for (let k = 0; k < px.length; k += 3) {
      const x = px[k];
      const y = px[k + 1];
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
    }
    // Only what the view can show.
    x0 = Math.max(x0, -1);
    y0 = Math.max(y0, -1);
    x1 = Math.min(x1, viewW + 1);
    y1 = Math.min(y1, viewH + 1);
    if (x1 < x0 || y1 < y0) {
      px.length = 0;
      return;
    }
    const w = x1 - x0 + 1;
    const h = y1 - y0 + 1;
    const sheet = this.sheet;
    const out = sheet.begin(x0, y0, w, h);
    const stride = sheet.stride;
    for (let k = 0; k < px.length; k += 3) {
      const x = px[k] - x0;
      const y = px[k + 1] - y0;
      if (x >= 0 && x < w && y >= 0 && y < h) out[y * stride + x] = px[k + 2];
    }
    px.length = 0;
    sheet.stamp();
  }
}
