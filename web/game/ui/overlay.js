// The overlay: its title, its title and result layouts, the stats panel, and
// pausing, which shows it.
import { currentRun, PAUSED, setPaused, latches, runLive } from '../core/state.js';
import { byId, show, hide } from '../core/dom.js';
import { playerName } from '../progress/profiles.js';
import { suspendAudio, resumeAudio } from '../sound/audio.js';

export function ovTitle() {
  const heading = byId('ovH');
  if (heading) heading.textContent = playerName.trim() ? 'Welcome Back!' : 'Murlo Varnek';
}

export function finLayout(on, onePlayer) {
  const ov = byId('ov');
  if (!ov) return;
  ov.classList.toggle('fin', !!on);
  ov.classList.toggle('fin2', !!on && !onePlayer);
  if (!on) {
    const dlg = byId('dlg');
    const line = byId('ovT');
    if (dlg && line && line.parentNode !== dlg) dlg.insertBefore(line, byId('ovC'));
  }
}

export function stsShow(on) {
  if (on && currentRun.mode === 'over') show(byId('sts'));
  else hide(byId('sts'));
}

export function overlayShown() {
  const ov = byId('ov');
  return !!ov && getComputedStyle(ov).display !== 'none';
}

export function pauseGame() {
  if (PAUSED || !runLive()) return;
  setPaused(true);
  latches.firing = false;
  latches.upHeld = false;
  show(byId('ov'), 'flex');
  suspendAudio();
}

export function resumeGame() {
  if (!PAUSED) return;
  setPaused(false);
  hide(byId('ov'));
  resumeAudio();
}

export function welcomeShow() {}
