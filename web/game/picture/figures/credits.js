// The Credits panel's picture: the murlo on a winter night, sipping cocoa
// from a mug, in the current profile's gear. 40 x 25 pixels, painted for a
// time t in seconds.
import { nearest } from '../../core/numbers.js';
import { fillPx, setFillContext } from '../grid.js';
import { themeColors } from '../colours.js';
import { figureInputs } from './figure_inputs.js';
import { hatX, hatM, hatP, hatT } from './hats.js';
import { accHead } from './accessories.js';

const FUR = '#7a4e2d';
const BELLY = '#c9a37a';
const TAIL = '#6a4326';
const DARK = '#111';
const COCOA = '#4a2410';
const MUG = '#d62828';
const SHAPED_HATS = new Set(['wizard', 'tophat', 'halo', 'cowboy', 'cone', 'bucket', 'chef']);
const BEANIES = new Set(['beanieb', 'beanier', 'beanieg']);

function scenery() {
  fillPx(0, 0, 40, 25, '#dbe9fa');
  fillPx(0, 13, 40, 9, '#cfe0f5');
  fillPx(0, 21, 40, 4, themeColors.snow || '#f4f8ff');
  fillPx(0, 21, 40, 1, '#b9cbe6');
  for (let i = 0; i < 7; i++) fillPx((13 * i + 3) % 39, ((7 * i) % 12) + 1, 1, 1, '#ffffff');
  for (let k = 0; k < 5; k++) {
    const w = 1 + 2 * k;
    fillPx(6 - k, 7 + 2 * k, w, 2, '#2f7a45');
    fillPx(6 - k, 7 + 2 * k, w, 1, '#3f9a58');
  }
  fillPx(6, 17, 1, 4, '#5a3a20');
  fillPx(4, 20, 5, 1, '#ffffff');
}

// The hat on the head, whose top-left pixel is (17, top + 1).
function hat(id, top) {
  if (!id) return;
  if (SHAPED_HATS.has(id)) hatX(17, top, 6, id);
  else if (BEANIES.has(id)) {
    fillPx(17, top, 6, 1, hatT(id));
    fillPx(17, top - 1, 6, 1, hatM(id));
    fillPx(18, top - 2, 4, 1, hatM(id));
    fillPx(19, top - 3, 2, 1, hatM(id));
    fillPx(18, top - 2, 1, 1, hatP(id));
  } else if (id === 'crown') {
    fillPx(17, top, 6, 1, '#e8bf3c');
    for (const x of [17, 19, 20, 22]) fillPx(x, top - 1, 1, 1, '#e8bf3c');
    fillPx(19, top - 2, 2, 1, '#e8bf3c');
    fillPx(20, top, 1, 1, '#d62828');
  } else {
    fillPx(17, top - 1, 6, 2, hatM(id));
    fillPx(17, top, 6, 1, '#ffffff');
    fillPx(22, top - 2, 2, 2, '#ffffff');
  }
}

// One worn piece on the head (rows shifted with it by `dy`) or the body.
function piece(spec, dy, t) {
  if (spec.acc) {
    accHead(spec.acc, (x, y, w, h, c) => fillPx(14 + x, 7 + dy + y, w, h, c));
  } else if (spec.mask) {
    fillPx(17, 9 + dy, 6, 1, '#222222');
    fillPx(17, 9 + dy, 2, 1, '#ff9a2a');
    fillPx(21, 9 + dy, 2, 1, '#ff9a2a');
    fillPx(17, 9 + dy, 1, 1, '#ffd08a');
    fillPx(21, 9 + dy, 1, 1, '#ffd08a');
  } else if (spec.snork) {
    fillPx(17, 9 + dy, 6, 2, '#1d6fb8');
    fillPx(18, 9 + dy, 4, 1, '#bfeaff');
    fillPx(22, 5 + dy, 1, 5, '#f2a81d');
    fillPx(22, 4 + dy, 1, 1, '#d62828');
  } else if (spec.belt) {
    fillPx(17, 16, 6, 1, spec[0]);
    fillPx(19, 16, 2, 1, spec[1]);
  } else {
    fillPx(17, 12, 6, 1, spec[0]);
    fillPx(17, 13, 6, 1, spec[1]);
    for (let i = 0; i < 5; i++) {
      const y = 13 + nearest(Math.sin(7 * t - 1.2 * i) * 0.8 * (0.5 + 0.3 * i));
      fillPx(22 + i, y, 1, 1, i % 2 ? spec[1] : spec[0]);
    }
  }
}

export function paintCredits(ctx, t) {
  const previous = setFillContext(ctx);
  try {
    scenery();
    const p = ((t % 2.8) + 2.8) % 2.8;
    const u = p < 0.45 ? p / 0.45 : p < 1.6 ? 1 : p < 1.9 ? 1 - (p - 1.6) / 0.3 : 0;
    const sipping = p >= 0.3 && p < 1.7;
    const gulping = p > 0.6 && p < 1.6;
    let dy = sipping ? -1 : 0;
    if (gulping && Math.sin(14 * t) > 0) dy += 1;

    // shadow, tail, feet, body
    fillPx(16, 21, 9, 1, '#b9cbe6');
    const up = nearest(Math.sin(3 * t)) > 0 ? -1 : 0;
    fillPx(23, 17 + up, 3, 2, TAIL);
    fillPx(25, 15 + up, 2, 3, TAIL);
    if (up) fillPx(26, 17, 1, 1, TAIL);
    fillPx(18, 19, 1, 2, '#222233');
    fillPx(21, 19, 1, 2, '#222233');
    fillPx(17, 12, 6, 7, FUR);
    fillPx(18, 13, 4, 5, BELLY);

    // head
    const hy = 8 + dy;
    fillPx(17, hy, 6, 5, FUR);
    fillPx(17, hy - 1, 1, 1, FUR);
    fillPx(22, hy - 1, 1, 1, FUR);
    fillPx(19, hy + 2, 2, 2, BELLY);
    fillPx(19, hy + 2, 2, 1, DARK);
    if (sipping) {
      fillPx(18, hy + 1, 1, 1, '#2a1808');
      fillPx(21, hy + 1, 1, 1, '#2a1808');
    } else {
      fillPx(18, hy + 1, 1, 1, DARK);
      fillPx(21, hy + 1, 1, 1, DARK);
    }
    if (gulping && Math.sin(14 * t) > 0) fillPx(24, 9, 1, 1, '#ff7a90');
    if (p >= 1.7) fillPx(19, hy + 3, 2, 1, COCOA);

    // gear
    const f = figureInputs;
    hat(f.hatOn(), 7 + dy);
    for (const spec of f.SCS(f.scarfCol())) if (spec) piece(spec, dy, t);

    // the mug, lifted to the mouth and tilted while sipping: each pair of
    // rows one pixel further out, the handle and the paws going with them
    const top = nearest(15 - 3 * u);
    const shift = (r) => (sipping ? Math.floor(r / 2) : 0);
    for (let r = 0; r < 5; r++) fillPx(17 + shift(r), top + r, 6, 1, r === 1 ? '#ffffff' : MUG);
    fillPx(17, top - 1, 6, 1, '#7a1d1d');
    if (sipping) fillPx(18, top - 1, 3, 1, COCOA);
    else {
      fillPx(18, top - 1, 4, 1, COCOA);
      fillPx(19, top - 1, 1, 1, '#ffffff');
      fillPx(21, top - 1, 1, 1, '#ffffff');
    }
    fillPx(23 + shift(1), top + 1, 1, 1, '#a81c1c');
    fillPx(24 + shift(2), top + 2, 1, 1, '#a81c1c');
    fillPx(23 + shift(3), top + 3, 1, 1, '#a81c1c');
    fillPx(16 + shift(2), top + 2, 1, 2, FUR);
    fillPx(22 + shift(2), top + 2, 1, 2, FUR);
    if (!sipping && u < 0.5) {
      for (let i = 0; i < 4; i++) {
        const rise = Math.floor((t * 4 + i / 2) % 2);
        fillPx(18 + i, top - 2 - rise - (i % 2), 1, 1, Math.floor(t * 8 + i) % 2 ? '#ffffff' : '#eaf2fc');
      }
    }
  } finally {
    setFillContext(previous);
  }
}
