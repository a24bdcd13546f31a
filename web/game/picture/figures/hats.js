// Hats on the skier: standing (brim row y - 15) and small in the lying,
// ball and flying poses. The halo's bob and the cyborg eye run on the page
// clock so they keep moving while the game is paused.
import { fillPx } from '../grid.js';

// main / tip / trim by hat id; every other drawable hat takes the last row.
const HAT_COLOURS = {
  beanieb: ['#2f6fe0', '#7fa6f0', '#1b3f9c'],
  beanier: ['#d62828', '#f07a7a', '#9c1c1c'],
  beanieg: ['#2e9d4a', '#7fd08e', '#1d6b30'],
  crown: ['#e8bf3c', '#d62828', '#a8781c'],
  struto: ['#17171f', '#d9b13b', '#050508'],
  cyborg: ['#6b7684', '#ff2a1a', '#242a32'],
};
const OTHER_HAT = ['#d62828', '#ffffff', '#ffffff'];
const SHAPED = new Set(['wizard', 'tophat', 'halo', 'cowboy', 'cone', 'bucket', 'chef']);
const BEANIES = new Set(['beanieb', 'beanier', 'beanieg']);
export const HAT_IDS = ['santa', 'struto', 'cyborg', 'crown', 'beanieb', 'beanier', 'beanieg',
  'wizard', 'tophat', 'halo', 'cowboy', 'cone', 'bucket', 'chef'];
const DRAWABLE = new Set(HAT_IDS);

// Stored gear may name a hat that does not exist: it is drawn as no hat.
function drawableHat(id) {
  return DRAWABLE.has(id) ? id : null;
}
export const hatM = (id) => (HAT_COLOURS[id] ?? OTHER_HAT)[0];
export const hatP = (id) => (HAT_COLOURS[id] ?? OTHER_HAT)[1];
export const hatT = (id) => (HAT_COLOURS[id] ?? OTHER_HAT)[2];

const clock = () => performance.now();

// The standing hat of the figure whose body centre is bx and foot row y.
export function santa(bx, y, hat) {
  hat = drawableHat(hat);
  if (!hat) return;
  if (SHAPED.has(hat)) hatX(bx - 3, y - 15, 6, hat);
  else if (BEANIES.has(hat)) beanie(bx, y, hat);
  else if (hat === 'crown') crown(bx, y);
  else if (hat === 'struto') struto(bx, y);
  else if (hat === 'cyborg') cyborg(bx, y);
  else {
    fillPx(bx - 3, y - 15, 6, 1, '#ffffff');
    fillPx(bx - 3, y - 16, 6, 1, '#d62828');
    fillPx(bx - 2, y - 17, 5, 1, '#d62828');
    fillPx(bx - 1, y - 18, 4, 1, '#d62828');
    fillPx(bx + 2, y - 17, 2, 1, '#d62828');
    fillPx(bx + 2, y - 16, 1, 1, '#9c1c1c');
    fillPx(bx + 4, y - 17, 2, 2, '#ffffff');
  }
}

function beanie(bx, y, hat) {
  fillPx(bx - 3, y - 15, 6, 1, hatT(hat));
  fillPx(bx - 3, y - 16, 6, 1, hatM(hat));
  fillPx(bx - 2, y - 17, 4, 1, hatM(hat));
  fillPx(bx - 1, y - 18, 2, 1, hatM(hat));
  fillPx(bx, y - 19, 1, 1, hatP(hat));
}

export function crown(bx, y) {
  fillPx(bx - 3, y - 15, 6, 1, '#a8781c');
  fillPx(bx - 3, y - 16, 6, 1, '#e8bf3c');
  fillPx(bx - 3, y - 16, 1, 1, '#ffe27a');
  fillPx(bx - 3, y - 18, 1, 2, '#e8bf3c');
  fillPx(bx - 1, y - 18, 2, 2, '#e8bf3c');
  fillPx(bx + 2, y - 18, 1, 2, '#e8bf3c');
  fillPx(bx - 1, y - 16, 2, 1, '#d62828');
}

export function struto(bx, y) {
  fillPx(bx - 3, y - 17, 5, 1, '#17171f');
  fillPx(bx - 3, y - 16, 7, 1, '#17171f');
  fillPx(bx + 1, y - 17, 1, 1, '#3a3b4a');
  fillPx(bx + 2, y - 16, 2, 1, '#3a3b4a');
  fillPx(bx - 1, y - 17, 1, 1, '#e0b73c');
  fillPx(bx - 3, y - 15, 8, 1, '#050508');
}

export function cyborg(bx, y) {
  fillPx(bx, y - 15, 3, 5, '#9aa5b3');
  fillPx(bx, y - 15, 3, 1, '#e6edf5');
  fillPx(bx, y - 14, 1, 4, '#4f5864');
  fillPx(bx, y - 11, 3, 1, '#4f5864');
  fillPx(bx + 1, y - 14, 2, 2, '#14181d');
  const glowing = clock() % 900 < 600;
  fillPx(bx + 1, y - 13, 1, 1, glowing ? '#ff2a1a' : '#4a0c08');
  if (glowing) fillPx(bx + 2, y - 14, 1, 1, '#ffb0a0');
}

// The shaped hats, from the brim's left column, brim row and width.
export function hatX(l, b, w, hat) {
  const r = l + w - 1;
  switch (hat) {
    case 'halo': {
      const top = b - 5 - (Math.sin(clock() / 380) > 0.4 ? 1 : 0);
      fillPx(l + 1, top, w - 2, 1, '#fff3a0');
      fillPx(l, top + 1, 1, 1, '#e8bf3c');
      fillPx(r, top + 1, 1, 1, '#e8bf3c');
      fillPx(l + 1, top + 2, w - 2, 1, '#e8bf3c');
      break;
    }
    case 'cowboy':
      fillPx(l - 2, b, w + 4, 1, '#8a5a2b');
      fillPx(l - 2, b - 1, 1, 1, '#8a5a2b');
      fillPx(r + 2, b - 1, 1, 1, '#8a5a2b');
      fillPx(l, b - 1, w, 1, '#5a3a1a');
      fillPx(l, b - 2, w, 1, '#a9722f');
      fillPx(l, b - 3, 2, 1, '#a9722f');
      fillPx(r - 1, b - 3, 2, 1, '#a9722f');
      fillPx(l + 1, b - 2, 1, 1, '#c08a45');
      break;
    case 'chef':
      fillPx(l, b, w, 1, '#a7aebb');
      fillPx(l, b - 4, w, 4, '#dfe3ea');
      for (let c = l + 1; c < r; c += 2) fillPx(c, b - 3, 1, 3, '#c3c9d4');
      fillPx(l - 1, b - 6, w + 2, 2, '#dfe3ea');
      break;
    case 'cone':
      fillPx(l - 1, b, w + 2, 1, '#c9501a');
      fillPx(l, b - 1, w, 1, '#f26b21');
      fillPx(l + 1, b - 2, w - 2, 1, '#ffffff');
      fillPx(l + 1, b - 3, w - 2, 1, '#f26b21');
      fillPx(l + 2, b - 4, w - 4, 1, '#f26b21');
      fillPx(l + 1, b - 1, 1, 1, '#ff9a52');
      break;
    case 'bucket':
      fillPx(l - 1, b, w + 2, 1, '#aab3bd');
      fillPx(l, b - 1, w, 1, '#7d8791');
      fillPx(l, b - 2, w, 1, '#5f6872');
      fillPx(l + 1, b - 2, 1, 1, '#b9c2cc');
      fillPx(l, b - 3, w, 1, '#4a525b');
      break;
    case 'tophat':
      fillPx(l - 1, b, w + 2, 1, '#15151a');
      fillPx(l, b - 4, w, 4, '#26262e');
      fillPx(l, b - 4, 1, 4, '#4a4a56');
      fillPx(l, b - 1, w, 1, '#c62828');
      fillPx(l, b - 4, w, 1, '#3a3a44');
      break;
    case 'wizard':
      fillPx(l - 1, b, w + 2, 1, '#2b3a9e');
      fillPx(l, b - 1, w, 1, '#e8c13c');
      fillPx(l + 1, b - 2, w - 2, 1, '#3b4fc4');
      fillPx(l + 1, b - 3, w - 3, 1, '#3b4fc4');
      fillPx(l + 2, b - 4, 2, 1, '#3b4fc4');
      fillPx(l + 3, b - 5, 2, 1, '#3b4fc4');
      fillPx(l + 2, b - 3, 1, 1, '#f4e07a');
      break;
  }
}

// The hat in the lying ("lie"), ball ("ball") or flying ("sup") pose, at the
// reference point of that pose (the lying foot point, the ball's or the
// flying body's centre).
const POSE_AT = { lie: [3, -7, 5], ball: [-3, -6, 6], sup: [6, -5, 6] };
export function hatPose(hat, pose, x, y) {
  hat = drawableHat(hat);
  const at = POSE_AT[pose];
  if (!hat || !at) return;
  const l = x + at[0], b = y + at[1], w = at[2];
  if (SHAPED.has(hat)) { hatX(l, b, w, hat); return; }
  const m = hatM(hat), p = hatP(hat), t = hatT(hat);
  if (BEANIES.has(hat)) {
    fillPx(l, b, w, 1, t);
    fillPx(l, b - 1, w, 1, m);
    fillPx(l + 1, b - 2, w - 2, 1, m);
    fillPx(l + (w >> 1), b - 3, 1, 1, p);
  } else if (hat === 'crown') {
    fillPx(l, b, w, 1, t);
    fillPx(l, b - 1, w, 1, m);
    fillPx(l, b - 2, 1, 1, m);
    fillPx(l + (w >> 1), b - 2, 1, 1, m);
    fillPx(l + w - 1, b - 2, 1, 1, m);
    fillPx(l + (w >> 1), b - 1, 1, 1, p);
  } else {
    // santa, struto and cyborg all shrink to a small drooping cap
    fillPx(l, b, w, 1, t);
    fillPx(l, b - 1, w - 1, 1, m);
    fillPx(l + 1, b - 2, w - 3, 1, m);
    fillPx(l + w - 1, b - 1, 1, 2, p);
  }
}
