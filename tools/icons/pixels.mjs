// A small RGBA bitmap with the few drawing operations our pixel art needs,
// and a PNG/ICO writer on node's zlib (no packages).
import { deflateSync } from 'node:zlib';

export class Bitmap {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.data = new Uint8Array(width * height * 4);
  }

  set(x, y, [r, g, b, a = 255]) {
    x = Math.round(x); y = Math.round(y);
    if (x < 0 || y < 0 || x >= this.width || y >= this.height) return;
    const i = (y * this.width + x) * 4;
    this.data.set([r, g, b, a], i);
  }

  get(x, y) {
    const i = (y * this.width + x) * 4;
    return [...this.data.subarray(i, i + 4)];
  }

  fillRect(x, y, w, h, colour) {
    for (let j = y; j < y + h; j++) for (let i = x; i < x + w; i++) this.set(i, j, colour);
  }

  // Every pixel whose centre satisfies inside(dx, dy) relative to (cx, cy).
  fillWhere(cx, cy, reach, inside, colour) {
    for (let y = Math.floor(cy - reach); y <= Math.ceil(cy + reach); y++) {
      for (let x = Math.floor(cx - reach); x <= Math.ceil(cx + reach); x++) {
        if (inside(x - cx, y - cy)) this.set(x, y, colour);
      }
    }
  }

  // Radii grow by a quarter pixel so the outline has no lone pixel at its four extremes.
  ellipse(cx, cy, rx, ry, colour) {
    rx += 0.25; ry += 0.25;
    this.fillWhere(cx, cy, Math.max(rx, ry) + 1, (dx, dy) => (dx / rx) ** 2 + (dy / ry) ** 2 <= 1, colour);
  }

  // An outline `thickness` pixels wide, inside the ellipse's edge.
  ellipseRing(cx, cy, rx, ry, thickness, colour) {
    rx += 0.25; ry += 0.25;
    const irx = rx - thickness, iry = ry - thickness;
    this.fillWhere(cx, cy, Math.max(rx, ry) + 1, (dx, dy) =>
      (dx / rx) ** 2 + (dy / ry) ** 2 <= 1 && (dx / irx) ** 2 + (dy / iry) ** 2 > 1, colour);
  }

  // A straight line drawn with a square brush of the given size.
  line(x0, y0, x1, y1, size, colour) {
    const steps = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0), 1);
    for (let s = 0; s <= steps; s++) {
      const x = Math.round(x0 + ((x1 - x0) * s) / steps), y = Math.round(y0 + ((y1 - y0) * s) / steps);
      this.fillRect(x - Math.floor((size - 1) / 2), y - Math.floor((size - 1) / 2), size, size, colour);
    }
  }

  // Nearest-neighbour copy of `source` scaled by an integer factor to (x, y).
  blitScaled(source, factor, x, y) {
    for (let sy = 0; sy < source.height; sy++) {
      for (let sx = 0; sx < source.width; sx++) {
        const c = source.get(sx, sy);
        if (c[3]) this.fillRect(x + sx * factor, y + sy * factor, factor, factor, c);
      }
    }
  }
}

// A bitmap from rows of characters and a palette that maps each character to
// a colour; characters missing from the palette are transparent.
export function bitmapFromRows(rows, palette) {
  const bitmap = new Bitmap(Math.max(...rows.map((r) => r.length)), rows.length);
  rows.forEach((row, y) => [...row].forEach((ch, x) => { if (palette[ch]) bitmap.set(x, y, palette[ch]); }));
  return bitmap;
}

// Resamples by area: each target pixel averages the source area it covers,
// in premultiplied alpha so transparent pixels do not darken the edges.
export function resampleArea(source, size) {
  const out = new Bitmap(size, size);
  const fx = source.width / size, fy = source.height / size;
  for (let ty = 0; ty < size; ty++) {
    for (let tx = 0; tx < size; tx++) {
      const x0 = tx * fx, x1 = x0 + fx, y0 = ty * fy, y1 = y0 + fy;
      let r = 0, g = 0, b = 0, a = 0, area = 0;
      for (let sy = Math.floor(y0); sy < Math.ceil(y1); sy++) {
        const wy = Math.min(y1, sy + 1) - Math.max(y0, sy);
        for (let sx = Math.floor(x0); sx < Math.ceil(x1); sx++) {
          const w = wy * (Math.min(x1, sx + 1) - Math.max(x0, sx));
          const [cr, cg, cb, ca] = source.get(sx, sy);
          r += cr * ca * w; g += cg * ca * w; b += cb * ca * w; a += ca * w; area += w;
        }
      }
      if (a > 0) out.set(tx, ty, [r / a, g / a, b / a, a / area].map(Math.round));
    }
  }
  return out;
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, body) {
  const out = Buffer.alloc(12 + body.length);
  out.writeUInt32BE(body.length, 0);
  out.write(type, 4, 'latin1');
  body.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + body.length)), 8 + body.length);
  return out;
}

// An 8-bit RGBA PNG (colour type 6) of the bitmap.
export function encodePng(bitmap) {
  const { width, height, data } = bitmap;
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  const raw = Buffer.alloc(height * (width * 4 + 1));
  for (let y = 0; y < height; y++) {
    Buffer.from(data.buffer, data.byteOffset + y * width * 4, width * 4).copy(raw, y * (width * 4 + 1) + 1);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// An icon file whose images are PNGs; `images` are [size, pngBytes] pairs.
export function encodeIco(images) {
  const directory = Buffer.alloc(6 + 16 * images.length);
  directory.writeUInt16LE(0, 0);
  directory.writeUInt16LE(1, 2);
  directory.writeUInt16LE(images.length, 4);
  let offset = directory.length;
  images.forEach(([size, png], i) => {
    const entry = 6 + 16 * i;
    directory.writeUInt8(size >= 256 ? 0 : size, entry); // 0 stands for 256
    directory.writeUInt8(size >= 256 ? 0 : size, entry + 1);
    directory.writeUInt16LE(1, entry + 4); // colour planes
    directory.writeUInt16LE(32, entry + 6); // bits per pixel
    directory.writeUInt32LE(png.length, entry + 8);
    directory.writeUInt32LE(offset, entry + 12);
    offset += png.length;
  });
  return Buffer.concat([directory, ...images.map(([, png]) => png)]);
}
