// Thunder in rainy play, for the whole page: the first after 30 s, later
// ones 45 to 90 s apart. On a stormy night (rain, night and fog together) a
// bolt may strike a helicopter near the player. Stepped in player 1's step
// only, so only player 1's helicopters are ever struck.
import { currentRun } from '../core/state.js';
import { rnd } from '../core/random.js';
import { viewW, viewH, VTOP, VBOT } from '../core/view.js';
import { RAIN, NIGHT, FOG } from './settings.js';
import { sfx, say2 } from './report.js';
import { startFall } from './helicopters.js';

const STRIKE_CHANCE = 0.2;

// The page-wide thunder: countdown to the next, time since the last, its bolt.
export const thunderState = { countdown: 30, sinceLast: 9, bolt: null };

export function thunderInit() {
  thunderState.countdown = 30;
  thunderState.sinceLast = 9;
  thunderState.bolt = null;
}

// The rumble comes a moment after the flash; it plays even if the run has
// ended meanwhile, and a sound that cannot play is no concern of the storm.
function rumbleLater() {
  setTimeout(() => {
    try {
      sfx('thunder');
    } catch {
      // nothing to do: the storm goes on silently
    }
  }, (0.5 + rnd() * 1.4) * 1000);
}

const struck = [];

function strike(run) {
  struck.length = 0;
  for (const h of [run.fireHeli, run.rescueHeli]) {
    if (!h || h.dying || Math.abs(h.x - run.x) > 0.5 * viewW) continue;
    if (h.y < run.y - viewH * VTOP() || h.y > run.y + viewH * VBOT()) continue;
    struck.push(h);
  }
  if (struck.length === 0 || !(rnd() < STRIKE_CHANCE)) return;
  const h = struck.length === 1 ? struck[0] : struck[rnd() < 0.5 ? 0 : 1];
  startFall(h);
  thunderState.bolt = { x: h.x, y: h.y - h.fallHeight, seed: rnd() * 1000 };
  say2(h === run.fireHeli ? 'Lightning struck the fire helicopter!' : 'Lightning struck the rescue helicopter!', 3);
}

export function thunderStep(dt) {
  const run = currentRun;
  thunderState.sinceLast += dt;
  if (!RAIN || run.mode !== 'play') return;
  thunderState.countdown -= dt;
  if (thunderState.countdown > 0) return;
  thunderState.countdown = 45 + rnd() * 45;
  thunderState.sinceLast = 0;
  thunderState.bolt = null;
  if (NIGHT && FOG) strike(run);
  rumbleLater();
}
