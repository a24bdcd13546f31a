// The player's figure: the murlo, husky, fox and rabbit bodies, standing and
// skiing with gear, in the air with tricks, tumbling, lying, sinking, eating.
// A standing figure is kept as an image per pose (grid.js figure). The husky is
// the murlo drawn in the husky's fur, plus its own ears and face.
import { figure, fillPx, linePx, fur, fillContext, setFillContext, makeCanvas } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { currentRun } from '../../core/state.js';
import { validSki, skiStroke, skiPair, SL, NO_SKIS } from './boards.js';
import { isSurf } from '../../core/gear.js';
import { santa, hatPose } from './hats.js';
import { scarfTail, wornPiece, piecePose, isScarf } from './accessories.js';
import { drawSaw } from './chainsaw.js';
import { withTransform } from './turn.js';
import { figureInputs } from './figure_inputs.js';

const FUR = '#7a4e2d', BELLY = '#c9a37a', TAIL = '#6a4326';
const INK = '#111111', LEGS = '#222233';
const FIRE_RED = '#ff2a1a', HUSKY_EYE = '#3a8fd8';
const RAD_ANY = 0.05;

export const TRICK_NAMES = ['Backflip', 'Front Flip', 'Double Backflip', 'Double Front Flip',
  'Triple Backflip', 'Cannonball', '360 Spin', '720 Spin', 'Corkscrew', 'Superman',
  'Criss Cross Applesauce', 'Kickflip'];

// Tail wag: -1, 0 or 1, only when moving.
export function tailSway() {
  const run = currentRun;
  if (!run || run.speed <= 8) return 0;
  const v = nearest(1.1 * Math.sin(run.anim * (2.5 + run.speed / 90)));
  return Math.max(-1, Math.min(1, v));
}

// Fire breath shows while the fire button is held and it is usable in play.
export function breathing() {
  const run = currentRun;
  return !!(run && figureInputs.firing() && figureInputs.flameOk() && run.mode === 'play'
    && !run.lift && !(run.crashTimer > 0));
}

function eyeColour() {
  const fire = breathing();
  if (fur === 'husky') return fire ? FIRE_RED : HUSKY_EYE;
  if (fire) return FIRE_RED;
  return figureInputs.eyeNo() ? '#ffffff' : INK;
}

function fireMouth(bx, y) {
  fillPx(bx - 1, y - 10, 2, 1, '#c83008');
  fillPx(bx - 1, y - 9, 2, 1, '#f8b800');
}

function eyes(bx, y, c) {
  fillPx(bx - 2, y - 13, 1, 1, c);
  fillPx(bx + 1, y - 13, 1, 1, c);
}

// Draws a rectangle mirrored about the body centre when flip is set.
const mfill = (bx, flip, x, y, w, h, c) => fillPx(flip ? 2 * bx - x - w : x, y, w, h, c);

function murloBody(bx, y, vx, eye, fire) {
  const flip = vx > RAD_ANY;
  const ts = tailSway();
  mfill(bx, flip, bx + 3, y - 6, 3, 2, TAIL);
  mfill(bx, flip, bx + 5 + ts, y - 8, 2, 3, TAIL);
  // The extra pixel on the side the tail swings to: at the top on the outside,
  // one row lower toward the body, where a top pixel would enclose a hole of
  // snow between tail and body.
  if (ts > 0) mfill(bx, flip, bx + 7 + ts, y - 8, 1, 1, TAIL);
  else if (ts < 0) mfill(bx, flip, bx + 4 + ts, y - 7, 1, 1, TAIL);
  fillPx(bx - 3, y - 10, 6, 7, FUR);
  fillPx(bx - 2, y - 9, 4, 5, BELLY);
  fillPx(bx - 3, y - 14, 6, 5, FUR);
  fillPx(bx - 3, y - 15, 2, 1, FUR);
  fillPx(bx + 1, y - 15, 2, 1, FUR);
  fillPx(bx - 2, y - 11, 4, 2, BELLY);
  fillPx(bx - 1, y - 12, 2, 1, INK);
  eyes(bx, y, eye);
  if (fire) fireMouth(bx, y);
}

function huskyMarks(bx, y, eye, fire) {
  fillPx(bx - 3, y - 16, 2, 2, '#2d323c');
  fillPx(bx - 3, y - 17, 1, 1, '#2d323c');
  fillPx(bx - 2, y - 15, 1, 1, '#b8bec9');
  fillPx(bx + 1, y - 16, 2, 2, '#2d323c');
  fillPx(bx + 2, y - 17, 1, 1, '#2d323c');
  fillPx(bx + 1, y - 15, 1, 1, '#b8bec9');
  fillPx(bx - 2, y - 13, 4, 4, '#f2f2f4');
  fillPx(bx - 2, y - 14, 1, 1, '#f2f2f4');
  fillPx(bx + 1, y - 14, 1, 1, '#f2f2f4');
  eyes(bx, y, eye);
  fillPx(bx - 1, y - 12, 2, 1, INK);
  if (fire) fireMouth(bx, y);
  else {
    fillPx(bx - 1, y - 10, 2, 1, '#f2f2f4');
    fillPx(bx, y - 10, 1, 1, '#e8667a');
  }
}

export function foxBody(bx, y, vx, eye = eyeColour(), fire = breathing()) {
  const O = '#d9742a', S = '#b3561a', C = '#f4ead8';
  const flip = vx > RAD_ANY;
  const ts = tailSway();
  mfill(bx, flip, bx + 3, y - 6, 3, 3, O);
  mfill(bx, flip, bx + 4 + ts, y - 9, 3, 3, O);
  mfill(bx, flip, bx + 4 + ts, y - 9, 1, 3, S);
  mfill(bx, flip, bx + 5 + ts, y - 10, 2, 1, C);
  fillPx(bx - 3, y - 8, 6, 5, O);
  fillPx(bx - 3, y - 4, 6, 1, S);
  fillPx(bx - 1, y - 8, 2, 4, C);
  fillPx(bx - 2, y - 10, 4, 2, O);
  fillPx(bx - 1, y - 10, 2, 2, C);
  fillPx(bx - 3, y - 14, 6, 3, O);
  fillPx(bx - 4, y - 11, 8, 1, '#d9a977');
  fillPx(bx - 3, y - 16, 2, 2, O);
  fillPx(bx + 1, y - 16, 2, 2, O);
  fillPx(bx - 3, y - 17, 1, 1, '#2a1d16');
  fillPx(bx + 2, y - 17, 1, 1, '#2a1d16');
  eyes(bx, y, eye);
  if (fire) fireMouth(bx, y);
  else fillPx(bx - 1, y - 12, 2, 1, INK);
}

export function rabbitBody(bx, y, vx, eye = eyeColour(), fire = breathing()) {
  const G = '#8a8f98', L = '#d9dde3';
  const flip = vx > RAD_ANY;
  mfill(bx, flip, bx + 3, tailSway() > 0 ? y - 8 : y - 7, 2, 2, '#ffffff');
  fillPx(bx - 3, y - 10, 6, 7, G);
  fillPx(bx - 2, y - 9, 4, 5, L);
  fillPx(bx - 3, y - 14, 6, 5, G);
  fillPx(bx - 3, y - 20, 2, 6, G);
  fillPx(bx + 1, y - 20, 2, 6, G);
  fillPx(bx - 2, y - 19, 1, 4, '#e0a8b0');
  fillPx(bx + 1, y - 19, 1, 4, '#e0a8b0');
  fillPx(bx - 2, y - 11, 4, 2, L);
  fillPx(bx - 3, y - 12, 1, 1, L);
  fillPx(bx + 2, y - 12, 1, 1, L);
  fillPx(bx - 1, y - 12, 2, 1, '#e58a9a');
  eyes(bx, y, eye);
  if (fire) fireMouth(bx, y);
  else fillPx(bx - 1, y - 10, 2, 1, '#ffffff');
}

// Skis (or a board) under the foot along the heading.
function skisAt(x, y, vx, vy, ski) {
  if (isSurf(ski)) {
    for (let o = -2; o <= 2; o++) {
      const cx = x - o * vy, cy = y + o * vx, e = 7 - Math.abs(o);
      SL(cx - e * vx, cy - e * vy, cx + e * vx, cy + e * vy, o === 0, ski);
    }
    return;
  }
  if (ski !== NO_SKIS) skiPair(x, y, vx, vy, ski);
}

// The standing or skiing figure, foot at (x, y), unit heading (vx, vy).
// worn: the pieces to draw (the body piece, head piece and beer can in order).
export function murloStand(x, y, vx, vy, spec, ski, hat, worn = figureInputs.SCS(spec)) {
  figure(nearest(x), nearest(y), () => standing(x, y, vx, vy, spec, ski, hat, worn));
}

function standing(x, y, vx, vy, spec, ski, hat, worn) {
  skisAt(x, y, vx, vy, validSki(ski));
  const bx = nearest(x + 1.5 * vx);
  fillPx(x - 2, y - 3, 1, 3, LEGS);
  fillPx(x + 1, y - 3, 1, vx < -RAD_ANY ? 4 : 3, LEGS);
  if (isScarf(spec)) scarfTail(bx, y - 10, spec);
  const eye = eyeColour(), fire = breathing();
  if (fur === 'fox') foxBody(bx, y, vx, eye, fire);
  else if (fur === 'rabbit') rabbitBody(bx, y, vx, eye, fire);
  else {
    murloBody(bx, y, vx, eye, fire);
    if (fur === 'husky') huskyMarks(bx, y, eye, fire);
  }
  const drinking = figureInputs.drinking();
  for (const piece of worn) wornPiece(piece, bx, y, drinking, eye);
  santa(bx, y, hat);
}

// The figure lying on its side, head to the right.
export function drawLying(x, y, spec, hat, stars, worn = figureInputs.SCS(spec)) {
  linePx(x - 6, y - 2, x - 11, y - 1, TAIL);
  fillPx(x - 6, y - 5, 9, 5, FUR);
  fillPx(x - 5, y - 2, 7, 2, BELLY);
  fillPx(x + 3, y - 6, 5, 4, FUR);
  fillPx(x + 4, y - 7, 1, 1, FUR);
  fillPx(x + 6, y - 4, 2, 2, BELLY);
  fillPx(x + 6, y - 5, 1, 1, INK);
  if (fur === 'fox') {
    fillPx(x + 4, y - 8, 2, 2, '#d9742a');
    fillPx(x + 4, y - 9, 1, 1, '#2a1d16');
    fillPx(x + 8, y - 4, 1, 1, INK);
  } else if (fur === 'rabbit') {
    fillPx(x + 3, y - 11, 2, 4, '#8a8f98');
    fillPx(x + 4, y - 10, 1, 3, '#e0a8b0');
  } else if (fur === 'husky') {
    fillPx(x + 4, y - 8, 2, 2, '#2d323c');
    fillPx(x + 6, y - 4, 2, 2, '#f2f2f4');
    fillPx(x + 6, y - 5, 1, 1, HUSKY_EYE);
    fillPx(x + 8, y - 4, 1, 1, INK);
    fillPx(x + 7, y - 3, 1, 1, '#e8667a');
  }
  for (const piece of worn) piecePose(piece, 'lie', x, y);
  hatPose(hat, 'lie', x, y);
  if (stars) {
    const t = currentRun?.anim ?? 0;
    for (let i = 0; i < 3; i++) {
      const q = 7 * t + 2.09 * i;
      fillPx(nearest(x + 5 + 7 * Math.cos(q)), nearest(y - 10 + 2 * Math.sin(q)), 2, 2, '#ffd23c');
    }
  }
}

// The rolled-up ball of fur (the crash tumble and the Cannonball), centre
// (x, cy); raised lifts the scarf and belt a row for the Cannonball.
function furBall(x, cy, worn, hat, raised) {
  fillPx(x - 5, cy - 3, 10, 7, FUR);
  fillPx(x - 3, cy - 5, 6, 11, FUR);
  fillPx(x - 4, cy - 4, 8, 9, FUR);
  fillPx(x - 2, cy - 2, 5, 4, BELLY);
  fillPx(x - 1, cy - 2, 2, 1, INK);
  fillPx(x + 4 + tailSway(), cy + 2, 4, 2, TAIL);
  for (const piece of worn) piecePose(piece, 'ball', x, cy, raised);
  hatPose(hat, 'ball', x, cy);
}

// A figure seen through (the other player at 70 %, the invincible blink at
// 45 %): painted opaque, one canvas pixel per logical pixel, and stamped at
// the opacity in one copy, so its parts never show through each other.
const FADE_W = 96, FADE_ABOVE = 72, FADE_BELOW = 24;
let fadeCanvas = null;

export function skierFaded(x, y, alpha) {
  const run = currentRun;
  const rise = Math.ceil(Math.max(0, run.airHeight || 0) + Math.max(0, run.tumble?.airHeight || 0));
  const h = FADE_ABOVE + rise + FADE_BELOW;
  if (!fadeCanvas) fadeCanvas = makeCanvas(FADE_W, h);
  else if (fadeCanvas.height < h) fadeCanvas.height = h;
  const px = nearest(x), py = nearest(y);
  const top = py - rise - FADE_ABOVE;
  const fc = fadeCanvas.getContext('2d');
  fc.setTransform(1, 0, 0, 1, 0, 0);
  fc.clearRect(0, 0, FADE_W, fadeCanvas.height);
  fc.setTransform(1, 0, 0, 1, FADE_W / 2 - px, -top);
  const main = setFillContext(fc);
  try { skier(px, py); } finally { setFillContext(main); }
  const before = main.globalAlpha;
  main.globalAlpha = alpha;
  main.drawImage(fadeCanvas, 0, 0, FADE_W, h, px - FADE_W / 2, top, FADE_W, h);
  main.globalAlpha = before;
}

// How a trick turns the figure about (x, y - 7): [rotation, horizontal scale].
function trickTransform(name, p) {
  const TAU = 2 * Math.PI;
  const spin = (c, least) => Math.sign(c || 1) * Math.max(least, Math.abs(c));
  switch (name) {
    case 'Backflip': return [-TAU * p, 1];
    case 'Front Flip': return [TAU * p, 1];
    case 'Double Backflip': return [-2 * TAU * p, 1];
    case 'Double Front Flip': return [2 * TAU * p, 1];
    case 'Triple Backflip': return [-3 * TAU * p, 1];
    case 'Cannonball': return [2 * TAU * p, 1];
    case '360 Spin': return [0, spin(Math.cos(TAU * p), 0.15)];
    case '720 Spin': return [0, spin(Math.cos(2 * TAU * p), 0.15)];
    case 'Corkscrew': return [TAU * p, spin(Math.cos(2 * TAU * p), 0.3)];
    default: return [0, 1];
  }
}

function heldSaw(x, y, d = -1) {
  const run = currentRun;
  if (figureInputs.sawOk() && run.mode === 'play') drawSaw(x, y, figureInputs.firing(), d);
}

function superman(x, y, worn, ski, hat, eye, fire) {
  const cy = y - 7;
  if (isSurf(ski)) {
    for (let r = 0; r < 6; r++) SL(x - 16, cy + 1 + r, x - 7, cy + 1 + r, r === 2 || r === 3, ski);
  } else if (ski !== NO_SKIS) {
    linePx(x - 16, cy + 2, x - 7, cy + 2, ski);
    linePx(x - 16, cy + 5, x - 7, cy + 5, ski);
  }
  fillPx(x - 10, cy - 2, 3, 2, TAIL);
  fillPx(x - 7, cy - 3, 14, 6, FUR);
  fillPx(x - 6, cy, 12, 3, BELLY);
  fillPx(x + 6, cy - 4, 6, 6, FUR);
  fillPx(x + 7, cy - 5, 2, 1, FUR);
  fillPx(x + 10, cy - 1, 2, 2, BELLY);
  fillPx(x + 11, cy - 2, 1, 1, INK);
  fillPx(x + 9, cy - 3, 1, 1, eye);
  fillPx(x + 10, cy - 6, 5, 2, FUR);
  fillPx(x + 10, cy + 2, 5, 2, FUR);
  if (fire) {
    fillPx(x + 12, cy, 2, 1, '#c83008');
    fillPx(x + 14, cy, 2, 1, '#f8b800');
  }
  for (const piece of worn) piecePose(piece, 'sup', x, cy);
  hatPose(hat, 'sup', x, cy);
  heldSaw(x + 10, cy + 6, 1);
}

function cannonball(x, y, worn, ski, hat, fire) {
  const cy = y - 6;
  if (isSurf(ski)) {
    for (let o = -2; o <= 2; o++) {
      const e = 6 - Math.abs(o);
      SL(x - 6 + o, cy - e, x - 6 + o, cy + e, o === 0, ski);
    }
  } else if (ski !== NO_SKIS) {
    linePx(x - 6, cy - 5, x - 6, cy + 5, ski);
    linePx(x + 5, cy - 5, x + 5, cy + 5, ski);
  }
  furBall(x, cy, worn, hat, 1);
  if (fire) {
    fillPx(x - 1, cy + 2, 2, 1, '#c83008');
    fillPx(x - 1, cy + 3, 2, 1, '#f8b800');
  }
  heldSaw(x - 3, cy + 7);
}

// The food held at the mouth while eating at the picnic table.
function food(x, y, eatTime) {
  const e = eatTime >= 15 ? eatTime - 15 : eatTime;
  if (e >= 8) return;
  const b = Math.floor(e / 1.6), h = e % 1.6;
  const u = h < 0.4 ? h / 0.4 : h < 1.2 ? 1 : 0;
  const top = y - 9 - nearest(2 * u);
  const w = nearest(7 * (1 - b / 5));
  if (w <= 0) return;
  if (figureInputs.isBirthday()) {
    const w2 = Math.max(1, nearest((5 * w) / 7));
    const l = x - 2;
    fillPx(l + (w2 >> 1), top - 1, 1, 1, '#e03030');
    fillPx(l, top, w2, 1, '#3a1e0e');
    fillPx(l, top + 1, w2, 1, '#5a3018');
    fillPx(l, top + 1, 1, 1, '#ffd23a');
    if (w2 > 2) fillPx(l + 2, top + 1, 1, 1, '#7ad0ff');
    fillPx(l, top + 2, w2, 1, '#c8a030');
    fillPx(l, top + 3, w2, 1, '#e8c860');
    return;
  }
  fillPx(x - 4, top, 1, 4, '#a47a3a');
  fillPx(x - 3, top, w, 1, '#f0c878');
  fillPx(x - 3, top + 1, w, 1, '#5aa84a');
  fillPx(x - 3, top + 2, w, 1, '#d9533a');
  fillPx(x - 3, top + 3, w, 1, '#e0b66a');
}

function sinking(x, y, t, worn, hat) {
  const age = t.age;
  const p = Math.min(1, (age - 0.35) / 0.7);
  const c = fillContext;
  c.save();
  c.beginPath();
  c.rect(x - 30, y - 60, 60, 60);
  c.clip();
  try { drawLying(x, y + nearest(11 * p), null, hat, false, worn); } finally { c.restore(); }
  for (let k = 0; k < 3; k++) {
    const r = (16 * age + 6 * k) % 18;
    if (r < 1.5) continue;
    const col = r < 9 ? '#eafcff' : '#a6e4f6';
    for (let i = 0; i < 18; i++) {
      const a = (i / 18) * 2 * Math.PI;
      fillPx(nearest(x + 1.5 * r * Math.cos(a)), nearest(y + 1 + 0.45 * r * Math.sin(a)), 1, 1, col);
    }
  }
  for (let k = 0; k < 4; k++) {
    const ph = (1.6 * age + 0.27 * k) % 1;
    fillPx(x + nearest(4 * Math.sin(2.3 * k + 3 * age)), y - nearest(10 * ph), 1, 1, '#eafcff');
  }
}

// The player's figure in its current pose, foot at (x, y).
export function skier(x, y) {
  const run = currentRun;
  const gear = figureInputs;
  const spec = gear.scarfCol();
  const worn = gear.SCS(spec);
  const ski = validSki(gear.skiCol());
  const hat = gear.hatOn();
  if (run.airHeight > 0) {
    fillPx(x - 3, y, 7, 1, gear.trailColour());
    y -= nearest(run.airHeight);
  }
  if (run.crashTimer > 0 && run.tumble) {
    const t = run.tumble;
    const th = Math.max(0, t.airHeight || 0);
    if (th > 0) fillPx(x - 4, y, 9, 1, gear.trailColour());
    const age = t.age || 0;
    if (age < (t.wet ? 0.35 : 0.85)) {
      const cy = y - th - 6;
      withTransform(x, cy, t.rot || 0, 1, () => furBall(x, cy, worn, hat, 0));
    } else if (t.wet) {
      sinking(x, y, t, worn, hat);
    } else {
      drawLying(x, y, spec, hat, true, worn);
    }
    return;
  }
  if (run.eating && !run.trick) {
    murloStand(x, y, 0, 1, spec, ski, hat, worn);
    food(x, y, run.eatTime || 0);
    return;
  }
  const a = gear.headingAngle(run.dir);
  const vx = Math.sin(a), vy = Math.cos(a);
  const trick = run.trick;
  const eye = eyeColour(), fire = breathing();
  if (trick) {
    const p = Math.min(1, Math.max(0, trick.trickProgress || 0));
    const name = trick.name;
    if (name === 'Superman') { superman(x, y, worn, ski, hat, eye, fire); return; }
    if (name === 'Criss Cross Applesauce' || name === 'Kickflip') {
      murloStand(x, y, vx, vy, spec, NO_SKIS, hat, worn);
      const k = Math.sin(Math.PI * Math.min(1, p));
      if (name === 'Kickflip' && isSurf(ski)) {
        const w = Math.max(0.15, Math.abs(Math.cos(2 * Math.PI * Math.min(1, p))));
        for (let o = -2; o <= 2; o++) {
          const e = 6 - Math.abs(o);
          SL(x + o * w, y - e + 1, x + o * w, y + e + 1, o === 0, ski);
        }
      } else {
        skiStroke(x - 2 + 5 * k, y - 5, x - 2 - k, y + 5, false, ski);
        skiStroke(x + 2 - 5 * k, y - 5, x + 2 + k, y + 5, false, ski);
      }
      heldSaw(x, y);
      return;
    }
    const [rot, sx] = trickTransform(name, p);
    withTransform(x, y - 7, rot, sx, () => {
      if (name === 'Cannonball') cannonball(x, y, worn, ski, hat, fire);
      else { murloStand(x, y, vx, vy, spec, ski, hat, worn); heldSaw(x, y); }
    });
    return;
  }
  murloStand(x, y, vx, vy, spec, ski, hat, worn);
  heldSaw(x, y);
}

