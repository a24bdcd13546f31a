// The heads-up display: the run panels of each player, the Fast and grenade
// buttons and the settings cog.
import { currentRun, playerCount, playerRuns, withP } from '../core/state.js';
import { byId, group } from '../core/dom.js';
import { nearest } from '../core/numbers.js';
import { formatTime, runScore } from '../play/score.js';
import { toggleFast } from '../play/physics.js';
import { throwGrenade } from '../play/pickups.js';

export function placeCog() {}

let hudTimer = 0;
function hudLines(suffix) {
  const run = currentRun;
  const set = (id, text) => { const el = byId(id + suffix); if (el) el.textContent = text; };
  set('hT', formatTime(run.runTime));
  set('hD', Math.max(0, Math.floor(run.y / 6)) + 'm');
  set('hS', nearest(run.speed / 6) + 'm/s');
  set('hY', group(runScore(run).pts));
}

// Refreshes the panels every 0.1 s of frame time.
export function hud(dt) {
  hudTimer -= dt;
  if (hudTimer > 0) return;
  hudTimer = 0.1;
  hudLines('');
  if (playerCount === 2) withP(1, () => hudLines('2'));
  showFast();
}

// The Fast button looks pressed while player 1 is in fast mode.
export function showFast() {
  byId('bF')?.classList.toggle('on', !!playerRuns[0].fast);
}

export function attachHudButtons() {
  byId('bF')?.addEventListener('click', (e) => {
    e.currentTarget.blur();
    toggleFast();
    showFast();
  });
  byId('bG')?.addEventListener('click', () => throwGrenade());
}
