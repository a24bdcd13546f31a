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
