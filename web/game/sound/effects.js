// The synthesized sound effects: two voices (a gliding oscillator and a burst
// of filtered noise) and the recipes of the sixteen named effects built from
// them. Every voice is made, scheduled and stopped on its own.
import { graph, liveCtx, muted, biquad, soundUntil } from './engine.js';
import { rnd } from '../core/random.js';

// An oscillator gliding from f1 to f2 Hz over `seconds`, with a short attack
// and an exponential decay, `delay` seconds from now, into the effects bus.
export function tone(f1, f2, seconds, wave = 'sine', volume = 0.2, delay = 0) {
  const ctx = liveCtx();
  if (!ctx) return;
  const t = ctx.currentTime + delay;
  const osc = ctx.createOscillator();
  osc.type = wave;
  osc.frequency.setValueAtTime(f1, t);
  osc.frequency.exponentialRampToValueAtTime(Math.max(20, f2), t + seconds);
  const g = ctx.createGain();
  g.gain.setValueAtTime(0.0001, t);
  g.gain.linearRampToValueAtTime(volume, t + Math.min(0.006, seconds / 3));
  g.gain.exponentialRampToValueAtTime(0.001, t + seconds);
  g.gain.linearRampToValueAtTime(0, t + seconds + 0.012);
  osc.connect(g);
  g.connect(graph.sfxBus);
  soundUntil(t + seconds + 0.02);
  osc.start(t);
  osc.stop(t + seconds + 0.02);
}

// The shared noise through a filter (low-pass unless named) at `frequency`,
// `delay` seconds from now, into the effects bus.
export function noise(seconds, frequency, volume, filter = 'lowpass', delay = 0) {
  const ctx = liveCtx();
  if (!ctx || !graph.noiseBuffer) return;
  const t = ctx.currentTime + delay;
  const src = ctx.createBufferSource();
  src.buffer = graph.noiseBuffer;
  src.loop = true;
  const f = biquad(ctx, filter, frequency);
  const g = ctx.createGain();
  g.gain.setValueAtTime(0.0001, t);
  g.gain.linearRampToValueAtTime(volume, t + Math.min(0.03, seconds / 4));
  g.gain.exponentialRampToValueAtTime(0.0005, t + seconds);
  g.gain.linearRampToValueAtTime(0, t + seconds + 0.03);
  src.connect(f);
  f.connect(g);
  g.connect(graph.sfxBus);
  soundUntil(t + seconds + 0.05);
  src.start(t, rnd());
  src.stop(t + seconds + 0.05);
}

const T = (f1, f2, s, wave, vol, delay = 0) => ['tone', f1, f2, s, wave, vol, delay];
const N = (s, f, vol, filter = 'lowpass', delay = 0) => ['noise', s, f, vol, filter, delay];
const steady = (fs, s, wave, vol, gap) => fs.map((f, i) => T(f, f, s, wave, vol, gap * i));

// The recipes: name -> the voices it plays.
export const SFX = {
  crash: [N(0.35, 700, 0.9), T(140, 40, 0.3, 'square', 0.35)],
  jump: [N(0.4, 2500, 0.35, 'bandpass'), T(300, 700, 0.25, 'sine', 0.2)],
  yelp: [T(900, 1500, 0.12, 'triangle', 0.25), T(1300, 700, 0.14, 'triangle', 0.22, 0.1)],
  land: [N(0.15, 500, 0.5), T(120, 60, 0.15, 'sine', 0.4)],
  flip: steady([523, 659, 784, 1047], 0.18, 'triangle', 0.3, 0.08),
  bell: [T(1760, 1740, 0.35, 'sine', 0.16), T(2637, 2600, 0.3, 'sine', 0.1), T(3520, 3480, 0.18, 'sine', 0.05, 0.01)],
  pick: [N(0.12, 1800, 0.3, 'bandpass'), T(230, 150, 0.1, 'sine', 0.25)],
  bump: [N(0.1, 900, 0.3), T(200, 120, 0.1, 'sine', 0.25)],
  hop: [T(330, 620, 0.09, 'square', 0.14)],
  ach: steady([784, 988, 1175, 1568], 0.14, 'square', 0.12, 0.07),
  rumble: [N(1.4, 180, 0.9), T(55, 32, 1.4, 'sawtooth', 0.28), T(80, 40, 1.2, 'square', 0.12)],
  alarm: steady(Array.from({ length: 10 }, (_, i) => (i % 2 ? 740 : 988)), 0.22, 'square', 0.2, 0.24),
  heli: Array.from({ length: 14 }, (_, i) => [N(0.07, 320, 0.3, 'lowpass', 0.13 * i),
    T(75, 55, 0.08, 'square', 0.1, 0.13 * i)]).flat(),
  thunder: [N(0.2, 900, 1), N(1.2, 380, 1.2, 'lowpass', 0.12), N(2.4, 190, 1.2, 'lowpass', 0.4),
    N(1.8, 120, 1, 'lowpass', 1.3), N(2, 85, 0.9, 'lowpass', 2), T(66, 32, 2, 'sine', 0.65, 0.3),
    T(44, 26, 2.4, 'sine', 0.7, 1.1)],
  boom: [N(0.25, 1400, 0.9), N(1.3, 160, 1, 'lowpass', 0.05), T(95, 28, 0.7, 'sawtooth', 0.45)],
  throw: [T(520, 240, 0.14, 'triangle', 0.25), N(0.08, 2200, 0.2, 'bandpass')],
};

// Sounds the game plays as single voices rather than named effects.
const VOICES = {
  invincibility: [N(0.6, 5000, 0.12, 'highpass')],
  sawKill: [N(0.32, 1500, 0.4, 'bandpass')],
  treeCut: [N(0.28, 1100, 0.35, 'bandpass')],
};

function play(recipe) {
  for (const [kind, ...args] of recipe) {
    if (kind === 'tone') tone(...args);
    else noise(...args);
  }
}

// Plays a named effect, unless there is no context or the sound is muted.
export function sfx(name) {
  if (!liveCtx() || muted) return;
  const recipe = SFX[name];
  if (recipe) play(recipe);
}

export function voice(name) {
  if (!liveCtx()) return;
  const recipe = VOICES[name];
  if (recipe) play(recipe);
}
