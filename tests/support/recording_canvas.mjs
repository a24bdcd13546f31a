// A stand-in for a 2D canvas in node: it keeps the device pixels that opaque
// fillRect calls paint (under a plain scale-and-translate transform) and
// counts image copies, so painters can be checked cell by cell.
import { setFillContext } from '../../web/game/picture/grid.js';

export class RecordingContext {
  constructor(canvas) {
    this.canvas = canvas;
    this.fillStyle = '#000000';
    this.globalAlpha = 1;
    this.imageSmoothingEnabled = false;
    this.globalCompositeOperation = 'source-over';
    this.lineWidth = 1;
    this.strokeStyle = '#000000';
    this.pixels = new Map(); // "x,y" (device) -> colour text
    this.images = []; // { image, x, y }
    this.transform = [1, 0, 0, 1, 0, 0];
    this.stack = [];
  }
  setTransform(a, b, c, d, e, f) { this.transform = [a, b, c, d, e, f]; }
  getTransform() {
    const [a, b, c, d, e, f] = this.transform;
    return { a, b, c, d, e, f };
  }
  resetTransform() { this.transform = [1, 0, 0, 1, 0, 0]; }
  transformBy(a2, b2, c2, d2, e2, f2) {
    const [a, b, c, d, e, f] = this.transform;
    this.transform = [a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2, a * e2 + c * f2 + e, b * e2 + d * f2 + f];
  }
  translate(x, y) { this.transformBy(1, 0, 0, 1, x, y); }
  scale(x, y) { this.transformBy(x, 0, 0, y, 0, 0); }
  rotate(t) { this.transformBy(Math.cos(t), Math.sin(t), -Math.sin(t), Math.cos(t), 0, 0); }
  save() { this.stack.push({ t: this.transform, a: this.globalAlpha, f: this.fillStyle }); }
  restore() {
    const s = this.stack.pop();
    if (s) ({ t: this.transform, a: this.globalAlpha, f: this.fillStyle } = s);
  }
  fillRect(x, y, w, h) {
    const [a, , , d, e, f] = this.transform;
    const x0 = Math.round(a * x + e), x1 = Math.round(a * (x + w) + e);
    const y0 = Math.round(d * y + f), y1 = Math.round(d * (y + h) + f);
    for (let py = Math.min(y0, y1); py < Math.max(y0, y1); py++) {
      for (let px = Math.min(x0, x1); px < Math.max(x0, x1); px++) this.pixels.set(px + ',' + py, this.fillStyle);
    }
  }
  clearRect() {}
  createImageData(width, height) {
    return { width, height, data: new Uint8ClampedArray(width * height * 4) };
  }
  // Keeps the opaque and partly covered pixels of a put image as colour
  // texts; a clear pixel clears what was there, as putting an image does.
  // The image last put is kept, for its bytes.
  putImageData(image, dx, dy, sx = 0, sy = 0, sw = image.width, sh = image.height) {
    this.lastPut = { image, dx, dy };
    const d = image.data;
    for (let y = Math.max(0, sy); y < Math.min(image.height, sy + sh); y++) {
      for (let x = Math.max(0, sx); x < Math.min(image.width, sx + sw); x++) {
        const i = (y * image.width + x) * 4;
        const key = dx + x + ',' + (dy + y);
        if (d[i + 3] === 0) {
          this.pixels.delete(key);
          continue;
        }
        const hex = [d[i], d[i + 1], d[i + 2]].map((v) => v.toString(16).padStart(2, '0')).join('');
        this.pixels.set(key, '#' + hex);
      }
    }
  }
  // Records the copy; with compositeImages set, also copies the pixels of a
  // recording canvas into this one (nearest pixel, under a scale-and-translate
  // transform), so a stamped image can be read back cell by cell.
  drawImage(image, ...args) {
    this.images.push({ image, args, transform: this.transform });
    if (!this.compositeImages || !image.getContext) return;
    let [sx, sy, sw, sh, dx, dy, dw, dh] = [0, 0, image.width, image.height];
    if (args.length === 8) [sx, sy, sw, sh, dx, dy, dw, dh] = args;
    else if (args.length === 4) [dx, dy, dw, dh] = args;
    else [dx, dy, dw, dh] = [args[0], args[1], image.width, image.height];
    const [a, , , d, e, f] = this.transform;
    const x0 = Math.round(a * dx + e), x1 = Math.round(a * (dx + dw) + e);
    const y0 = Math.round(d * dy + f), y1 = Math.round(d * (dy + dh) + f);
    const source = image.getContext().pixels;
    for (let py = y0; py < y1; py++) {
      for (let px = x0; px < x1; px++) {
        const colour = source.get(Math.floor(sx + ((px + 0.5 - x0) * sw) / (x1 - x0)) + ',' + Math.floor(sy + ((py + 0.5 - y0) * sh) / (y1 - y0)));
        if (colour) this.pixels.set(px + ',' + py, colour);
      }
    }
  }
  beginPath() {} moveTo() {} lineTo() {} closePath() {} fill() {} stroke() {} arc() {} rect() {} clip() {}
  createRadialGradient() { return { addColorStop() {} }; }
  createLinearGradient() { return { addColorStop() {} }; }
  // The colour at a device pixel, or undefined when nothing was painted there.
  at(x, y) { return this.pixels.get(x + ',' + y); }
}

export class RecordingCanvas {
  constructor(width = 1, height = 1) {
    this.width = width;
    this.height = height;
    this.style = {};
    this.context = new RecordingContext(this);
  }
  getContext() { return this.context; }
}

// Runs the painters of `draw` against a fresh recording context and returns
// it: `size` device pixels square, `scale` device pixels a logical pixel, at
// an opacity; with `composite` copied images are painted in pixel by pixel.
export function recordDrawing(draw, { size = 100, scale = 1, alpha = 1, composite = true } = {}) {
  const ctx = new RecordingCanvas(size, size).getContext('2d');
  if (scale !== 1) ctx.setTransform(scale, 0, 0, scale, 0, 0);
  if (alpha !== 1) ctx.globalAlpha = alpha;
  ctx.compositeImages = composite;
  const prev = setFillContext(ctx);
  try { draw(); } finally { setFillContext(prev); }
  return ctx;
}
