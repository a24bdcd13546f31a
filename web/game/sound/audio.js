// Sound effects and music.
import { storeGet, storeSet } from '../core/storage.js';
import { byId } from '../core/dom.js';

export function initAudio() {}
export function sfx() {}
export function startMusic() {}
export function stopMusic() {}
export function audioTick() {}
export function auroraSnd() {}
export function musElSync() {}
export function suspendAudio() {}
export function resumeAudio() {}

// The effects and music volumes, 0 to 1; a stored value that is not a number
// in that range reads as the default.
let sfxVol = 0.5;
let musicVol = 0.5;
export const sfxVolume = () => sfxVol;
export const musicVolume = () => musicVol;
export function readVolume(text) {
  if (typeof text !== 'string' || text.trim() === '') return 0.5;
  const v = Number(text);
  return Number.isFinite(v) && v >= 0 && v <= 1 ? v : 0.5;
}
export function loadAudioSettings() {
  sfxVol = readVolume(storeGet('murloski-vsfx'));
  musicVol = readVolume(storeGet('murloski-vmus'));
}
export function setSfxVolume(v) {
  sfxVol = v;
  storeSet('murloski-vsfx', String(v));
}
export function setMusicVolume(v) {
  musicVol = v;
  storeSet('murloski-vmus', String(v));
}
// A volume slider ("sound" or "music") moved to percent (0..100), and let
// go: the volume is set and stored; the previews need an audio context.
export function volumeInput(kind, percent) {
  if (kind === 'sound') setSfxVolume(percent / 100);
  else if (kind === 'music') setMusicVolume(percent / 100);
}
export function volumeRelease() {}
// Closes the audio for good when the player quits.
export function closeAudio() {}

// The avalanche rumble follows the bars of the avalanche track.
export const AV_BAR = (4 * 20480) / 48000;
export const AV_BLK = [0, 1, 0, 0, 0, 1, 0, 1];
export const AV_PROGS = [['Bm', 'G', 'D', 'A'], ['G', 'A', 'F#m', 'Bm']];
export const AV_ROOT = { Bm: 61.74, G: 49, D: 73.42, A: 55, 'F#m': 46.25 };
export let muted = false;
export const isMuted = () => muted;
export function setMute(on) {
  muted = !!on;
  const button = byId('bM');
  if (button) {
    button.textContent = muted ? 'Muted (M)' : 'Sound on (M)';
    button.classList.toggle('on', muted);
  }
}
// The M key and the mute button.
export function toggleMute() {
  initAudio();
  setMute(!muted);
}
// Position in the avalanche track's loop while it plays, else null.
export function avTrackPos() { return null; }
export function rumbleAt() {}
// Music on with a volume above 0 and the avalanche track loaded.
export function avRumbleReady() { return false; }
