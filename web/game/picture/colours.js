// The slope's colours, derived from the theme's snow colour.
import { nearest } from '../core/numbers.js';

const hex2 = (n) => n.toString(16).padStart(2, '0');

// Mixes two "#rrggbb" colours channel by channel.
export function mixc(a, b, t) {
  const pa = parseInt(a.slice(1), 16);
  const pb = parseInt(b.slice(1), 16);
  let out = '#';
  for (const shift of [16, 8, 0]) {
    const ca = (pa >> shift) & 255;
    const cb = (pb >> shift) & 255;
    out += hex2(nearest(ca * (1 - t) + cb * t));
  }
  return out;
}

export const themeColors = {};

function themeFrom(snow, trail) {
  themeColors.snow = snow;
  themeColors.trail = trail;
  themeColors.band = mixc(snow, '#cfe0f5', 0.2);
  themeColors.dash = mixc(snow, '#cfe0f5', 0.3);
  themeColors.edgeG = mixc(snow, '#8fc9a0', 0.28);
  themeColors.edgeB = mixc(snow, '#8fb2e6', 0.28);
  themeColors.edgeK = mixc(snow, '#4d596b', 0.4);
  themeColors.g1 = mixc(snow, '#b9c7dc', 0.28);
  themeColors.g2 = mixc(snow, '#aab9d0', 0.36);
  themeColors.g3 = mixc(snow, '#7d8aa0', 0.6);
  return themeColors;
}
themeFrom('#f4f8ff', '#b9cbe6');

const HEX = /^#[0-9a-fA-F]{6}$/;

// Reads the theme's "--snow" and "--trail" from the page.
export function readSlopeColours() {
  const style = getComputedStyle(document.documentElement);
  const snow = style.getPropertyValue('--snow').trim().toLowerCase();
  const trail = style.getPropertyValue('--trail').trim().toLowerCase();
  return themeFrom(HEX.test(snow) ? snow : '#f4f8ff', trail || '#b9cbe6');
}
