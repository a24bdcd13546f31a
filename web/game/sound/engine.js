// The one audio context and its mixing graph: the two buses, the reverb, the
// shared noise, the volumes and mute. Every sound of the page goes through
// here; without Web Audio, or once building the graph failed or the player
// quit, there is no context and every sound call does nothing.
import { storeGet, storeSet } from '../core/storage.js';
import { readVolume } from '../core/keys.js';
import { rnd } from '../core/random.js';

export const MASTER_VOLUME = 1.6;
const DEFAULT_VOLUME = 0.5;
const SFX_VOLUME_KEY = 'murloski-vsfx';
const MUSIC_VOLUME_KEY = 'murloski-vmus';

// The context and the shared nodes; null until the first user action.
export const graph = {
  ctx: null,
  master: null,
  sfxBus: null,
  musicBus: null,
  noiseBuffer: null,
};

export let sfxVolume = DEFAULT_VOLUME;
export let musicVolume = DEFAULT_VOLUME;
export let muted = false;

// Building failed once, or the player quit: no context ever again.
let dead = false;

// The context while it can still play (not closed, not given up).
export function liveCtx() {
  return dead ? null : graph.ctx;
}

// Sound must never stop the game: entry points run through this, and the
// first unexpected failure is reported once on the console.
let warned = false;
export function guarded(fn) {
  return (...args) => {
    try {
      return fn(...args);
    } catch (error) {
      if (!warned) {
        warned = true;
        console.warn('Murlo Varnek: a sound failed:', error);
      }
      return undefined;
    }
  };
}

// Promise-returning platform calls whose refusal changes nothing for the game.
export function quietly(promise) {
  if (promise && typeof promise.catch === 'function') promise.catch(() => {});
}

// Volume stored as text: a number in 0..1, else the default (the key's own
// reader).
const storedVolume = (key) => readVolume(storeGet(key));

export function loadAudioSettings() {
  sfxVolume = storedVolume(SFX_VOLUME_KEY);
  musicVolume = storedVolume(MUSIC_VOLUME_KEY);
}

// Glides `param` toward `value` with time constant `tc` from now. A glide to
// the same target as the last one is the same curve, so it is not asked for
// again (the voices ask every step or frame).
const lastGlide = new WeakMap();
export function glide(param, value, tc) {
  const last = lastGlide.get(param);
  if (!last) {
    lastGlide.set(param, { value, tc });
  } else if (last.value === value && last.tc === tc) {
    return;
  } else {
    last.value = value;
    last.tc = tc;
  }
  param.setTargetAtTime(value, graph.ctx.currentTime, tc);
}

// ---- the reverb's feed ----
// A convolver works through its whole 1.5 s impulse for every block it is
// fed, silence included: fed all the time, the reverb was most of the audio
// thread's work also when nothing played (at a result screen, say). So it
// is fed only while something sounds. Every voice says until when it sounds
// (`soundUntil`, on the context's clock), which feeds the reverb at once,
// before the voice starts; once that time has passed, `restReverb` (each
// frame) stops the feed. The convolver then rings out what it was given and
// rests until it is fed again.
const reverb = { from: null, into: null, fed: false, until: 0 };

export function soundUntil(t) {
  reverb.until = Math.max(reverb.until, t);
  if (reverb.fed || !reverb.from || !liveCtx()) return;
  reverb.from.connect(reverb.into);
  reverb.fed = true;
}

export function restReverb() {
  const ctx = liveCtx();
  if (!ctx || !reverb.fed || ctx.currentTime < reverb.until) return;
  reverb.from.disconnect(reverb.into);
  reverb.fed = false;
}

// Whether the reverb is fed now (for tests).
export const reverbFed = () => reverb.fed;

// Sets `param` now, dropping whatever was scheduled.
function setAtOnce(param, value) {
  lastGlide.delete(param);
  param.cancelScheduledValues(0);
  param.setValueAtTime(value, graph.ctx.currentTime);
}

// Keeps `param` at its present value from `t` (now) on, dropping what was
// scheduled, so that a ramp can start from where it is.
export function holdAt(param, t) {
  lastGlide.delete(param);
  const v = param.value;
  param.cancelScheduledValues(t);
  param.setValueAtTime(v, t);
}

const toVolume = (v) => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : DEFAULT_VOLUME);

export function setSfxVolume(v) {
  sfxVolume = toVolume(v);
  if (liveCtx()) setAtOnce(graph.sfxBus.gain, sfxVolume);
  storeSet(SFX_VOLUME_KEY, String(sfxVolume));
}

export function setMusicVolume(v) {
  musicVolume = toVolume(v);
  if (liveCtx()) setAtOnce(graph.musicBus.gain, musicVolume);
  storeSet(MUSIC_VOLUME_KEY, String(musicVolume));
}

export function setMuted(on) {
  muted = !!on;
  if (liveCtx()) setAtOnce(graph.master.gain, muted ? 0 : MASTER_VOLUME);
}

function makeContext() {
  const Ctor = globalThis.AudioContext ?? globalThis.webkitAudioContext;
  if (typeof Ctor !== 'function') return null;
  try {
    return new Ctor({ sampleRate: 48000 });
  } catch {
    return new Ctor();
  }
}

// 1.5 s of decaying stereo noise, smoothed by a one-pole low-pass and faded
// in over 12 ms, for the room the sounds play in.
function makeImpulse(ctx) {
  const rate = ctx.sampleRate;
  const length = Math.round(1.5 * rate);
  const fadeIn = 0.012 * rate;
  const impulse = ctx.createBuffer(2, length, rate);
  for (let ch = 0; ch < 2; ch++) {
    const data = impulse.getChannelData(ch);
    let lo = 0;
    for (let i = 0; i < length; i++) {
      lo += (rnd() * 2 - 1 - lo) * 0.28;
      const x = i / length;
      data[i] = lo * (1 - x) ** 2.6 * (i < fadeIn ? i / fadeIn : 1);
    }
  }
  return impulse;
}

function makeNoise(ctx) {
  const buffer = ctx.createBuffer(1, 2 * ctx.sampleRate, ctx.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < data.length; i++) data[i] = rnd() * 2 - 1;
  return buffer;
}

export function biquad(ctx, type, frequency, q) {
  const f = ctx.createBiquadFilter();
  f.type = type;
  f.frequency.value = frequency;
  if (q !== undefined) f.Q.value = q;
  return f;
}

export function gainNode(ctx, value) {
  const g = ctx.createGain();
  g.gain.value = value;
  return g;
}

// Makes the context and the graph: master -> low-pass -> compressor -> out,
// with a reverb from the low-pass back into the compressor (fed while
// something sounds, above), and the effects and music buses into master. Returns the context, or null for good when
// the page has no Web Audio or building fails. `more` builds further voices
// that count as part of the graph.
export function openContext(more = () => {}) {
  if (dead) return null;
  if (graph.ctx) return graph.ctx;
  let ctx = null;
  try {
    ctx = makeContext();
    if (!ctx) throw new Error('no Web Audio');
    const master = gainNode(ctx, muted ? 0 : MASTER_VOLUME);
    // Always stereo: otherwise the filters and the compressor after it would
    // switch between mono and stereo as the tracks start and stop, and each
    // switch restarts their state with a click.
    master.channelCount = 2;
    master.channelCountMode = 'explicit';
    master.channelInterpretation = 'speakers';
    const lowPass = biquad(ctx, 'lowpass', 6000, 0.4);
    const comp = ctx.createDynamicsCompressor();
    comp.threshold.value = -16;
    comp.knee.value = 20;
    comp.ratio.value = 3.5;
    comp.attack.value = 0.008;
    comp.release.value = 0.25;
    master.connect(lowPass);
    lowPass.connect(comp);
    comp.connect(ctx.destination);
    const verbIn = biquad(ctx, 'highpass', 160);
    const verb = ctx.createConvolver();
    verb.buffer = makeImpulse(ctx);
    const verbOut = gainNode(ctx, 0.28);
    Object.assign(reverb, { from: lowPass, into: verbIn, fed: false, until: 0 });
    verbIn.connect(verb);
    verb.connect(verbOut);
    verbOut.connect(comp);
    const sfxBus = gainNode(ctx, sfxVolume);
    const musicBus = gainNode(ctx, musicVolume);
    sfxBus.connect(master);
    musicBus.connect(master);
    Object.assign(graph, { ctx, master, sfxBus, musicBus, noiseBuffer: makeNoise(ctx) });
    more(ctx);
    // A context builds each basic wave's table when an oscillator first takes
    // that type (7-9 ms each in WebKitGTK): here, with the graph, rather than
    // in the frame of the first effect that plays it.
    for (const wave of ['square', 'sawtooth', 'triangle']) ctx.createOscillator().type = wave;
    return ctx;
  } catch {
    dead = true;
    for (const key of Object.keys(graph)) graph[key] = null;
    try {
      quietly(ctx?.close());
    } catch { /* nothing more to free */ }
    return null;
  }
}

// The player quit: the context closes and nothing plays again.
export function closeContext() {
  const ctx = graph.ctx;
  dead = true;
  if (ctx) quietly(ctx.close());
}

export function suspendContext() {
  const ctx = liveCtx();
  if (ctx && ctx.state === 'running') quietly(ctx.suspend());
}

export function resumeContext() {
  const ctx = liveCtx();
  // WebKit also knows "interrupted"; any state but these two can resume.
  if (ctx && ctx.state !== 'running' && ctx.state !== 'closed') quietly(ctx.resume());
}
