// The birds over the slope: flying, burning or lying charred on the snow.
import { fillPx, figure } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { viewW } from '../../core/view.js';
import { hash } from '../../world/hash.js';
import { currentRun } from '../../core/state.js';
import { FLC } from '../slope/flames.js';

const OUT = '#2a2420';
const GREY = '#8f8f9a';
const DARK = '#6c6c78';
const LIGHT = '#b4b4bf';
const WHITE = '#f4f4f6';
const CHEST = '#a8502a';

// The figure in design units for a bird flying right: (dx, dy, w, h, colour).
const FAR_UP = [[-3, -7, 6, 3, DARK], [-1, -8, 4, 1, DARK]];
const FAR_DOWN = [[-3, 2, 6, 3, DARK], [-1, 5, 4, 1, DARK]];
const BODY = [
  [-9, -1, 4, 3, DARK], [-9, -1, 1, 3, WHITE], [-8, 0, 3, 1, LIGHT],
  [-6, -2, 11, 5, OUT], [-5, -1, 9, 2, GREY], [-5, 1, 9, 2, WHITE], [-4, -1, 6, 1, LIGHT],
  [-2, 0, 1, 1, DARK], [1, 0, 1, 1, DARK],
  [4, -3, 4, 4, OUT], [5, -2, 2, 3, WHITE], [4, -2, 1, 2, LIGHT], [4, 0, 3, 1, CHEST], [6, -3, 1, 1, LIGHT],
  [8, -1, 2, 1, '#e8a838'], [8, 0, 1, 1, '#b87820'], [6, -1, 1, 1, '#111111'],
];
const NEAR_UP = [[-4, -9, 7, 4, OUT], [-3, -8, 5, 3, GREY], [-3, -8, 5, 1, LIGHT], [-2, -10, 3, 1, OUT], [-5, -5, 3, 2, GREY]];
const NEAR_DOWN = [[-4, 2, 7, 4, OUT], [-3, 3, 5, 2, GREY], [-3, 3, 5, 1, LIGHT], [-2, 6, 3, 1, OUT], [-5, 2, 3, 2, GREY]];
const FEET = [[0, 3, 1, 1, OUT], [2, 3, 1, 1, OUT]];

// The two frames at the drawing scale of 0.45: [X, Y, width, height, colour].
let frames = null;

function scaled(rects) {
  return rects.map(([dx, dy, w, h, colour]) => {
    const X = nearest(0.45 * dx);
    const Y = nearest(0.45 * dy);
    return [X, Y, Math.max(1, nearest(0.45 * (dx + w)) - X), Math.max(1, nearest(0.45 * (dy + h)) - Y), colour];
  });
}

function birdFrames() {
  if (!frames) {
    frames = {
      up: scaled([...FAR_UP, ...BODY, ...NEAR_UP, ...FEET]),
      down: scaled([...FAR_DOWN, ...BODY, ...NEAR_DOWN, ...FEET]),
    };
  }
  return frames;
}

function smokeWisps(x, g, anim, count, spread, rise) {
  for (let k = 0; k < count; k++) {
    const f = (0.8 * anim + 0.33 * k) % 1;
    fillPx(x - 2 + spread * k + nearest(Math.sin(6 * f + k)), g - 3 - nearest(rise * f), 1, 1, f < 0.6 ? '#6b6b6b' : '#929292');
  }
}

export function drawOneBird(b, camX, camY) {
  const x = nearest(b.x - camX);
  if (x < -20 || x > viewW + 20) return;
  const g = nearest(b.groundY - camY);
  const anim = currentRun.anim;
  if (b.dead) {
    fillPx(x - 3, g - 1, 7, 2, '#17110d');
    fillPx(x - 2, g - 2, 4, 1, '#2a211a');
    fillPx(x + 2, g - 2, 2, 1, '#0e0b09');
    fillPx(x - 4, g, 1, 1, '#3a2a1a');
    if ((b.burn ?? 0) < 4) smokeWisps(x, g, anim, 3, 2, 10);
    return;
  }
  const burning = b.burn != null;
  const age = b.age || 0;
  const phase = b.flapPhase || 0;
  const line = g - 34 + nearest(b.dropHeight || 0) + (burning ? 0 : nearest(1.5 * Math.sin(5 * age + phase)));
  const wingsUp = !burning && Math.floor(9 * age + phase) & 1;
  fillPx(x - 3, g, 7, 1, 'rgba(70,90,130,.22)');
  fillPx(x - 2, g + 1, 4, 1, 'rgba(70,90,130,.14)');
  // The body is the same few dozen fills per wing frame and facing: kept as
  // an image and stamped in one copy.
  figure(x, line, () => paintBird(wingsUp, b.facing > 0, x, line));
  if (burning) {
    const frame = Math.floor(10 * anim);
    for (let k = 0; k < 7; k++) {
      const u = hash(k, frame, 7);
      const w = hash(k, frame + 9, 7);
      const fy = line + 3 - Math.floor(8 * u * u);
      fillPx(x - 3 + Math.floor(6 * w), fy, 1, 1, FLC[Math.min(5, Math.floor(((line + 3 - fy) / 8) * 6.5))]);
    }
  }
}

function paintBird(wingsUp, right, x, line) {
  const rects = wingsUp ? birdFrames().up : birdFrames().down;
  for (const [X, Y, w, h, colour] of rects) {
    fillPx(right ? x + X : x - X - w + 1, line + Y, w, h, colour);
  }
}

export function drawBird(camX, camY) {
  const birds = currentRun.birds;
  for (let i = 0; i < birds.length; i++) drawOneBird(birds[i], camX, camY);
}
