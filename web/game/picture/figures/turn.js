// Figures turned or flipped on the pixel grid.
import { setFillContext, makeCanvas } from '../grid.js';
import { nearest } from '../../core/numbers.js';

// A turned figure stays on the pixel grid: it is painted one canvas pixel
// per logical pixel, turned there without smoothing about (cx, cy) and with
// the horizontal scale sx, and stamped scaled up, so flips, spins and the
// flung chainsaw show whole pixels rather than blurred rectangles.
const TURN_SIZE = 48, TURN_HALF = TURN_SIZE / 2;
let turnCanvases = null;

export function withTransform(cx, cy, rot, sx, draw) {
  if (!rot && sx === 1) { draw(); return; }
  if (!turnCanvases) turnCanvases = [makeCanvas(TURN_SIZE, TURN_SIZE), makeCanvas(TURN_SIZE, TURN_SIZE)];
  const [flat, turned] = turnCanvases;
  const px = nearest(cx), py = nearest(cy);
  const fc = flat.getContext('2d');
  fc.setTransform(1, 0, 0, 1, 0, 0);
  fc.clearRect(0, 0, TURN_SIZE, TURN_SIZE);
  fc.setTransform(1, 0, 0, 1, TURN_HALF - px, TURN_HALF - py);
  const main = setFillContext(fc);
  try { draw(); } finally { setFillContext(main); }
  const tc = turned.getContext('2d');
  tc.setTransform(1, 0, 0, 1, 0, 0);
  tc.clearRect(0, 0, TURN_SIZE, TURN_SIZE);
  tc.imageSmoothingEnabled = false;
  tc.setTransform(sx * Math.cos(rot), sx * Math.sin(rot), -Math.sin(rot), Math.cos(rot), TURN_HALF, TURN_HALF);
  tc.drawImage(flat, -TURN_HALF, -TURN_HALF);
  main.drawImage(turned, px - TURN_HALF, py - TURN_HALF, TURN_SIZE, TURN_SIZE);
}
