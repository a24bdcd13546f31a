// The avalanche's hits, on the bar lines of the avalanche track and on the
// root of each bar's chord.
import { graph, liveCtx, biquad, gainNode, soundUntil } from './engine.js';
import { rnd } from '../core/random.js';

export const AV_BOOM_VOL = 0.5;
// One bar of the avalanche track: four beats of 20,480 samples at 48 kHz.
export const AV_BAR = (4 * 20480) / 48000;
// Which progression each block of eight bars plays.
export const AV_BLK = [0, 1, 0, 0, 0, 1, 0, 1];
export const AV_PROGS = [['Bm', 'G', 'D', 'A'], ['G', 'A', 'F#m', 'Bm']];
export const AV_ROOT = { Bm: 61.74, G: 49, D: 73.42, A: 55, 'F#m': 46.25 };

// The chord of bar k, counted from the loop start (bar 1 begins one bar in).
export function barChord(k) {
  const b = ((k % 64) + 64) % 64;
  return AV_PROGS[AV_BLK[Math.floor(b / 8)]][b % 4];
}
export const barRoot = (k) => AV_ROOT[barChord(k)];

// 0.0001 -> peak at `attack` (linear) -> 0.001 at `decay` (exponential) -> 0.
function envelope(param, t, peak, attack, decay) {
  param.setValueAtTime(0.0001, t);
  param.linearRampToValueAtTime(peak, t + attack);
  param.exponentialRampToValueAtTime(0.001, t + decay);
  param.linearRampToValueAtTime(0, t + decay + 0.02);
}

// One hit at `frequency`, `delay` seconds from now: a falling sine, a
// triangle an octave up and a low noise thump, into the music (or the
// effects before any music started).
export function avBoom(frequency, delay) {
  const ctx = liveCtx();
  if (!ctx || !graph.noiseBuffer) return;
  const t = ctx.currentTime + delay;
  const lowPass = biquad(ctx, 'lowpass', 320, 0.7);
  const out = gainNode(ctx, AV_BOOM_VOL);
  lowPass.connect(out);
  out.connect(graph.musicOut ?? graph.sfxBus);

  const sine = ctx.createOscillator();
  sine.frequency.setValueAtTime(frequency, t);
  sine.frequency.exponentialRampToValueAtTime(frequency * 0.8, t + 0.6);
  const sineGain = ctx.createGain();
  envelope(sineGain.gain, t, 0.9, 0.008, 0.9);
  sine.connect(sineGain);
  sineGain.connect(lowPass);

  const tri = ctx.createOscillator();
  tri.type = 'triangle';
  tri.frequency.setValueAtTime(frequency * 2, t);
  const triGain = ctx.createGain();
  envelope(triGain.gain, t, 0.22, 0.01, 0.45);
  tri.connect(triGain);
  triGain.connect(lowPass);

  const thump = ctx.createBufferSource();
  thump.buffer = graph.noiseBuffer;
  thump.loop = true;
  const thumpFilter = biquad(ctx, 'lowpass', 140);
  const thumpGain = ctx.createGain();
  envelope(thumpGain.gain, t, 0.8, 0.04, 1.1);
  thump.connect(thumpFilter);
  thumpFilter.connect(thumpGain);
  thumpGain.connect(lowPass);

  soundUntil(t + 1.15);
  sine.start(t);
  sine.stop(t + 0.95);
  tri.start(t);
  tri.stop(t + 0.5);
  thump.start(t, rnd());
  thump.stop(t + 1.15);
  const nodes = [sine, sineGain, tri, triGain, thump, thumpFilter, thumpGain, lowPass, out];
  setTimeout(() => {
    if (liveCtx()) for (const n of nodes) n.disconnect();
  }, (delay + 1.4) * 1000);
}

export const rumbleAt = avBoom;
