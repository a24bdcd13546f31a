// The six themes: body classes that the style sheet keys its rules on, and
// the settings cog's picture for each.
import { storeGet, storeSet } from '../core/storage.js';
import { readTheme } from '../core/keys.js';
import { byId } from '../core/dom.js';
import { THEME, setCurrentTheme } from './theme_list.js';
import { stInfo } from './settings_header.js';

// The Themes panel's button of each theme.
const THEME_BUTTONS = { classic: 'thC', win10: 'thW', win10d: 'thWD', gnome: 'thG', gnomed: 'thGD', gnomeg: 'thGG' };
const LIGHT = new Set(['win10', 'gnome', 'gnomeg']);
// The theme's own class, keyed by its id.
const OWN_CLASS = { win10d: 'w10d', gnome: 'gnome', gnomed: 'gnomed', gnomeg: 'gnomeg' };
const THEME_CLASSES = ['modern', 'light', 'w10', 'w10d', 'gnome', 'gnomed', 'gnomeg'];

// The body classes of a theme: "modern" for every flat theme, "light" for
// the light ones, "w10" for all five flat ones, and the theme's own class.
export function themeClasses(id) {
  if (id === 'classic') return [];
  const classes = ['modern'];
  if (LIGHT.has(id)) classes.push('light');
  classes.push('w10');
  if (Object.hasOwn(OWN_CLASS, id)) classes.push(OWN_CLASS[id]);
  return classes;
}

// A stored theme id, or the default for anything else.

export function setTheme(id) {
  setCurrentTheme(readTheme(id));
  stInfo();
  // One write of the class list, so watchers see one change, never a mix.
  const body = document.body;
  const kept = [...body.classList].filter((c) => !THEME_CLASSES.includes(c));
  const next = [...themeClasses(THEME), ...kept].join(' ');
  if (body.className !== next) body.className = next;
  try {
    drawGear();
  } catch { /* the cog keeps its last picture */ }
  storeSet('murloski-theme', THEME);
  for (const [theme, button] of Object.entries(THEME_BUTTONS)) byId(button)?.classList.toggle('sel', theme === THEME);
}

export function loadTheme() {
  setTheme(readTheme(storeGet('murloski-theme')));
}

// ---- the cog ----

const TEETH = [[6, 9, 0, 2], [6, 9, 13, 15], [0, 2, 6, 9], [13, 15, 6, 9], [2, 4, 2, 4], [11, 13, 2, 4], [2, 4, 11, 13], [11, 13, 11, 13]];

function inClassicGear(x, y) {
  if (x < 0 || y < 0 || x > 15 || y > 15) return false;
  const r = Math.hypot(x - 7.5, y - 7.5);
  if (r <= 2.3) return false;
  if (r <= 5.9) return true;
  return TEETH.some(([x0, x1, y0, y1]) => x >= x0 && x <= x1 && y >= y0 && y <= y1);
}

// The bevelled 16 x 16 cog of the classic theme: the colour of each pixel,
// or null outside the gear.
export function classicGearPixel(x, y) {
  const g = inClassicGear;
  if (!g(x, y)) return null;
  if (!g(x - 1, y) || !g(x + 1, y) || !g(x, y - 1) || !g(x, y + 1)) return '#000000';
  const twoOut = !g(x - 2, y) || !g(x, y - 2);
  if (!g(x - 1, y - 1) || !g(x, y - 1) || !g(x - 1, y) || (twoOut && x + y < 15)) return '#ffffff';
  if (!g(x + 1, y + 1) || !g(x, y + 1) || !g(x + 1, y) || (twoOut && x + y >= 15)) return '#808080';
  return '#c0c0c0';
}

function drawClassicGear(canvas) {
  canvas.width = 16;
  canvas.height = 16;
  const c = canvas.getContext('2d');
  c.clearRect(0, 0, 16, 16);
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 16; x++) {
      const colour = classicGearPixel(x, y);
      if (!colour) continue;
      c.fillStyle = colour;
      c.fillRect(x, y, 1, 1);
    }
  }
}

function drawFlatGear(canvas, fill) {
  canvas.width = 64;
  canvas.height = 64;
  const c = canvas.getContext('2d');
  c.clearRect(0, 0, 64, 64);
  const tip = (Math.PI / 8) * 0.34;
  const root = (Math.PI / 8) * 0.62;
  const at = (a, r) => [32 + r * Math.cos(a), 32 + r * Math.sin(a)];
  c.beginPath();
  for (let i = 0; i < 8; i++) {
    const a = (i * 2 * Math.PI) / 8;
    const points = [at(a - root, 22), at(a - tip, 29), at(a + tip, 29), at(a + root, 22)];
    if (i === 0) c.moveTo(...points[0]);
    else c.lineTo(...points[0]);
    for (const p of points.slice(1)) c.lineTo(...p);
    const next = ((i + 1) * 2 * Math.PI) / 8;
    c.arc(32, 32, 22, a + root, next - root);
  }
  c.closePath();
  c.moveTo(42, 32);
  c.arc(32, 32, 10, 0, 2 * Math.PI);
  c.fillStyle = fill;
  c.fill('evenodd');
}

export function drawGear() {
  const canvas = byId('gear');
  if (!canvas) return;
  if (THEME === 'classic') drawClassicGear(canvas);
  else drawFlatGear(canvas, LIGHT.has(THEME) ? '#2b2b2b' : '#f3f3f3');
}
