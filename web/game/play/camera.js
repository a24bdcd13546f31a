// What the picture reads of each player that moves on the page's clock:
// the camera (the world point at the top left of their view, with the shake
// behind an avalanche) and the sway of a scarf's loose end. Placed once a
// frame before the picture is drawn, also while the game is paused (the view
// shakes on, the scarf settles), so the picture only reads them.
import { playerRuns, playerCount } from '../core/state.js';
import { viewW, viewH, viewFraction } from '../core/view.js';
import { nearest } from '../core/numbers.js';
import { swayScarf } from './physics.js';

// Shake strength behind an avalanche: 2 at the front, fading out at 110.
function shakeStrength(run) {
  const gap = run.avalanche && run.mode !== 'over' ? run.y - run.avalanche.y : 999;
  return gap < 110 ? (1 - gap / 110) * 2 : 0;
}

// Puts the camera of a run: the skier at the middle of the view and at the
// View height, shaken by up to the strength each way.
function placeCamera(run) {
  const camera = run.camera;
  const k = shakeStrength(run);
  camera.shakeX = k > 0 ? nearest((Math.random() - 0.5) * 2 * k) : 0;
  camera.shakeY = k > 0 ? nearest((Math.random() - 0.5) * 2 * k) : 0;
  camera.x = nearest(run.x) - nearest(viewW / 2) + camera.shakeX;
  camera.y = nearest(run.y) - nearest(viewH * viewFraction) + camera.shakeY;
}

function placeView(run, now) {
  placeCamera(run);
  swayScarf(run, now);
}

export function placeViews(now = performance.now()) {
  placeView(playerRuns[0], now);
  if (playerCount === 2) placeView(playerRuns[1], now);
}
