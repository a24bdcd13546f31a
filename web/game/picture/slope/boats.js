// The boats that stand in the sea past the beach: a sailboat, a motor
// cruiser and a tanker, each in sixteen colours.
import { blit, blitF, getSprite, shadowRows } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { mixc } from '../colours.js';

export const BOATC = ['#d62828', '#ee7a1f', '#f2c91d', '#8fd12f', '#2fa84f', '#1fb5a0', '#2ac0e8', '#2f6fe0',
  '#2a3fa0', '#8a43c9', '#d0409a', '#f58ab4', '#8a5a2f', '#2a2a34', '#e8edf2', '#8b93a1'];

const OUTLINE = '#0a1e33';
const WHITE = '#ffffff';
const WATER = ['#2f8fc0', '#4aa6d2', '#4aa6d2', '#4aa6d2'];
const FOAM = [WHITE, '#c9ecf8'];
const SAIL_EDGE = '#5a6b85';

// A boat colour's dark, mid and light tones.
function tones(colour) {
  return [mixc(colour, '#000000', 0.4), colour, mixc(colour, '#ffffff', 0.4)];
}

// Water shadow and foam under a hull.
function wake(px, cx, foot, shadow, foam) {
  shadowRows(px, cx + 2, foot, shadow, WATER);
  shadowRows(px, cx, foot - 2, foam, FOAM);
}

// The small boats' hull: rows of half-widths ending three rows above the
// foot, lit from the left.
function hull(px, cx, foot, halfWidths, tone) {
  const [dark, mid, light] = tone;
  const top = foot - 2 - halfWidths.length;
  const last = halfWidths.length - 1;
  for (let r = 0; r <= last; r++) {
    const hw = halfWidths[r];
    for (let c = -hw; c <= hw; c++) {
      const u = c / hw;
      let colour;
      if (c === -hw || c === hw || r === last) colour = OUTLINE;
      else if (r === 0) colour = '#e9d3a8';
      else if (r === 1) colour = '#a9814e';
      else if (r === 4) colour = '#f4f8ff';
      else if (u < -0.35) colour = light;
      else if (u < 0.2) colour = r === 7 || r === 8 ? dark : mid;
      else colour = dark;
      px(cx + c, top + r, 1, 1, colour);
    }
  }
}

function paintSailboat(px, colourIndex) {
  const colour = BOATC[colourIndex];
  const tone = tones(colour);
  const cx = 30;
  const foot = 56;
  wake(px, cx, foot, [44, 36, 28, 20], [42, 36]);
  hull(px, cx, foot, [18, 18, 17, 17, 16, 15, 14, 12, 10, 8], tone);
  // Mast: three cells, outline either side of the wooden core.
  const mastTop = foot - 48;
  px(cx - 1, mastTop, 3, 38, OUTLINE);
  px(cx, mastTop, 1, 38, '#7a5230');
  // Mainsail to the right of the mast.
  const mainTop = foot - 46;
  for (let r = 0; r < 32; r++) {
    const w = nearest(0.6 * r + 2);
    for (let i = 0; i < w; i++) {
      const edge = i === w - 1 || r === 31;
      const colour = edge ? SAIL_EDGE : i >= 0.62 * w ? '#cfe0f5' : i >= 0.3 * w ? '#eaf2fc' : WHITE;
      px(cx + 2 + i, mainTop + r, 1, 1, colour);
    }
  }
  // Jib to the left of the mast.
  const jibTop = foot - 38;
  for (let r = 0; r < 24; r++) {
    const w = nearest(0.45 * r + 2);
    for (let i = 0; i < w; i++) {
      const colour = i === w - 1 ? SAIL_EDGE : i < 2 ? '#cfe0f5' : '#f4f8ff';
      px(cx - 2 - i, jibTop + r, 1, 1, colour);
    }
  }
  // Pennant at the masthead.
  px(cx + 2, mastTop, 7, 5, OUTLINE);
  px(cx + 2, mastTop + 1, 6, 1, tone[2]);
  px(cx + 2, mastTop + 2, 6, 2, colour);
}

function paintCruiser(px, colourIndex) {
  const colour = BOATC[colourIndex];
  const tone = tones(colour);
  const cx = 30;
  const foot = 56;
  wake(px, cx, foot, [46, 38, 30, 22], [44, 38]);
  hull(px, cx, foot, [19, 19, 18, 18, 17, 16, 14, 12, 10, 8], tone);
  // Mast with its flag, behind the cabin.
  const mastTop = foot - 37;
  px(cx - 2, mastTop, 1, 10, OUTLINE);
  px(cx - 1, mastTop, 3, 1, colour);
  px(cx - 1, mastTop + 1, 2, 1, colour);
  // Cabin: columns -9..5, rows 26 to 13 above the foot, roof one row above.
  const top = foot - 26;
  px(cx - 10, top - 1, 17, 1, OUTLINE);
  for (let r = 0; r < 14; r++) {
    for (let c = -9; c <= 5; c++) {
      let col;
      if (r === 0 || r === 13 || c === -9 || c === 5) col = OUTLINE;
      else if (r <= 2) col = colour;
      else if (r >= 4 && r <= 8 && ((c > -9 && c < -5) || (c >= -3 && c <= 3))) {
        col = r === 4 || c === -2 ? '#6aa0c8' : '#2a5a8a';
      } else col = c < -3 ? WHITE : c <= 2 ? '#eaf2fc' : '#cfe0f5';
      px(cx + c, top + r, 1, 1, col);
    }
  }
  // Life ring on the hull's right.
  const rx = cx + 11;
  const ry = foot - 12;
  for (let j = 0; j < 6; j++) {
    for (let i = 0; i < 6; i++) {
      const d = Math.hypot(i + 0.5 - 3, j + 0.5 - 3);
      if (d >= 1.3 && d <= 3) px(rx + i, ry + j, 1, 1, d < 2.2 ? '#d62828' : OUTLINE);
    }
  }
}

const TANKER_LEFT = [-36, -36, -36, -36, -36, -35, -35, -34, -33, -31, -29, -27];
const TANKER_RIGHT = [40, 40, 39, 38, 37, 36, 34, 32, 30, 27, 24, 21];

function paintTanker(px, colourIndex) {
  const colour = BOATC[colourIndex];
  const [dark, mid, light] = tones(colour);
  const cx = 50;
  const foot = 58;
  const D = foot - 12;
  wake(px, cx, foot, [86, 76, 66, 56], [84, 76]);
  for (let r = 0; r < 12; r++) {
    const l = TANKER_LEFT[r];
    const rt = TANKER_RIGHT[r];
    for (let c = l; c <= rt; c++) {
      let col;
      if (c === l || c === rt || r === 11) col = OUTLINE;
      else if (r === 0) col = '#6b7686';
      else if (r === 1) col = '#3a4558';
      else if (r <= 6) {
        if (r === 3 && c >= -30 && c <= 30 && (c & 1) === 0) col = WHITE;
        else if (c % 12 === 0) col = dark;
        else col = r === 2 ? light : r <= 4 ? mid : dark;
      } else col = r === 10 ? '#7a1818' : '#b02a2a';
      px(cx + c, D + r, 1, 1, col);
    }
  }
  // Deck gear: a pipe run, hatches, vents, a crane and a kingpost with a boom.
  px(cx - 10, D - 2, 46, 1, '#aab3c3');
  px(cx - 10, D - 1, 46, 1, '#5a6b85');
  for (const hc of [-8, 2, 12, 22]) {
    px(cx + hc, D - 3, 6, 3, '#8b93a1');
    px(cx + hc, D - 3, 6, 1, '#cfd6e2');
  }
  for (const vc of [-12, 0, 10, 34]) {
    px(cx + vc, D - 4, 1, 3, '#5a6b85');
    px(cx + vc - 1, D - 5, 3, 1, OUTLINE);
  }
  px(cx + 29, D - 17, 1, 17, '#cfd6e2');
  for (let i = 0; i < 11; i++) px(cx + 29 - i, D - 17 + Math.floor(i / 2), 1, 1, '#aab3c3');
  px(cx - 4, D - 15, 1, 15, '#cfd6e2');
  px(cx - 4, D - 15, 20, 1, '#aab3c3');
  px(cx + 15, D - 14, 1, 8, '#5a6b85');
  // Stern superstructure: block, bridge, mast and funnel.
  const blockTop = D - 10;
  for (let r = 0; r < 10; r++) {
    for (let c = -34; c <= -20; c++) {
      let col;
      if (r === 0 || c === -34 || c === -20) col = OUTLINE;
      else if ((r === 3 || r === 6) && (c + 34) % 3 !== 0) col = r === 3 ? '#2a5a8a' : '#4a7fb0';
      else col = c < -29 ? WHITE : c < -24 ? '#eaf2fc' : '#cfe0f5';
      px(cx + c, blockTop + r, 1, 1, col);
    }
  }
  const bridgeTop = blockTop - 9;
  for (let r = 0; r < 9; r++) {
    for (let c = -32; c <= -22; c++) {
      let col;
      if (r === 0 || c === -32 || c === -22) col = OUTLINE;
      else if (r === 3) col = (c & 1) === 0 ? '#6aa0c8' : '#2a5a8a';
      else col = c < -28 ? WHITE : '#eaf2fc';
      px(cx + c, bridgeTop + r, 1, 1, col);
    }
  }
  px(cx - 27, bridgeTop - 7, 1, 7, OUTLINE);
  px(cx - 28, bridgeTop - 8, 3, 1, '#d62828');
  const funnelTop = D - 20;
  for (let r = 0; r < 20; r++) {
    for (let c = -19; c <= -13; c++) {
      let col;
      if (r < 2) col = '#2a2a34';
      else if (r === 5 || r === 6) col = '#f4f8ff';
      else col = c <= -18 ? light : c <= -15 ? mid : dark;
      px(cx + c, funnelTop + r, 1, 1, col);
    }
  }
}

// Sprite keys and painters per colour, made on first use of each.
function keyed(prefix, paint) {
  const keys = BOATC.map((_, i) => prefix + i);
  const painters = BOATC.map((_, i) => (px) => paint(px, i));
  return { keys, painters };
}
const SAIL = keyed('boat', paintSailboat);
const CRUISER = keyed('boatB', paintCruiser);
const TANKER = keyed('boatT2', paintTanker);

function stamp(e, x, y, mirrored) {
  if (mirrored) blitF(e, x, y);
  else blit(e, x, y);
}

// Colour indices outside 0..15 fall back to the first colour.
const colourSlot = (i) => (i >= 0 && i < 16 ? i | 0 : 0);

export function boat(x, y, colourIndex, mirrored) {
  const i = colourSlot(colourIndex);
  stamp(getSprite(SAIL.keys[i], 60, 68, 30, 56, SAIL.painters[i]), x, y, mirrored);
}

export function boat2(x, y, colourIndex, mirrored) {
  const i = colourSlot(colourIndex);
  stamp(getSprite(CRUISER.keys[i], 60, 68, 30, 56, CRUISER.painters[i]), x, y, mirrored);
}

export function tanker(x, y, colourIndex, mirrored) {
  const i = colourSlot(colourIndex);
  stamp(getSprite(TANKER.keys[i], 100, 76, 50, 58, TANKER.painters[i]), x, y, mirrored);
}
