// Sound effects and music.
export function initAudio() {}
export function sfx() {}
export function startMusic() {}
export function stopMusic() {}
export function audioTick() {}
export function auroraSnd() {}
export function musElSync() {}
export function suspendAudio() {}
export function resumeAudio() {}
export function loadAudioSettings() {}

// The avalanche rumble follows the bars of the avalanche track.
export const AV_BAR = (4 * 20480) / 48000;
export const AV_BLK = [0, 1, 0, 0, 0, 1, 0, 1];
export const AV_PROGS = [['Bm', 'G', 'D', 'A'], ['G', 'A', 'F#m', 'Bm']];
export const AV_ROOT = { Bm: 61.74, G: 49, D: 73.42, A: 55, 'F#m': 46.25 };
export let muted = false;
// Position in the avalanche track's loop while it plays, else null.
export function avTrackPos() { return null; }
export function rumbleAt() {}
// Music on with a volume above 0 and the avalanche track loaded.
export function avRumbleReady() { return false; }
