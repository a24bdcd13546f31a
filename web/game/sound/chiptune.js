// The chase chiptune played while the player is invincible: eight bars of
// sixteenth notes at 172 beats per minute, scheduled step by step on the
// audio clock.
import { graph, liveCtx, biquad } from './engine.js';
import { rnd } from '../core/random.js';

export const CHASE_STEP = 60 / 172 / 4;
export const midiToHz = (m) => 440 * 2 ** ((m - 69) / 12);

export const CHASE = ['Am', 'Am', 'G', 'G', 'F', 'F', 'E', 'E'];
const MELODY = [
  '1.1.3.1.5.3.1.5.', '8.8.7.5.7.5.3.1.', '7.7.4.7.9.7.4.7.', '9.9.7.4.7.4.2.4.',
  '6.6.3.6.8.6.3.6.', '8.8.6.3.6.3.1.3.', '5.5.h.5.9.h.5.h.', 'h.9.h.9.5.h.9.5.',
];
export const noteLetters = { 1: 69, 2: 71, 3: 72, 4: 74, 5: 76, 6: 77, 7: 79, 8: 81, 9: 83, h: 80 };
// Bass note and the four arpeggio notes of each chord.
export const chords = {
  Am: [45, [57, 60, 64, 69]],
  G: [43, [55, 59, 62, 67]],
  F: [41, [53, 57, 60, 65]],
  E: [40, [52, 56, 59, 64]],
};
export const BPC = [0, 0, 12, 0, 0, 12, 0, 12, 0, 0, 12, 0, 0, 12, 7, 12];
export const arpOrder = [0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 2, 1, 2, 1];

// A band-limited pulse wave of the given duty cycle (32 harmonics).
export function pulseWave(ctx, duty) {
  const real = new Float32Array(32);
  const imag = new Float32Array(32);
  for (let i = 1; i < 32; i++) imag[i] = (2 / (i * Math.PI)) * Math.sin(i * Math.PI * duty);
  return ctx.createPeriodicWave(real, imag);
}

const pulses = { pulse25: null, pulse125: null };
export function makePulses(ctx) {
  if (!pulses.pulse25) {
    pulses.pulse25 = pulseWave(ctx, 0.25);
    pulses.pulse125 = pulseWave(ctx, 0.125);
  }
}

// One note at time t: optional upward slide from 0.96 of the pitch, a fast
// attack, a fall to `sustain` of the volume and a release by `length`.
export function mTone(t, m, length, volume, wave, sustain, slide = false) {
  const ctx = liveCtx();
  if (!ctx) return;
  const f = midiToHz(m);
  const osc = ctx.createOscillator();
  if (pulses[wave]) osc.setPeriodicWave(pulses[wave]);
  else osc.type = wave;
  if (slide) {
    osc.frequency.setValueAtTime(f * 0.96, t);
    osc.frequency.linearRampToValueAtTime(f, t + 0.025);
  } else {
    osc.frequency.setValueAtTime(f, t);
  }
  const g = ctx.createGain();
  g.gain.setValueAtTime(0, t);
  g.gain.linearRampToValueAtTime(volume, t + 0.006);
  g.gain.linearRampToValueAtTime(volume * sustain, t + Math.min(length / 2, 0.12));
  g.gain.linearRampToValueAtTime(0, t + length);
  osc.connect(g);
  g.connect(graph.musicOut);
  osc.start(t);
  osc.stop(t + length + 0.02);
}

// A noise hit at time t through a filter.
export function mNoise(t, duration, frequency, volume, filter) {
  const ctx = liveCtx();
  if (!ctx || !graph.noiseBuffer) return;
  const src = ctx.createBufferSource();
  src.buffer = graph.noiseBuffer;
  const f = biquad(ctx, filter, frequency);
  const g = ctx.createGain();
  g.gain.setValueAtTime(0.0001, t);
  g.gain.linearRampToValueAtTime(volume, t + 0.004);
  g.gain.exponentialRampToValueAtTime(0.001, t + duration);
  g.gain.linearRampToValueAtTime(0, t + duration + 0.01);
  src.connect(f);
  f.connect(g);
  g.connect(graph.musicOut);
  src.start(t, rnd() * 0.9);
  src.stop(t + duration + 0.02);
}

// A falling oscillator drum: `from` -> `to` Hz over `fall` s, a 3 ms attack to
// `peak`, an exponential decay to `end` and silence 10 ms later.
function drum(t, wave, from, to, fall, peak, end) {
  const ctx = liveCtx();
  if (!ctx) return;
  const osc = ctx.createOscillator();
  osc.type = wave;
  osc.frequency.setValueAtTime(from, t);
  osc.frequency.exponentialRampToValueAtTime(to, t + fall);
  const g = ctx.createGain();
  g.gain.setValueAtTime(0.0001, t);
  g.gain.linearRampToValueAtTime(peak, t + 0.003);
  g.gain.exponentialRampToValueAtTime(0.001, t + end);
  g.gain.linearRampToValueAtTime(0, t + end + 0.01);
  osc.connect(g);
  g.connect(graph.musicOut);
  osc.start(t);
  osc.stop(t + end + 0.02);
}

export const mKick = (t, strength) => drum(t, 'sine', 160, 40, 0.12, 0.7 * strength, 0.16);
export function mSnare(t) {
  mNoise(t, 0.14, 1800, 0.22, 'bandpass');
  drum(t, 'triangle', 220, 110, 0.08, 0.18, 0.1);
}

// Everything that sounds on one sixteenth step (0..127) at time t; d is the
// step length and `loop` counts the times the eight bars came round.
export function playStep(step, t, d, loop) {
  if (!liveCtx() || !graph.musicOut) return;
  const bar = Math.floor(step / 16);
  const p = step % 16;
  const letter = MELODY[bar][p];
  if (letter !== '.') {
    const m = noteLetters[letter];
    mTone(t, m, 1.5 * d, 0.11, 'pulse25', 0.75, true);
    mTone(t + 3 * d, m, d, 0.04, 'pulse25', 0.6);
    if (loop % 2 === 1) mTone(t, m + 12, 0.9 * d, 0.035, 'square', 0.6);
  }
  const [bass, arp] = chords[CHASE[bar]];
  mTone(t, bass + BPC[p], 0.9 * d, 0.22, 'triangle', 0.7);
  mTone(t, arp[arpOrder[p]] + 12, 0.9 * d, 0.03, 'pulse125', 0.5);
  if (p % 4 === 0 || p === 14) mKick(t, 1.1);
  if (p === 4 || p === 12 || (bar === 7 && p >= 12)) mSnare(t);
  mNoise(t, 0.04, 7000, p % 2 ? 0.04 : 0.07, 'highpass');
  if (p === 6 || p === 14) mNoise(t, 0.15, 7000, 0.08, 'highpass');
  if (p === 0 && (bar === 0 || bar === 4)) mNoise(t, 0.6, 5000, 0.1, 'highpass');
}
