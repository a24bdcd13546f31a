// The three continuous voices: the swish of the skis, the aurora's pad and
// the chainsaw's engine. Once made they run for the page's life; only their
// gains and pitches move. While one is heard it keeps the reverb fed for as
// long as its gain takes to fall silent after it is turned off.
import { graph, liveCtx, biquad, gainNode, glide, soundUntil } from './engine.js';
import { tone } from './effects.js';
import { rnd } from '../core/random.js';

const voices = {
  swishGain: null,
  swishFilter: null,
  auGain: null,
  auChime: 0,
  // The pad reaches the effects bus only while it is heard (below).
  auHeard: false,
  auQuietAt: 0,
  saw: null,
};

// How long a voice's glide to silence takes to fall below hearing: six time
// constants, under a three-hundredth of its level.
const silentAfter = (tc) => 6 * tc;

function loopedNoise(ctx) {
  const src = ctx.createBufferSource();
  src.buffer = graph.noiseBuffer;
  src.loop = true;
  return src;
}

// The swish: looping noise through a band-pass, silent until skiing.
export function buildSwish(ctx) {
  const src = loopedNoise(ctx);
  voices.swishFilter = biquad(ctx, 'bandpass', 900, 0.6);
  voices.swishGain = gainNode(ctx, 0);
  src.connect(voices.swishFilter);
  voices.swishFilter.connect(voices.swishGain);
  voices.swishGain.connect(graph.sfxBus);
  src.start();
}

const AURORA_PARTIALS = [[110, 0.5], [220, 0.45], [277.18, 0.35], [329.63, 0.35], [440, 0.2], [554.37, 0.1]];

// The aurora's pad: six slowly breathing partials, each a pair of sines
// detuned 5 cents either way, through a soft low-pass; silent until wanted.
export function buildAurora(ctx) {
  const lowPass = biquad(ctx, 'lowpass', 1200, 0.2);
  voices.auGain = gainNode(ctx, 0);
  lowPass.connect(voices.auGain);
  voices.auHeard = false;
  AURORA_PARTIALS.forEach(([frequency, level], i) => {
    for (const cents of [-5, 5]) {
      const osc = ctx.createOscillator();
      osc.frequency.value = frequency;
      osc.detune.value = cents;
      const g = gainNode(ctx, level * 0.5);
      const lfo = ctx.createOscillator();
      lfo.frequency.value = 0.07 + 0.043 * i + (cents > 0 ? 0.03 : 0);
      const depth = gainNode(ctx, level * 0.45);
      lfo.connect(depth);
      depth.connect(g.gain);
      osc.connect(g);
      g.connect(lowPass);
      osc.start();
      lfo.start();
    }
  });
}

// Each step of player 1: the swish follows the speed while the skis are on
// the snow, and the music bus glides to its volume.
export function swishStep(on, speed, invincible, musicVolume) {
  if (!liveCtx() || !voices.swishGain) return;
  const s = Math.min(1.6, speed / 130);
  const level = !on ? 0 : invincible ? s * 0.0017 : s * 0.005;
  if (level > 0) soundUntil(graph.ctx.currentTime + silentAfter(0.08));
  glide(voices.swishGain.gain, level, 0.08);
  glide(voices.swishFilter.frequency, 500 + 1500 * s, 0.08);
  glide(graph.musicBus.gain, musicVolume, 0.5);
}

const CHIME_NOTES = [523, 659, 784, 880];

// Each frame: the pad swells while the aurora shows, with a soft chime now
// and then. Its twenty-four oscillators reach the effects bus only while it
// is heard: silent (at night without the aurora, and every day), they
// would cost the audio thread as much as when it plays. Its level glides on
// all the same, so it swells from where it faded to.
export function auroraStep(on, invincible) {
  const ctx = liveCtx();
  if (!ctx || !voices.auGain) return;
  const fade = 0.6;
  if (on) {
    if (!voices.auHeard) voices.auGain.connect(graph.sfxBus);
    voices.auHeard = true;
    voices.auQuietAt = ctx.currentTime + silentAfter(fade);
    soundUntil(voices.auQuietAt);
    glide(voices.auGain.gain, invincible ? 0.012 : 0.05, 1.2);
  } else {
    glide(voices.auGain.gain, 0, fade);
    if (voices.auHeard && ctx.currentTime >= voices.auQuietAt) {
      voices.auGain.disconnect(graph.sfxBus);
      voices.auHeard = false;
    }
  }
  if (on && ctx.currentTime > voices.auChime) {
    voices.auChime = ctx.currentTime + 4 + rnd() * 5;
    const f = CHIME_NOTES[Math.floor(rnd() * CHIME_NOTES.length)];
    tone(f, f, 3.5, 'sine', 0.011);
  }
}

// The chainsaw engine: a sawtooth and a square an octave up, and a hiss,
// through a low-pass, chopped by a square LFO.
function buildSaw(ctx) {
  const saw = ctx.createOscillator();
  saw.type = 'sawtooth';
  saw.frequency.value = 82;
  const square = ctx.createOscillator();
  square.type = 'square';
  square.frequency.value = 164.8;
  square.detune.value = 14;
  const squareGain = gainNode(ctx, 0.5);
  const lowPass = biquad(ctx, 'lowpass', 1300, 2);
  const body = gainNode(ctx, 0.7);
  const engine = gainNode(ctx, 0);
  saw.connect(lowPass);
  square.connect(squareGain);
  squareGain.connect(lowPass);
  lowPass.connect(body);
  const hiss = loopedNoise(ctx);
  const hissFilter = biquad(ctx, 'bandpass', 2600, 0.8);
  const hissGain = gainNode(ctx, 0.35);
  hiss.connect(hissFilter);
  hissFilter.connect(hissGain);
  hissGain.connect(body);
  const lfo = ctx.createOscillator();
  lfo.type = 'square';
  lfo.frequency.value = 27;
  const depth = gainNode(ctx, 0.3);
  lfo.connect(depth);
  depth.connect(body.gain);
  body.connect(engine);
  engine.connect(graph.sfxBus);
  for (const src of [saw, square, hiss, lfo]) src.start();
  return { saw, square, lfo, lowPass, engine };
}

// Every 40 ms: the engine runs up while the saw cuts, pitched by the speed,
// and idles down otherwise. Made the first time it is needed.
export function sawSound(on, speed) {
  const ctx = liveCtx();
  if (!ctx || !graph.noiseBuffer) return;
  if (!voices.saw) {
    if (!on) return;
    voices.saw = buildSaw(ctx);
  }
  const { saw, square, lfo, lowPass, engine } = voices.saw;
  const v = Math.min(1, speed / 180);
  if (on) soundUntil(ctx.currentTime + silentAfter(0.09));
  glide(engine.gain, on ? 0.2 : 0, on ? 0.05 : 0.09);
  const pitch = on ? 86 + 14 * v : 70;
  glide(saw.frequency, pitch, 0.1);
  glide(square.frequency, on ? 2.01 * pitch : 140, 0.1);
  glide(lfo.frequency, on ? 27 + 6 * v : 12, 0.1);
  glide(lowPass.frequency, on ? 1300 + 500 * v : 500, 0.1);
}

// For tests: the voices' nodes.
export const voiceNodes = voices;
