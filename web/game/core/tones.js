// Colour helpers shared by the simulation and the painters: an HSL colour as
// "#rrggbb", and the five shades of a jacket colour.
import { nearest } from './numbers.js';

const hex2 = (v) => Math.min(255, Math.max(0, nearest(v))).toString(16).padStart(2, '0');

// h in degrees, s and l in 0..1, converted as CSS does.
export function hsl2hex(h, s, l) {
  const a = s * Math.min(l, 1 - l);
  const f = (n) => {
    const k = (n + h / 30) % 12;
    return l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
  };
  return '#' + hex2(f(0) * 255) + hex2(f(8) * 255) + hex2(f(4) * 255);
}

const TONE_STEPS = [-0.8, -0.45, 0, 0.3, 0.6];

// Five shades of a colour, darkest first: darker by k below 0, towards
// white by k above.
export function tones(hex) {
  const ch = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return TONE_STEPS.map((k) => '#' + ch.map((v) => hex2(k < 0 ? v * (1 + k) : v + (255 - v) * k)).join(''));
}
