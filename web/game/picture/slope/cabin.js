// The top of the mountain: the log cabin with its smoking chimney, the
// picnic table, the birthday cake and the player's flag on its pole; and the
// slanted shadow every building casts.
import { getSprite, blit, fillPx, shadowRows, fillContext } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { backingScale } from '../../core/view.js';
import { currentRun, kit } from '../../core/state.js';
import { FLAGS } from '../flags/flags.js';

const OUTLINE = '#2a1808';
const anim = () => (currentRun ? currentRun.anim : 0);
const k = (n) => nearest(1.8 * n);
const mod = (a, m) => ((a % m) + m) % m;

// A filled box with a one-cell outline around it.
function box(px, x, y, w, h, fill, outline = OUTLINE) {
  px(x, y, w, h, outline);
  if (w > 2 && h > 2) px(x + 1, y + 1, w - 2, h - 2, fill);
}

// ---- shadow ----
// Falls to the lower right of a building standing at (x, y).
export function bldgShadow(x, y, w, n, d) {
  for (let r = -4; r <= d - 1; r++) {
    const left = x - w + (r > 0 ? 2 * r : 0);
    let right = x + w + n;
    if (r < 0) right -= 1.5 * Math.abs(r);
    if (r > d - 3) right -= 3 * (r - d + 3);
    if (right > left) fillPx(nearest(left), y + 1 + r, nearest(right - left), 1, 'rgba(70,90,130,.2)');
    if (r >= 0 && r <= d - 2) fillPx(nearest(right), y + 1 + r, 3, 1, 'rgba(70,90,130,.1)');
  }
}

// ---- the cabin ----
const CX = k(58); // 104: the anchor's column
const FOOT = k(86); // 155: the anchor's row
const LOG = k(4);

// A wall of logs from x0 to x1 (exclusive) and rows top..bottom-1, counted
// from the bottom so every floor starts with a whole log.
function logWall(px, x0, x1, top, bottom) {
  px(x0 - 1, top - 1, x1 - x0 + 2, bottom - top + 1, OUTLINE);
  for (let y = top; y < bottom; y++) {
    const fromFoot = bottom - 1 - y;
    const log = Math.floor(fromFoot / LOG);
    const seam = fromFoot % LOG === 0;
    px(x0, y, x1 - x0, 1, seam ? '#5e3a18' : log % 2 ? '#9a6534' : '#b07a42');
    if (seam) continue;
    const r = y - top;
    for (let x = x0; x < x1; x++) if (mod(7 * (x - CX) + 5 * r, 13) === 0) px(x, y, 1, 1, '#c28b4d');
    // Log ends sticking out on both sides.
    const end = fromFoot % LOG === LOG - 1 ? OUTLINE : '#d9a566';
    px(x0 - 1 - k(1), y, k(1), 1, end);
    px(x1 + 1, y, k(1), 1, end);
  }
  for (let log = 0; log * LOG < bottom - top; log++) {
    const y = bottom - 1 - log * LOG;
    px(x0 - 2 - k(1), y - LOG + 1, 1, LOG, OUTLINE);
    px(x1 + 1 + k(1), y - LOG + 1, 1, LOG, OUTLINE);
  }
}

function lumps(px, x0, x1, y, n) {
  for (let i = 0; i < n; i++) {
    const x = nearest(x0 + ((i + 0.5) * (x1 - x0)) / n);
    px(x - 2, y - 1, 5, 1, '#ffffff');
    px(x - 1, y - 2, 3, 1, '#ffffff');
  }
}

// A lit window of k(10) cells square with its cross and sill.
function window(px, x, y) {
  const s = k(10);
  box(px, x, y, s, s, '#ffd86a');
  px(x + 5, y + 5, s - 10, s - 10, '#fff2b0');
  px(x + 1, y + (s >> 1) - 1, s - 2, 2, '#7a4a1c');
  px(x + (s >> 1) - 1, y + 1, 2, s - 2, '#7a4a1c');
  px(x - 2, y + s, s + 4, 2, '#6b4a2a');
  px(x - 2, y + s + 2, s + 4, 1, OUTLINE);
}

function door(px, x, y, w, h) {
  box(px, x, y, w, h, '#5a3314');
  for (let c = x + 4; c < x + w - 1; c += 4) px(c, y + 1, 1, h - 2, '#3c200c');
  px(x + w - 5, y + (h >> 1), 2, 2, '#ffd86a');
}

function woodpile(px, x0, y0) {
  const ends = [[0, 16], [7, 16], [14, 16], [21, 16], [3, 10], [10, 10], [17, 10], [7, 4], [14, 4]];
  for (const [dx, dy] of ends) {
    const x = x0 + dx;
    const y = y0 + dy;
    px(x + 1, y, 5, 7, OUTLINE);
    px(x, y + 1, 7, 5, OUTLINE);
    px(x + 1, y + 1, 5, 5, '#b0793a');
    px(x + 2, y + 2, 3, 3, '#d9a566');
    px(x + 3, y + 3, 1, 1, '#b0793a');
  }
  px(x0 + 6, y0 + 1, 17, 3, '#ffffff');
  px(x0 + 2, y0 + 7, 6, 3, '#ffffff');
  px(x0 + 20, y0 + 7, 7, 2, '#ffffff');
  px(x0 + 8, y0 + 3, 13, 1, '#d7e3f5');
}

// Roof shingles: columns `width` cells wide in two alternating colours,
// shifted by 3 cells on every other row (dx from the roof's centre, r the
// roof row). The lift station's roof has them too.
export const shingleColour = (dx, r, width) => (mod(Math.floor((dx + 3 * (r % 2)) / width), 2) ? '#8f3a26' : '#7a2e1e');

// The gable roof: the apex at `top`, eaves `half` cells either side of the
// centre on its last row.
function roof(px, top, rows, half) {
  const snowRows = k(14);
  const shingle = k(6);
  const rowHalf = (r) => nearest(((r + 1) * half) / rows);
  for (let r = 0; r < rows; r++) {
    const y = top + r;
    const h = rowHalf(r);
    px(CX - h - 1, y, 2 * h + 2, 1, '#2d0f08');
    if (h < 2) continue;
    const x0 = CX - h + 1;
    const x1 = CX + h - 1;
    // Ragged lower edge of the snow.
    const ragged = (x) => snowRows + ((x * 7 + 3) % 5 < 2 ? 1 : 0) - ((x * 3) % 7 === 0 ? 2 : 0);
    for (let x = x0; x < x1; x++) {
      let c;
      if (r < ragged(x)) c = x >= CX + h / 3 ? '#d7e3f5' : '#ffffff';
      else c = shingleColour(x - CX, r, shingle);
      px(x, y, 1, 1, c);
    }
  }
  // The eave line with white dashes and icicles.
  const y = top + rows;
  px(CX - half - 2, y, 2 * half + 4, 2, '#2d0f08');
  for (let x = CX - half; x < CX + half; x += 6) px(x, y, 3, 1, '#ffffff');
  const icicles = [4, 6, 5, 4, 6, 5, 4, 6];
  for (let i = 0; i < 8; i++) {
    const x = nearest(CX - half + 6 + (i * (2 * half - 12)) / 7);
    px(x, y + 2, 1, icicles[i], '#cfe6ff');
    px(x + 1, y + 2, 1, icicles[i] - 2, '#cfe6ff');
  }
}

function paintCabin(px) {
  const groundHalf = k(37);
  const groundTop = FOOT - k(32);
  const upperHalf = k(23);
  const upperTop = groundTop - k(21);
  woodpile(px, CX + groundHalf + k(4) + 3, FOOT - 24);
  // The chimney first: the roof hides its foot.
  const chX = CX + k(11) - 1;
  const chTop = 5; // so the smoke leaves from its top
  box(px, chX, chTop, k(6), k(22), '#8a909a');
  for (let y = chTop + 1; y < chTop + k(22) - 1; y += 4) {
    const shift = (y >> 2) % 2 ? 0 : 3;
    px(chX + 1, y + 3, k(6) - 2, 1, '#5f6670');
    px(chX + 1 + shift, y, 1, 3, '#5f6670');
    px(chX + 6 + shift, y, 1, 3, '#5f6670');
    px(chX + 2, y + 1, 2, 1, '#b3bac4');
  }
  px(chX - 1, chTop - 3, k(6) + 2, 3, '#ffffff');
  px(chX, chTop - 4, k(6), 1, '#ffffff');
  px(chX - 1, chTop, k(6) + 2, 1, '#d7e3f5');
  // The two floors.
  logWall(px, CX - groundHalf, CX + groundHalf, groundTop, FOOT);
  logWall(px, CX - upperHalf, CX + upperHalf, upperTop, groundTop);
  roof(px, upperTop - k(22), k(23), k(27));
  // The snowy eave between the floors.
  const eaveHalf = groundHalf + 4;
  px(CX - eaveHalf, groundTop - 2, 2 * eaveHalf, 4, '#3a1d0f');
  px(CX - eaveHalf, groundTop + 2, 2 * eaveHalf, 1, OUTLINE);
  px(CX - eaveHalf, groundTop - 3, 2 * eaveHalf, 1, '#ffffff');
  lumps(px, CX - eaveHalf, CX + eaveHalf, groundTop - 3, 10);
  // Door and windows.
  door(px, CX - k(17), FOOT - k(17), k(11), k(17));
  for (const dx of [-k(31), k(4), k(19)]) window(px, CX + dx, FOOT - k(22));
  for (const dx of [-k(15), k(5)]) window(px, CX + dx, groundTop - k(16));
  // The deck along the front, with two posts.
  const deckHalf = groundHalf + k(4);
  const deckTop = FOOT - 3;
  px(CX - deckHalf - 1, deckTop - 1, 2 * deckHalf + 2, 9, OUTLINE);
  px(CX - deckHalf, deckTop - 1, 2 * deckHalf, 1, '#d9a566');
  for (let r = 0; r < 3; r++) {
    const y = deckTop + r;
    for (let x = CX - deckHalf; x < CX + deckHalf; x++) {
      const gap = mod(x - CX + 3 * r, 12) === 0;
      px(x, y, 1, 1, gap ? '#7a5230' : r === 1 ? '#b07a42' : '#c28b4d');
    }
  }
  px(CX - deckHalf, deckTop + 3, 2 * deckHalf, 4, '#7a5230');
  px(CX - deckHalf, deckTop + 3, 2 * deckHalf, 1, '#5e3a18');
  for (const x of [CX - deckHalf + 6, CX + deckHalf - 9]) {
    box(px, x, deckTop + 7, 4, 7, '#9a6534');
    px(x - 1, deckTop + 13, 6, 2, '#ffffff');
  }
}

const cabinSprite = () => getSprite('cabin10', k(116), k(96), k(58), k(86), paintCabin);

export function cabin(x, y) {
  bldgShadow(x, y, 34, 12, 4);
  blit(cabinSprite(), x, y);
  const t = anim();
  for (let i = 0; i < 5; i++) {
    const g = (0.45 * t + 0.2 * i) % 1;
    const s = g < 0.55 ? 4 : 3;
    const px = x + 12 + nearest(9 * g + 2 * Math.sin(7 * g + i));
    const py = y - 77 - nearest(18 * g);
    fillPx(px, py + 1, s, s, '#9aa5b5');
    fillPx(px, py, s, s, g >= 0.8 ? '#c3ccd8' : '#dfe4ea');
  }
}

// ---- picnic table ----
function paintPicnic(px) {
  shadowRows(px, 30, 34, [48, 40, 28], ['#b3c5e0', '#c9d8ee', '#dfe8f6']);
  // The far bench on its legs.
  for (const x of [12, 45]) box(px, x, 9, 3, 9, '#7a5230');
  box(px, 8, 5, 44, 5, '#8a6234');
  px(9, 6, 42, 1, '#a87a44');
  px(9, 5, 42, 1, '#ffffff');
  // The table top: planks with darker lines every third row and flecks.
  px(6, 11, 48, 13, OUTLINE);
  for (let r = 0; r < 11; r++) {
    for (let c = 0; c < 46; c++) {
      let col = r % 3 === 2 ? '#8a5a2a' : '#b07a42';
      if (r % 3 !== 2 && mod(5 * c + 7 * r, 13) === 0) col = '#c28b4d';
      px(7 + c, 12 + r, 1, 1, col);
    }
  }
  px(7, 21, 46, 2, '#7a5230');
  px(8, 12, 44, 1, '#ffffff');
  // Table legs with feet.
  for (const x of [13, 44]) {
    box(px, x, 23, 4, 9, '#8a5a2a');
    px(x - 1, 31, 6, 2, OUTLINE);
  }
  // The near bench on its legs.
  for (const x of [10, 47]) box(px, x, 29, 3, 5, '#7a5230');
  box(px, 4, 25, 52, 5, '#a87a44');
  px(5, 26, 50, 1, '#c28b4d');
  px(5, 28, 50, 1, '#7a5230');
  px(6, 25, 48, 1, '#ffffff');
}

const picnicSprite = () => getSprite('picnic2', 60, 40, 30, 34, paintPicnic);

export function drawPicnic(x, y) {
  blit(picnicSprite(), x, y);
}

// ---- birthday cake ----
const CAKE = [
  '.....B.....',
  '..OOOBOOO..',
  '.OWCWWDWCO.',
  '.ORRRRRRRO.',
  '.OYYYYYYYO.',
  '.OUUUUUUUO.',
  'OPPPPPPPPPO',
  '.OOOOOOOOO.',
];
const CAKE_COLOURS = {
  B: '#ff9ab8', C: '#ff9ab8', W: '#fff4e0', D: '#c8884a', R: '#6a3a1c', Y: '#d89a4a', U: '#f2d98a', P: '#dfe3ea',
};

// Outline blocks take the colour of the first filled block beside them
// (up, down, left, right) and keep a one-cell outline only towards the air,
// so the outline is half a block thick.
function paintCake(px) {
  const at = (r, c) => (r >= 0 && r < CAKE.length && c >= 0 && c < CAKE[0].length ? CAKE[r][c] : '.');
  for (let r = 0; r < CAKE.length; r++) {
    for (let c = 0; c < CAKE[0].length; c++) {
      const ch = at(r, c);
      if (ch === '.') continue;
      const x = 2 * c;
      const y = 2 * r;
      if (ch !== 'O') {
        px(x, y, 2, 2, CAKE_COLOURS[ch]);
        continue;
      }
      const near = [at(r - 1, c), at(r + 1, c), at(r, c - 1), at(r, c + 1)].find((n) => n !== '.' && n !== 'O');
      if (!near) {
        px(x, y, 2, 2, OUTLINE);
        continue;
      }
      px(x, y, 2, 2, CAKE_COLOURS[near]);
      if (at(r - 1, c) === '.') px(x, y, 2, 1, OUTLINE);
      if (at(r + 1, c) === '.') px(x, y + 1, 2, 1, OUTLINE);
      if (at(r, c - 1) === '.') px(x, y, 1, 2, OUTLINE);
      if (at(r, c + 1) === '.') px(x + 1, y, 1, 2, OUTLINE);
    }
  }
}

function paintFlame(px, frame) {
  const top = frame === 0 ? 1 : 2;
  px(1, top, 1, 1, '#ffffff');
  px(0, top + 1, 2, 1, '#ff9a20');
  px(0, top + 2, 3, 2, '#ff9a20');
  px(1, top + 2, 1, 2, '#ffd030');
  if (frame === 0) px(0, top + 4, 2, 1, '#ff9a20');
  else px(0, top + 3, 2, 1, '#ffd030');
}
const flamePainters = [(px) => paintFlame(px, 0), (px) => paintFlame(px, 1)];

const cakeSprite = () => getSprite('cakebd13', 22, 16, 11, 16, paintCake);
const candleSprite = (frame) => getSprite('cakef8' + frame, 4, 8, 1, 6, flamePainters[frame]);

export function drawCake(x, y) {
  blit(cakeSprite(), x, y);
  blit(candleSprite(Math.floor(8 * anim()) % 2), x, y - 7.5);
}

// ---- the profile's flag ----
function paintFlagPole(px) {
  shadowRows(px, 12, 68, [14, 10, 6], ['#b3c5e0', '#c9d8ee', '#dfe8f6']);
  px(5, 63, 10, 6, OUTLINE);
  px(6, 64, 8, 4, '#8a909a');
  px(6, 64, 8, 1, '#b3bac4');
  px(7, 7, 6, 57, OUTLINE);
  px(8, 8, 4, 56, '#c9ccd2');
  px(11, 8, 1, 56, '#9aa0aa');
  px(7, 2, 6, 6, OUTLINE);
  px(8, 3, 4, 4, '#f8d020');
  px(8, 3, 2, 1, '#fff2a0');
}

const clothPainters = new Map();
function clothSprite(id) {
  let paint = clothPainters.get(id);
  if (!paint) {
    const painter = FLAGS.get(id)?.painter;
    paint = (px) => {
      px(0, 0, 28, 19, OUTLINE);
      for (let j = 0; j < 17; j++) for (let i = 0; i < 26; i++) px(1 + i, 1 + j, 1, 1, painter ? painter(i, j, 26, 17) : '#ffffff');
      px(1, 1, 26, 1, 'rgba(255,255,255,.25)');
      px(1, 17, 26, 1, 'rgba(0,0,0,.18)');
    };
    clothPainters.set(id, paint);
  }
  return getSprite('flagcloth_' + id, 28, 19, 0, 0, paint);
}

const flagPoleSprite = () => getSprite('flagpole2', 44, 76, 10, 68, paintFlagPole);

// Paints the cabin's, the picnic's, the cake's and the flag's sprites (the
// worn flag's cloth) if not painted yet at this scale.
export function prepareCabinSprites() {
  cabinSprite();
  picnicSprite();
  cakeSprite();
  candleSprite(0);
  candleSprite(1);
  flagPoleSprite();
  clothSprite(kit.flag);
}

// The wave of cloth column i at time t: the hoist still, the fly end most.
const wave = (i, t) => (Math.sin(6 * t - 0.5 * i) + 0.35 * Math.sin(10.5 * t - 0.9 * i)) * 2.2 * (i / 27) ** 1.1;

export function drawFlag(x, y) {
  const t = anim();
  const id = kit.flag;
  for (let i = 0; i < 9; i++) fillPx(nearest(x + 2 + i), nearest(y + 1 + 0.14 * i), 1, 1, 'rgba(70,90,130,.26)');
  for (let c = 0; c < 8; c++) {
    const sy = y + 2 + nearest(0.9 * 0.55 * wave(3.4 * c, t));
    fillPx(x + 10 + c, sy, 1, 2, 'rgba(70,90,130,.26)');
    fillPx(x + 10 + c, sy + 2, 1, 1, 'rgba(70,90,130,.16)');
  }
  blit(flagPoleSprite(), x, y);
  // The cloth, column by column in device pixels.
  const U = backingScale;
  const cv = clothSprite(id).canvas;
  const c = fillContext;
  for (let i = 0; i < 28; i++) {
    const left = nearest((i * U) / 2);
    const w = Math.max(1, nearest(((i + 1) * U) / 2) - left);
    const off = nearest(wave(i, t) * 0.55 * (U / 2));
    const dx = x * U + U + left;
    const dy = y * U + nearest((-59 * U) / 2 + off);
    c.drawImage(cv, left, 0, w, cv.height, dx / U, dy / U, w / U, cv.height / U);
  }
}
