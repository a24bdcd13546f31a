// The country flags as pictures: each painter gives the colour of pixel
// (x, y) of a flag w x h pixels big, so one table paints the small icons of
// the panels and the larger cloth by the cabin. Painters are pure: the same
// arguments always give the same colour, whatever else the game is doing.
import { FLAG_LIST } from '../../core/flag_list.js';

const RED = '#d8312b', WHITE = '#f4f4f4';
const round = (v) => Math.floor(v + 0.5);

const across = (...colours) => (x, y, w, h) => colours[Math.floor((y * colours.length) / h)];
const down = (...colours) => (x, y, w) => colours[Math.floor((x * colours.length) / w)];

// A band of thickness t around the centre line c.
function inBand(v, c, t) {
  const from = c - Math.floor(t / 2);
  return v >= from && v < from + t;
}
function nordic(background, cross, inner = null) {
  const t = inner ? 5 : 3;
  return (x, y, w, h) => {
    const cx = round(0.36 * w), cy = Math.floor(h / 2);
    if (inner && (inBand(x, cx, 2) || inBand(y, cy, 2))) return inner;
    if (inBand(x, cx, t) || inBand(y, cy, t)) return cross;
    return background;
  };
}

// Even-odd test of a point against a polygon given as flat [x0, y0, x1, ...].
function insidePolygon(px, py, pts) {
  let inside = false;
  for (let i = 0, j = pts.length - 2; i < pts.length; j = i, i += 2) {
    const xi = pts[i], yi = pts[i + 1], xj = pts[j], yj = pts[j + 1];
    if ((yi > py) !== (yj > py) && px < ((xj - xi) * (py - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}
// A star of n points: 2n corners, the outer ones at R, the inner at kR.
function inStar(px, py, cx, cy, R, n = 5, k = 0.4) {
  const pts = [];
  for (let i = 0; i < 2 * n; i++) {
    const a = ((-90 + (i * 180) / n) * Math.PI) / 180;
    const r = i % 2 === 0 ? R : k * R;
    pts.push(cx + r * Math.cos(a), cy + r * Math.sin(a));
  }
  return insidePolygon(px, py, pts);
}

function segmentDistance(px, py, ax, ay, bx, by) {
  const vx = bx - ax, vy = by - ay;
  const len2 = vx * vx + vy * vy;
  const t = len2 ? Math.max(0, Math.min(1, ((px - ax) * vx + (py - ay) * vy) / len2)) : 0;
  return Math.hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// Where the pixel's centre lies relative to the flag's centre.
const centre = (x, y, w, h) => {
  const X = x + 0.5, Y = y + 0.5;
  return { X, Y, dx: Math.abs(X - w / 2), dy: Math.abs(Y - h / 2), d: Math.hypot(X - w / 2, Y - h / 2) };
};

function israel(x, y, w, h) {
  const { X, Y } = centre(x, y, w, h);
  const b0 = Math.max(1, round(0.12 * h)), b1 = round(0.25 * h);
  const blue = '#1f4fb0';
  if ((b0 < Y && Y < b1) || (h - b1 < Y && Y < h - b0)) return blue;
  const r = 0.25 * h, near = Math.max(0.55, 0.045 * h);
  for (const start of [-90, 90]) {
    const corners = [0, 1, 2].map((i) => {
      const a = ((start + 120 * i) * Math.PI) / 180;
      return [w / 2 + r * Math.cos(a), h / 2 + r * Math.sin(a)];
    });
    for (let i = 0; i < 3; i++) {
      const [ax, ay] = corners[i], [bx, by] = corners[(i + 1) % 3];
      if (segmentDistance(X, Y, ax, ay, bx, by) < near) return blue;
    }
  }
  return WHITE;
}

function china(x, y, w, h) {
  const { X, Y } = centre(x, y, w, h);
  const gold = '#f8d020';
  if (inStar(X, Y, 0.2 * w, 0.3 * h, 0.24 * h)) return gold;
  const r = Math.max(1.2, 0.09 * h);
  for (const [fx, fy] of [[0.38, 0.12], [0.45, 0.26], [0.45, 0.42], [0.38, 0.56]]) {
    if (inStar(X, Y, fx * w, fy * h, r)) return gold;
  }
  return RED;
}

function usa(x, y, w, h) {
  if (x < 0.42 * w && y < 0.54 * h) return x % 3 === 1 && y % 3 === 1 ? WHITE : '#2a3f8f';
  return Math.floor((13 * y) / h) % 2 === 0 ? RED : WHITE;
}

function canada(x, y, w, h) {
  if (x < w / 4 || x >= (3 * w) / 4) return RED;
  const { dx, dy } = centre(x, y, w, h);
  return dx / 4 + dy / 5 < 1 ? RED : WHITE;
}

function uk(x, y, w, h) {
  const ax = Math.abs(x / w - 0.48), ay = Math.abs(y / h - 0.47), e = Math.abs(ax - ay);
  if (ax < 0.06 || ay < 0.1) return RED;
  if (ax < 0.13 || ay < 0.2) return WHITE;
  if (e < 0.05) return RED;
  if (e < 0.12) return WHITE;
  return '#27407e';
}

function switzerland(x, y, w, h) {
  const { dx, dy } = centre(x, y, w, h);
  return (dx < 2 && dy < 5) || (dx < 5 && dy < 2) ? WHITE : RED;
}

const japan = (x, y, w, h) => (centre(x, y, w, h).d < 0.3 * h ? RED : WHITE);

function brazil(x, y, w, h) {
  const { d, dx, dy } = centre(x, y, w, h);
  if (d < 0.22 * h) return '#27407e';
  return dx / (0.4 * w) + dy / (0.42 * h) < 1 ? '#f8d020' : '#1f9a4a';
}

const mexicoStripes = down('#1f9a4a', WHITE, RED);
const mexico = (x, y, w, h) => (centre(x, y, w, h).d < 2.2 ? '#7a4a1c' : mexicoStripes(x, y, w, h));

// The trigrams' broken bars, by trigram (top left, top right, bottom left,
// bottom right) and bar (nearest the centre first).
const TRIGRAM_BREAKS = [[false, false, false], [true, false, true], [false, true, false], [true, true, true]];
const TRIGRAM_AT = [[0.17, 0.2], [0.83, 0.2], [0.17, 0.8], [0.83, 0.8]];
function southKorea(x, y, w, h) {
  const { X, Y, d } = centre(x, y, w, h);
  const R = 0.24 * h;
  if (d < R) {
    const a = -0.55;
    const ox = X - w / 2, oy = Y - h / 2;
    const u = ox * Math.cos(a) + oy * Math.sin(a);
    const v = -ox * Math.sin(a) + oy * Math.cos(a);
    if (Math.hypot(u + R / 2, v) < R / 2) return '#cd2e3a';
    if (Math.hypot(u - R / 2, v) < R / 2) return '#0047a0';
    return v < 0 ? '#cd2e3a' : '#0047a0';
  }
  const p = 0.14 * h;
  for (let g = 0; g < 4; g++) {
    const tx = TRIGRAM_AT[g][0] * w, ty = TRIGRAM_AT[g][1] * h;
    const len = Math.hypot(tx - w / 2, ty - h / 2) || 1;
    const ux = (tx - w / 2) / len, uy = (ty - h / 2) / len;
    const along = (X - tx) * ux + (Y - ty) * uy;
    const across = Math.abs(-(X - tx) * uy + (Y - ty) * ux);
    if (across >= 0.15 * h) continue;
    for (let k = 0; k < 3; k++) {
      if (Math.abs(along - (k - 1) * p) >= 0.26 * p) continue;
      if (TRIGRAM_BREAKS[g][k] && across < 0.042 * h) continue;
      return '#1c1c1c';
    }
  }
  return WHITE;
}

const SOUTHERN_BLUE = '#1f2a6e';
function australia(x, y, w, h) {
  if (x < w / 2 && y < h / 2) return uk(2 * x, 2 * y, w, h);
  const { X, Y } = centre(x, y, w, h);
  if (inStar(X, Y, 0.25 * w, 0.76 * h, 0.19 * h, 7, 0.45)) return WHITE;
  for (const [fx, fy] of [[0.75, 0.2], [0.62, 0.45], [0.87, 0.4], [0.75, 0.8]]) {
    if (inStar(X, Y, fx * w, fy * h, 0.08 * h, 5, 0.45)) return WHITE;
  }
  if (inStar(X, Y, 0.8 * w, 0.55 * h, 0.045 * h, 5, 0.45)) return WHITE;
  return SOUTHERN_BLUE;
}

const NZ_STARS = [[0.75, 0.18, 0.09], [0.62, 0.47, 0.09], [0.88, 0.43, 0.09], [0.75, 0.82, 0.1]];
function newZealand(x, y, w, h) {
  if (x < w / 2 && y < h / 2) return uk(2 * x, 2 * y, w, h);
  const { X, Y } = centre(x, y, w, h);
  for (const [fx, fy, r] of NZ_STARS) if (inStar(X, Y, fx * w, fy * h, r * h, 5, 0.45)) return RED;
  for (const [fx, fy, r] of NZ_STARS) if (inStar(X, Y, fx * w, fy * h, r * h + 0.07 * h, 5, 0.45)) return WHITE;
  return SOUTHERN_BLUE;
}

function portugal(x, y, w, h) {
  const { X, Y } = centre(x, y, w, h);
  if (Math.hypot(X - 0.4 * w, Y - h / 2) < 0.17 * h) return '#f8d020';
  return x < 0.4 * w ? '#1f7a3a' : RED;
}

function greece(x, y, w, h) {
  const { X, Y } = centre(x, y, w, h);
  const blue = '#1f4fb0';
  if (X < 0.37 * w && Y < (5 * h) / 9) {
    return Math.abs(X - 0.185 * w) < 1 || Math.abs(Y - (5 * h) / 18) < 1 ? WHITE : blue;
  }
  return Math.floor((9 * y) / h) % 2 === 0 ? blue : WHITE;
}

function turkey(x, y, w, h) {
  const { X, Y } = centre(x, y, w, h);
  const inMoon = Math.hypot(X - 0.4 * w, Y - h / 2) < 0.3 * h && Math.hypot(X - 0.46 * w, Y - h / 2) >= 0.24 * h;
  return inMoon || inStar(X, Y, 0.62 * w, h / 2, 0.13 * h) ? WHITE : RED;
}

function scotland(x, y, w, h) {
  const { X, Y } = centre(x, y, w, h);
  const L = Math.hypot(w, h);
  const onSaltire = Math.abs(X * h - Y * w) / L < 1.3 || Math.abs((w - X) * h - Y * w) / L < 1.3;
  return onSaltire ? WHITE : '#0b5cad';
}

const argentinaStripes = across('#74acdf', WHITE, '#74acdf');
const argentina = (x, y, w, h) => (centre(x, y, w, h).d < 0.12 * h ? '#f2b01c' : argentinaStripes(x, y, w, h));

function colombia(x, y, w, h) {
  if (y < h / 2) return '#f8d020';
  return y < 0.75 * h ? '#1f3f9a' : RED;
}

function czechia(x, y, w, h) {
  const { X, Y } = centre(x, y, w, h);
  if (X < 0.45 * w * (1 - Math.abs(Y - h / 2) / (h / 2))) return '#27407e';
  return y < h / 2 ? WHITE : RED;
}

function vatican(x, y, w, h) {
  const { X, Y } = centre(x, y, w, h);
  const gold = '#f8c81c';
  if (X < w / 2) return gold;
  const ox = X - 0.75 * w, oy = Y - h / 2;
  if (Math.abs(ox) < 0.17 * h && -0.36 * h < oy && oy < -0.08 * h) return oy < -0.28 * h ? gold : RED;
  if (-0.1 * h < oy && oy < 0.34 * h && Math.abs(ox) < 0.2 * h) {
    const lean = 0.75 * (oy + 0.02 * h);
    if (Math.abs(ox - lean) < 0.7) return gold;
    if (Math.abs(ox + lean) < 0.7) return '#9aa0aa';
  }
  return WHITE;
}

const PAINTERS = {
  israel,
  china,
  russia: across(WHITE, '#2f56c4', RED),
  usa,
  canada,
  uk,
  france: down('#2f56c4', WHITE, RED),
  germany: across('#1c1c1c', RED, '#f8c81c'),
  italy: down('#1f9a4a', WHITE, RED),
  spain: (x, y, w, h) => (y < h / 4 || y >= (3 * h) / 4 ? RED : '#f8c81c'),
  ireland: down('#1f9a4a', WHITE, '#f08a24'),
  netherlands: across('#ae1c28', WHITE, '#21468b'),
  austria: across(RED, WHITE, RED),
  poland: across(WHITE, RED),
  ukraine: across('#2f6fe0', '#f8d020'),
  sweden: nordic('#1f6fb0', '#f8d020'),
  norway: nordic(RED, WHITE, '#27407e'),
  finland: nordic(WHITE, '#2f56c4'),
  denmark: nordic(RED, WHITE),
  switzerland,
  japan,
  brazil,
  mexico,
  southkorea: southKorea,
  australia,
  newzealand: newZealand,
  iceland: nordic('#1f4fb0', WHITE, RED),
  belgium: down('#1c1c1c', '#f8d020', RED),
  portugal,
  greece,
  turkey,
  scotland,
  argentina,
  colombia,
  egypt: across(RED, WHITE, '#1c1c1c'),
  hungary: across(RED, WHITE, '#2f8a4a'),
  romania: down('#27407e', '#f8d020', RED),
  czechia,
  vatican,
};

// `FLAGS`: id -> {displayName, painter}, in table order. A Map, so that only
// the table's own ids name a flag.
export const FLAGS = new Map(FLAG_LIST.map(([id, displayName]) => [id, Object.freeze({ displayName, painter: PAINTERS[id] })]));

export const ICON_W = 18, ICON_H = 12;

// Fills an ImageData-like pixel array with a painter's picture.
export function paintFlagPixels(data, painter, w, h) {
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const c = painter(x, y, w, h);
      const i = 4 * (y * w + x);
      data[i] = parseInt(c.slice(1, 3), 16);
      data[i + 1] = parseInt(c.slice(3, 5), 16);
      data[i + 2] = parseInt(c.slice(5, 7), 16);
      data[i + 3] = 255;
    }
  }
}

// The crossed-out field of "no flag".
function noFlag(ctx) {
  ctx.fillStyle = '#d8d8d8';
  ctx.fillRect(0, 0, ICON_W, ICON_H);
  ctx.fillStyle = '#808080';
  for (const [x0, y0, x1, y1] of [[1, 1, 17, 11], [17, 1, 1, 11]]) {
    const n = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0));
    for (let i = 0; i <= n; i++) {
      ctx.fillRect(round(x0 + ((x1 - x0) * i) / n), round(y0 + ((y1 - y0) * i) / n), 1, 1);
    }
  }
}

// A new 18 x 12 canvas showing the flag, or the crossed-out field for
// "none" (and for anything that is not a flag).
export function flagIcon(id) {
  const canvas = document.createElement('canvas');
  canvas.width = ICON_W;
  canvas.height = ICON_H;
  const ctx = canvas.getContext('2d');
  const flag = typeof id === 'string' ? FLAGS.get(id) : undefined;
  if (!flag) {
    noFlag(ctx);
    return canvas;
  }
  const image = ctx.createImageData(ICON_W, ICON_H);
  paintFlagPixels(image.data, flag.painter, ICON_W, ICON_H);
  ctx.putImageData(image, 0, 0);
  return canvas;
}
