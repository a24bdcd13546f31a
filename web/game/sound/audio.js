// What the rest of the game calls to be heard. The context is made on the
// first user action; it sleeps while the page is hidden or the game paused
// and closes when the player quits. Every entry point is guarded: without
// Web Audio, with a suspended or closed context, or with a track that failed
// to load, the game runs on silently.
import { currentRun, latches, playerRuns, PAUSED, QUIT } from '../core/state.js';
import { SKISND, auroraOn } from '../play/settings.js';
import { sawLive } from '../play/powers.js';
import {
  graph, liveCtx, guarded, openContext, closeContext, suspendContext, resumeContext, soundUntil, restReverb,
  setMuted, setSfxVolume as storeSfxVolume, setMusicVolume as storeMusicVolume,
} from './engine.js';
import * as engine from './engine.js';
import { sfx as playSfx, tone as playTone, noise as playNoise, voice as playVoice } from './effects.js';
import { buildSwish, buildAurora, swishStep, auroraStep, sawSound as runSaw } from './voices.js';
import { trackList, trLoad, silenceEls } from './tracks.js';
import {
  startMusic as beginMusic, stopMusic as endRunMusic, endMusic, musicTick, setThemeSource,
  avTrackPos as trackPos, avRumbleReady as rumbleReady,
} from './music.js';
import { musElSync as syncEls } from './fallback.js';
import { rumbleAt as boom } from './avalanche_hits.js';

const SAW_TICK_MS = 40;

// The run the music and the timers follow: player 1's.
const mainRun = () => playerRuns[0];
setThemeSource(() => {
  const run = mainRun();
  if (run.avalanche) return 'av';
  return run.invincible > 0 ? 'chase' : 'calm';
});

const game = {
  get paused() { return PAUSED; },
  get quit() { return QUIT; },
};

let sawTimer = null;
let sleepTimer = null;
let lastPreviewAt = -Infinity;

function onVisibility() {
  if (QUIT) return;
  if (globalThis.document?.visibilityState === 'hidden') suspendContext();
  else if (!PAUSED) resumeContext();
}

// The engine's timer: a failure here is of no interest to anyone.
function sawTick() {
  if (QUIT) return;
  try {
    const run = mainRun();
    const on = latches.firing && sawLive() && run.mode === 'play' && !run.lift && run.crashTimer === 0 && !PAUSED;
    runSaw(on, run.speed);
  } catch { /* the next tick tries again */ }
}

// Called from user actions only: the first call makes the context, the
// graph and the voices and starts loading both tracks; later calls wake a
// sleeping context unless the game is paused.
export const initAudio = guarded(() => {
  if (QUIT) return;
  if (!graph.ctx) {
    const ctx = openContext((c) => {
      buildSwish(c);
      buildAurora(c);
    });
    if (!ctx) return;
    globalThis.document?.addEventListener?.('visibilitychange', onVisibility);
    sawTimer = setInterval(sawTick, SAW_TICK_MS);
    for (const track of trackList()) trLoad(track);
  }
  if (!PAUSED) resumeContext();
});

export const sfx = guarded(playSfx);
export const tone = guarded(playTone);
export const noise = guarded(playNoise);
export const voice = guarded(playVoice);
export const startMusic = guarded(beginMusic);
export const stopMusic = guarded(endRunMusic);
export const rumbleAt = guarded(boom);
export const avTrackPos = guarded(trackPos);
export const avRumbleReady = guarded(rumbleReady);

export const isMuted = () => engine.muted;
export const sfxVolume = () => engine.sfxVolume;
export const musicVolume = () => engine.musicVolume;

// Each step of player 1.
export const audioTick = guarded(() => {
  if (!liveCtx()) return;
  const run = currentRun;
  const on = run.mode === 'play' && run.crashTimer === 0 && run.airHeight === 0 && !engine.muted && SKISND;
  swishStep(on, run.speed, run.invincible > 0, engine.musicVolume);
});

// Each frame, also while paused; then the reverb rests if nothing sounds.
export const auroraSnd = guarded(() => {
  if (!liveCtx()) return;
  auroraStep(auroraOn() && !PAUSED && !engine.muted, mainRun().invincible > 0);
  restReverb();
});

export const musElSync = guarded(() => syncEls(game));

export const setMute = guarded((on) => {
  setMuted(on);
  const button = globalThis.document?.getElementById?.('bM');
  if (button) {
    button.textContent = engine.muted ? 'Muted (M)' : 'Sound on (M)';
    button.classList.toggle('on', engine.muted);
  }
});

// The M key and the mute button.
export const toggleMute = guarded(() => {
  initAudio();
  setMute(!engine.muted);
});

// Pausing the game puts the context to sleep; resuming wakes it.
export const suspendAudio = guarded(suspendContext);
export const resumeAudio = guarded(resumeContext);

// The player quit: the context closes, the music elements stop, and the
// timers and the page's visibility no longer reach the sound.
export const closeAudio = guarded(() => {
  clearInterval(sawTimer);
  clearTimeout(sleepTimer);
  sawTimer = null;
  endMusic();
  globalThis.document?.removeEventListener?.('visibilitychange', onVisibility);
  silenceEls();
  closeContext();
});

export const setSfxVolume = guarded(storeSfxVolume);
export const setMusicVolume = guarded(storeMusicVolume);

// Wakes the sound for a preview, also while paused; false when there is no
// context to play in.
export const wakeAudio = guarded(() => {
  initAudio();
  if (!liveCtx()) return false;
  clearTimeout(sleepTimer);
  sleepTimer = null;
  resumeContext();
  return true;
});

// After a preview: a paused game's sound goes back to sleep 0.9 s later.
const sleepAudio = guarded(() => {
  clearTimeout(sleepTimer);
  sleepTimer = setTimeout(() => {
    sleepTimer = null;
    const ctx = liveCtx();
    if (PAUSED && ctx && ctx.state === 'running') suspendContext();
  }, 900);
});

// Four quick square notes into the music bus.
export const previewMusic = guarded(() => {
  const ctx = liveCtx();
  if (!ctx || engine.muted) return;
  [523, 659, 784, 1047].forEach((f, i) => {
    const t = ctx.currentTime + 0.07 * i;
    const osc = ctx.createOscillator();
    osc.type = 'square';
    osc.frequency.value = f;
    const g = ctx.createGain();
    g.gain.setValueAtTime(0.0001, t);
    g.gain.linearRampToValueAtTime(0.16, t + 0.01);
    g.gain.exponentialRampToValueAtTime(0.0005, t + 0.12);
    g.gain.linearRampToValueAtTime(0, t + 0.15);
    osc.connect(g);
    g.connect(graph.musicBus);
    soundUntil(t + 0.17);
    osc.start(t);
    osc.stop(t + 0.17);
  });
});

const SLIDERS = {
  sound: { set: storeSfxVolume, gap: 130, preview: () => playSfx('bump'), release: () => playSfx('land') },
  music: { set: storeMusicVolume, gap: 260, preview: previewMusic, release: previewMusic },
};

// A volume slider moved to `percent` (0..100): the volume is set and
// stored, and a preview plays now and then while dragging.
export const volumeInput = guarded((kind, percent) => {
  const slider = SLIDERS[kind];
  if (!slider) return;
  slider.set(percent / 100);
  if (!wakeAudio()) return;
  const t = performance.now();
  if (t - lastPreviewAt < slider.gap) return;
  lastPreviewAt = t;
  slider.preview();
});

// A volume slider let go: one more preview, then the sound may sleep again.
export const volumeRelease = guarded((kind) => {
  const slider = SLIDERS[kind];
  if (!slider || !wakeAudio()) return;
  slider.release();
  sleepAudio();
});

// Music bookkeeping that the scheduler's timer does, for tests.
export const musicTickNow = guarded(musicTick);
