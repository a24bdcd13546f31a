// The avalanche of Professional runs: the warning, the start behind the
// skier, its advance (sound/rumble.js rumbles in time with the music) and
// burial.
import { currentRun, currentPlayer, playerCount, withP } from '../core/state.js';
import { hash } from '../world/hash.js';
import { unitsPerMetre } from '../world/constants.js';
import { viewH, VTOP } from '../core/view.js';
import { over } from './run.js';
import { say, sfx, rumble } from './report.js';

const AV_WARN_Y = 1430 * unitsPerMetre;
const AV_START_Y = 1500 * unitsPerMetre;

// Puts the front just above the top of the current player's view.
function startAvalanche() {
  const run = currentRun;
  run.avalanche = { y: run.y - viewH * VTOP() - 70, age: 0, rumbleTimer: 0, lastBar: 0 };
  say('Avalanche! Run! (F = fast)', 3.5);
}

// The avalanche part of a play step: start, warning, then the advance.
export function avalancheStep(dt) {
  const run = currentRun;
  if (run.diff === 'normal') return;
  if (!run.avalanche && run.y > AV_START_Y) {
    startAvalanche();
    if (playerCount === 2) {
      withP(1 - currentPlayer, () => {
        if (currentRun.mode === 'play' && !currentRun.avalanche) startAvalanche();
      });
    }
  } else if (!run.rumbleWarned && run.y > AV_WARN_Y) {
    run.rumbleWarned = true;
    say('You hear a distant rumble...', 2.5);
    sfx('rumble');
  }
  if (run.avalanche) avStep(dt);
}

export function avStep(dt) {
  const run = currentRun;
  const av = run.avalanche;
  if (!av) return;
  av.age += dt;
  let speed = 118 + Math.min(55, 0.9 * av.age);
  if (run.y - av.y > 0.9 * viewH) speed *= 1.35;
  av.y += speed * dt;
  rumble(av, dt);
  if (av.y >= run.y - 3 && run.mode !== 'over') over('avalanche');
}

// The wavy y of the front at world x (drawing).
export function avFront(x) {
  const run = currentRun;
  const u = x / 8;
  const i = Math.floor(u);
  const a = hash(i, 7, 3);
  const h = a + (hash(i + 1, 7, 3) - a) * (u - i);
  const t = run.anim;
  return run.avalanche.y + 1.5 * Math.sin(0.11 * x + 4 * t) + 2.5 * Math.sin(0.047 * x - 2.3 * t) + 1.2 * (2 * h - 1);
}
