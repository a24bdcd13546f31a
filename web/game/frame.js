// The animation-frame loop: each frame polls the gamepads, steps the runs
// (not while paused), keeps the continuous sounds in line, places the views
// (cameras, scarves), draws and refreshes the heads-up display, in that order.
import { PAUSED, QUIT } from './core/state.js';
import { padPoll } from './play/input.js';
import { stepAll } from './play/step.js';
import { placeViews } from './play/camera.js';
import { auroraSnd, musElSync } from './sound/audio.js';
import { draw } from './picture/scene.js';
import { hud } from './ui/hud.js';

// The longest step one frame may make: slower frames make the game slower,
// never jumpy.
export const MAX_STEP = 0.05;

let lastFrameTime = 0;
export function setLastFrameTime(t) { lastFrameTime = t; }

let errorLogged = false;

export function frame(now) {
  if (QUIT) return;
  try {
    const dt = Math.min(MAX_STEP, Math.max(0, (now - lastFrameTime) / 1000));
    lastFrameTime = now;
    padPoll();
    if (!PAUSED) stepAll(dt);
    auroraSnd();
    musElSync();
    placeViews(now);
    draw();
    hud(dt);
  } catch (error) {
    // One faulty step or painter must not stop the game for good.
    if (!errorLogged) {
      errorLogged = true;
      console.error(error);
    }
  }
  requestAnimationFrame(frame);
}

