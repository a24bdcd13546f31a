// Ski and snowboard set-ups as the painters see them, and the board line.
// A set-up is a colour "#rrggbb", "stripe", the invisible "rgba(0, 0, 0, 0)",
// or a board: "surf", "surf:" + colour or "stripe", or "surfcool".
import { DEFAULT_SKI, isSurf } from '../../core/gear.js';
import { fillPx, linePx } from '../grid.js';
import { nearest } from '../../core/numbers.js';

export const NO_SKIS = 'rgba(0, 0, 0, 0)';
const HEX = /^#[0-9a-f]{6}$/;
const COOL_RAMP = ['#19d3da', '#2aa7f0', '#4a6df5', '#7b4ae0', '#b13fd1', '#ff4fa3', '#ff8a4f', '#ffd23c'];

// Stored gear is outside input: anything that is not a known form is drawn
// as the default skis.
export function validSki(spec) {
  if (typeof spec !== 'string') return DEFAULT_SKI;
  if (HEX.test(spec) || spec === 'stripe' || spec === NO_SKIS) return spec;
  if (spec === 'surf' || spec === 'surfcool' || spec === 'surf:stripe') return spec;
  if (spec.startsWith('surf:') && HEX.test(spec.slice(5))) return spec;
  return DEFAULT_SKI;
}

export function surfB(spec) {
  if (spec === 'surfcool') return '#4a6df5';
  if (spec.startsWith('surf:')) return spec.slice(5);
  return '#2f6fe0';
}

const highlightMemo = new Map();
export function surfH(spec) {
  if (spec === 'surfcool') return '#fff0a0';
  if (spec === 'surf:stripe') return 'stripe';
  if (!spec.startsWith('surf:')) return '#9cc4ff';
  let h = highlightMemo.get(spec);
  if (!h) {
    const c = spec.slice(5);
    h = '#';
    for (let i = 1; i < 7; i += 2) {
      const v = nearest(parseInt(c.slice(i, i + 2), 16) * 0.45 + 255 * 0.55);
      h += v.toString(16).padStart(2, '0');
    }
    highlightMemo.set(spec, h);
  }
  return h;
}

// The colour a ski line is drawn in: a board's base colour, else the set-up itself.
export function skiLine(spec) {
  return isSurf(spec) ? surfB(spec) : spec;
}

// One line of a board: the middle line in the highlight, the others in the
// base colour; the cool board runs a colour ramp along its length.
export function SL(x1, y1, x2, y2, middle, spec) {
  if (spec !== 'surfcool') {
    linePx(x1, y1, x2, y2, middle ? surfH(spec) : surfB(spec));
    return;
  }
  const n = Math.max(Math.abs(x2 - x1), Math.abs(y2 - y1), 1);
  for (let i = 0; i <= n; i++) {
    const u = i / n;
    const c = middle ? (i % 2 ? '#fff0a0' : '#ffffff') : COOL_RAMP[Math.min(7, Math.floor(8 * u))];
    fillPx(nearest(x1 + (x2 - x1) * u), nearest(y1 + (y2 - y1) * u), 1, 1, c);
  }
}

// A ski (or a board's line) from (x1, y1) to (x2, y2) in the set-up's colours.
export function skiStroke(x1, y1, x2, y2, middle, spec) {
  if (isSurf(spec)) SL(x1, y1, x2, y2, middle, spec);
  else if (spec !== NO_SKIS) linePx(x1, y1, x2, y2, spec);
}

// Two skis along the unit heading (vx, vy) with the foot at (x, y): offsets
// -1 and 2 across the heading when straight (3 pixels apart), -2 and 2 when
// turning (4 apart), each 11 pixels long.
const STRAIGHT = [-1, 2], TURNING = [-2, 2];
export function skiPair(x, y, vx, vy, colour) {
  for (const o of Math.abs(vx) > 0.05 ? TURNING : STRAIGHT) {
    const cx = x - o * vy, cy = y + o * vx;
    linePx(cx - 5 * vx, cy - 5 * vy, cx + 5 * vx, cy + 5 * vy, colour);
  }
}
