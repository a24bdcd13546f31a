// The pickup crates (chainsaw, invincibility, frags, ghost pepper): one
// drawing in four sets of colours with its own icon, each painted once per
// scale and stamped bobbing, with three sparkles orbiting it.
import { currentRun } from '../../core/state.js';
import { blit, fillPx, getSprite, shadowRows } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { STAR, starCentre } from './star.js';

// Icons on the label, one character per cell; '.' is paper.
const SAW_ICON = {
  rows: [
    '.hhh........',
    'h..hMMMM....',
    'h..mmmmmBBBB',
    'hhhmmmmmbbbb',
    '...mmmm.t.t.',
  ],
  colours: { h: '#2a2a2e', m: '#d9541a', M: '#ff8a3d', B: '#c2c8d2', b: '#8d939e', t: '#2a2a2e' },
};
const STAR_ICON = {
  rows: STAR.map((row, r) => [...row].map((ch, i) => (ch !== 'Y' ? '.' : starCentre(i, r) ? 'c' : 's')).join('')),
  colours: { s: '#e3a008', c: '#ffe27a' },
};
const GRENADE_ICON = {
  rows: [
    '..ff...',
    '..fLLL.',
    '.ggggL.',
    'gGgsgsg',
    'gsssssg',
    'ggsgsgg',
    '.ggggg.',
  ],
  colours: { f: '#9aa0aa', L: '#d8a02a', g: '#4f6a2a', G: '#8aa84a', s: '#3a4a22' },
};
const PEPPER_ICON = {
  rows: [
    '.........s.',
    '...eeeeeSs.',
    '.eeGGrrrrS.',
    'errrrrrrr..',
    '.urrrrrru..',
    '..uuuuu....',
  ],
  colours: { s: '#2f8a3e', S: '#3fa84f', e: '#7a1410', r: '#d8312b', G: '#ff8a70', u: '#b02218' },
};

// key, outline; body, band, top, left, right, speckle; lid, under-lid, base;
// rivets; paper, paper bottom; icon; sparkles.
export const CRATES = {
  sawBox: {
    outline: '#4a2108', body: ['#e8731a', '#c4540f', '#ff9d4d', '#f58a35', '#b84a0c', '#f07e26'],
    lid: ['#d9631a', '#9c3d08', '#8a3507'], rivet: '#ffd23f', paper: ['#fff3d6', '#e0c9a0'],
    icon: SAW_ICON, sparkles: ['#ffb35c', '#ffe2b8'],
  },
  ivBox: {
    outline: '#0e2347', body: ['#3f7be0', '#2a5ab0', '#6fa2f2', '#5a92ec', '#2a58a8', '#4a86e8'],
    lid: ['#2f64c4', '#1f428a', '#1b3f86'], rivet: '#ffd23f', paper: ['#fff3c4', '#e0cd8c'],
    icon: STAR_ICON, sparkles: ['#8fd0ff', '#e8f6ff'],
  },
  grenBox: {
    outline: '#1c2410', body: ['#566b34', '#3a4a22', '#7f9654', '#6f8a46', '#3e5224', '#647c3c'],
    lid: ['#44592a', '#2c3a18', '#27341a'], rivet: '#e8c46a', paper: ['#f6e9c8', '#d8c79a'],
    icon: GRENADE_ICON, sparkles: ['#b6e06a', '#e6f5b0'],
  },
  pepperBox: {
    outline: '#3a1208', body: ['#c8382c', '#8f2a20', '#e8604f', '#e0503f', '#9a2a20', '#d9483a'],
    lid: ['#a82a22', '#7a2018', '#6a1c14'], rivet: '#e8c46a', paper: ['#f6e9c8', '#d8c79a'],
    icon: PEPPER_ICON, sparkles: ['#ffd84a', '#fff2b0'],
  },
};

// The sprite, in cells (half logical pixels): 36 x 34 with the foot's middle
// at (18, 28).
const W = 36;
const H = 34;
const CX = 18;
const FOOT = 28;

// The colour of inner cell (c, r): c from the centre (-11..10), r from the
// top (0..19).
export function crateCell(look, c, r) {
  const [body, band, top, left, right, speckle] = look.body;
  if (r % 5 === 4) return band;
  if ((((7 * c + 5 * r) % 11) + 11) % 11 === 0) return speckle;
  if (c === -11) return left;
  if (c === 10) return right;
  if (r === 0) return top;
  return body;
}

function paintCrate(px, look) {
  const { outline } = look;
  const [lid, underLid, base] = look.lid;
  shadowRows(px, CX, FOOT, [28, 22, 16], ['#b3c5e0', '#c9d8ee', '#dfe8f6']);
  // The box: an outline block whose inside is 22 cells wide and 20 rows tall.
  const top = FOOT - 22;
  px(CX - 12, top, 24, 22, outline);
  for (let r = 0; r < 20; r++) {
    for (let c = -11; c <= 10; c++) px(CX + c, top + 1 + r, 1, 1, crateCell(look, c, r));
  }
  // Lid over the top edge, base along the foot, both a cell wider each side.
  px(CX - 13, top - 3, 26, 4, outline);
  px(CX - 12, top - 2, 24, 1, look.body[2]);
  px(CX - 12, top - 1, 24, 1, lid);
  px(CX - 12, top, 24, 1, underLid);
  px(CX - 13, FOOT - 3, 26, 3, outline);
  px(CX - 12, FOOT - 2, 24, 1, base);
  // Rivets at the corners.
  for (const c of [-11, 9]) for (const up of [18, 5]) px(CX + c, FOOT - up, 2, 2, look.rivet);
  // The label with its icon.
  const labelTop = top + 5;
  px(CX - 8, labelTop, 16, 11, outline);
  px(CX - 7, labelTop + 1, 14, 9, look.paper[0]);
  px(CX - 7, labelTop + 1, 14, 1, '#ffffff');
  px(CX - 7, labelTop + 9, 14, 1, look.paper[1]);
  const { rows, colours } = look.icon;
  const iw = Math.max(...rows.map((row) => row.length));
  const left = CX - Math.ceil(iw / 2);
  const iconTop = labelTop + 2 + Math.floor((7 - rows.length) / 2);
  rows.forEach((row, r) => {
    for (let i = 0; i < row.length; i++) {
      const ch = row[i];
      if (ch === '.') continue;
      px(left + i, iconTop + r, 1, 1, colours[ch]);
    }
  });
}

const painters = Object.fromEntries(Object.entries(CRATES).map(([key, look]) => [key, (px) => paintCrate(px, look)]));

export const crateSprite = (key) => getSprite(key, W, H, CX, FOOT, painters[key]);

// Paints the four crates now, so none is painted at its first sight.
export function prepareCrateSprites() {
  for (const key of Object.keys(CRATES)) crateSprite(key);
}

function drawCrate(key, x, y) {
  const anim = currentRun.anim;
  const foot = y + nearest(Math.sin(4 * anim));
  blit(crateSprite(key), x, foot);
  const [a, b] = CRATES[key].sparkles;
  for (let i = 0; i < 3; i++) {
    const t = 3 * anim + 2.09 * i;
    fillPx(x + nearest(10 * Math.cos(t)), foot - 6 + nearest(6 * Math.sin(t)), 1, 1, i % 2 ? b : a);
  }
}

export const drawSawBox = (x, y) => drawCrate('sawBox', x, y);
export const drawIvBox = (x, y) => drawCrate('ivBox', x, y);
export const drawGrenBox = (x, y) => drawCrate('grenBox', x, y);
export const drawPepper = (x, y) => drawCrate('pepperBox', x, y);
