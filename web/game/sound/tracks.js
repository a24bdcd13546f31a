// The two recorded music tracks. Each file is a 6 s lead-in followed by a
// loop whose last 6 s equal the lead-in, so a decoded track loops from the
// end of the lead-in with sample-exact loop points and no seam. A track that
// cannot be fetched or decoded plays through two media elements instead.
import { graph, liveCtx, gainNode, holdAt, quietly } from './engine.js';

export const MUS_VOL = 0.6;
export const MUS_EL_VOL = 0.7;
export const MUS_START_FADE = 5;

// What the music is doing; the scheduler and the element fallback share it.
export const music = {
  on: false,
  theme: 'calm',
};

function makeTrack(key, file, loopLength) {
  return {
    key, file, loopLength,
    leadIn: 0,
    buffer: null,
    requested: false,
    source: null,
    gain: null,
    startTime: 0,
    savedOffset: 0,
    playing: false,
    fadeLength: 0.4,
    fadeStart: 0,
    // The media-element fallback.
    els: null,
    active: 0,
    elVolume: 0,
    switchTimer: null,
    switchPending: false,
    startLead: 0.08,
    syncOffset: 0.04,
    phase: 0,
    samples: [],
    firstPass: true,
    checkAt: 0,
    crossfadeAt: 0,
    needsSeek: false,
    endedAt: 0,
    driftCheckAt: 0,
    rateTimer: null,
  };
}

export const musicTracks = {
  calm: makeTrack('calm', 'fresh_powder_loop_3min.wav', 180),
  // 64 bars of 81,920 samples at 48 kHz.
  av: makeTrack('av', 'fresh_powder_avalanche.wav', 5242880 / 48000),
};
export const trackList = () => [musicTracks.calm, musicTracks.av];

// Remainder that is never negative.
export const wrap = (x, n) => ((x % n) + n) % n;

// The part of the file before the loop, when it is more than a rounding.
function leadInOf(track, fileSeconds) {
  const extra = fileSeconds - track.loopLength;
  return extra > 0.5 ? extra : 0;
}

function decode(ctx, bytes) {
  // Older engines answer only through the callbacks.
  return new Promise((resolve, reject) => {
    const promise = ctx.decodeAudioData(bytes, resolve, reject);
    if (promise && typeof promise.then === 'function') promise.then(resolve, reject);
  });
}

// The body read piece by piece into one buffer of the announced length, as
// it arrives. Gathered only at its end instead, the engine copies the whole
// file (tens of megabytes) into a fresh buffer at once, a stall of several
// frames. Without a length or a stream the engine gathers it.
export async function readBody(response) {
  const length = Number(response.headers?.get?.('Content-Length'));
  if (!(length > 0) || typeof response.body?.getReader !== 'function') return response.arrayBuffer();
  const reader = response.body.getReader();
  let bytes = new Uint8Array(length);
  let filled = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (filled + value.length > bytes.length) {
      const grown = new Uint8Array(Math.max(bytes.length * 2, filled + value.length));
      grown.set(bytes.subarray(0, filled));
      bytes = grown;
    }
    bytes.set(value, filled);
    filled += value.length;
  }
  return filled === bytes.length ? bytes.buffer : bytes.slice(0, filled).buffer;
}

// A file's whole body; a file that is not there is an error. Run on the
// page, or as it stands in a worker, so it names nothing of this module.
async function fetchWhole(file, read) {
  const response = await fetch(file);
  if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
  return read(response);
}

// The same in a worker of its own, whose finished buffer comes back without
// a copy. Making a buffer of tens of megabytes zeroes and maps every page of
// it at once; on the page's thread that held up the first second of a run
// for a third of a second or more.
const bodyWorkerSource = () => `const readBody = ${readBody};
const fetchWhole = ${fetchWhole};
onmessage = async ({ data: url }) => {
  try {
    const bytes = await fetchWhole(url, readBody);
    postMessage({ bytes }, [bytes]);
  } catch (error) {
    postMessage({ failed: String(error && error.message || error) });
  }
};`;

// The worker could not run at all (no workers here, or none from a blob).
class NoWorker extends Error {}

let bodyWorkerUrl = null;
function fetchInWorker(file) {
  return new Promise((resolve, reject) => {
    let worker;
    let address;
    try {
      address = new URL(file, globalThis.location.href).href;
      bodyWorkerUrl ??= URL.createObjectURL(new Blob([bodyWorkerSource()], { type: 'text/javascript' }));
      worker = new Worker(bodyWorkerUrl);
    } catch (error) {
      reject(new NoWorker(String(error)));
      return;
    }
    worker.onmessage = ({ data }) => {
      worker.terminate();
      if (data.bytes) resolve(data.bytes);
      else reject(new Error(data.failed));
    };
    // The worker catches every failure of its own, so an error here means
    // it never ran.
    worker.onerror = (event) => {
      event.preventDefault?.();
      worker.terminate();
      reject(new NoWorker(event.message));
    };
    worker.postMessage(address);
  });
}

// A track file's whole body: read in a worker where the page can start one,
// else on the page (at once where there are no workers at all).
export function fetchBody(file) {
  if (typeof globalThis.Worker !== 'function') return fetchWhole(file, readBody);
  return fetchInWorker(file)
    .catch((error) => (error instanceof NoWorker ? fetchWhole(file, readBody) : Promise.reject(error)));
}

// Fetches and decodes a track once. Any failure switches it to the media
// elements.
export function trLoad(track) {
  const ctx = liveCtx();
  if (!ctx || track.requested) return;
  track.requested = true;
  const fallBack = () => {
    if (liveCtx()) trUseEl(track);
  };
  fetchBody(track.file)
    .then((bytes) => decode(ctx, bytes))
    .then((buffer) => decoded(track, buffer), fallBack)
    .catch(() => {});
}

// A track asked to play while it was loading starts with what is left of
// its fade, but never faster than an ordinary one.
export const remainingFade = (fadeLength, waited) => Math.max(0.4, fadeLength - waited);

function decoded(track, buffer) {
  const ctx = liveCtx();
  if (!ctx) return;
  track.buffer = buffer;
  track.leadIn = leadInOf(track, buffer.duration);
  if (track.playing && graph.musicOut) startSource(track, remainingFade(track.fadeLength, ctx.currentTime - track.fadeStart));
}

function startSource(track, fade) {
  const ctx = liveCtx();
  const t = ctx.currentTime;
  if (!track.gain) {
    track.gain = gainNode(ctx, 0);
    track.gain.connect(graph.musicOut);
  }
  const g = track.gain.gain;
  g.cancelScheduledValues(t);
  g.setValueAtTime(0, t);
  if (fade > 1) g.linearRampToValueAtTime(MUS_VOL * 0.25, t + 0.4 * fade);
  g.linearRampToValueAtTime(MUS_VOL, t + fade);
  // A source still fading out from a pause would play on under the new one.
  if (track.source) {
    try {
      track.source.stop(t);
    } catch { /* already ended */ }
  }
  const src = ctx.createBufferSource();
  src.buffer = track.buffer;
  src.loop = true;
  src.loopStart = track.leadIn;
  src.loopEnd = track.leadIn + track.loopLength;
  const offset = wrap(track.savedOffset, track.loopLength);
  src.connect(track.gain);
  src.start(t, track.leadIn + offset);
  track.source = src;
  track.startTime = t - offset;
}

// Plays a track from its saved position, fading in over `fade` seconds.
export function trPlay(track, fade = 0.4) {
  const ctx = liveCtx();
  if (!ctx || track.playing) return;
  track.playing = true;
  track.fadeLength = fade;
  track.fadeStart = ctx.currentTime;
  if (track.buffer && graph.musicOut) startSource(track, fade);
}

// Pauses a track, keeping its position in the loop, with a 0.3 s fade.
export function trPause(track) {
  if (!track.playing) return;
  track.playing = false;
  const ctx = liveCtx();
  if (!ctx || !track.source) return;
  const t = ctx.currentTime;
  track.savedOffset = wrap(t - track.startTime, track.loopLength);
  holdAt(track.gain.gain, t);
  track.gain.gain.linearRampToValueAtTime(0, t + 0.3);
  track.source.stop(t + 0.32);
}

// Back to the loop start; the media elements start afresh.
export function trRewind(track) {
  track.savedOffset = 0;
  if (track.els) resetEls(track);
}

export function cancelSwitch(track) {
  clearTimeout(track.switchTimer);
  track.switchTimer = null;
  track.switchPending = false;
  track.phase = 0;
  track.samples = [];
}

function resetEls(track) {
  cancelSwitch(track);
  for (const el of track.els) el.pause();
  track.active = 0;
  track.needsSeek = true;
}

export const elementWarning = (file) => `Murlo Varnek: could not load ${file} (put it in the same folder as this page)`;

// The fallback: two media elements on the file, silent until the frame's
// sync gives them a volume.
export function trUseEl(track) {
  if (track.els) return;
  const els = [0, 1].map(() => {
    const el = new Audio();
    el.preload = 'auto';
    el.volume = 0;
    el.addEventListener('error', () => console.warn(elementWarning(track.file)));
    // A streamed file may learn its length only later.
    const measure = () => {
      if (Number.isFinite(el.duration)) track.leadIn = leadInOf(track, el.duration);
    };
    el.addEventListener('loadedmetadata', measure);
    el.addEventListener('durationchange', measure);
    el.src = track.file;
    return el;
  });
  track.els = els;
  track.active = 0;
  track.elVolume = 0;
  track.needsSeek = true;
}

// Stops every media element for good (the player quit).
export function silenceEls() {
  for (const track of trackList()) {
    if (!track.els) continue;
    cancelSwitch(track);
    for (const el of track.els) {
      try {
        el.pause();
      } catch { /* nothing to stop */ }
    }
  }
}

export function playEl(el) {
  try {
    quietly(el.play());
  } catch { /* refused: it stays paused and is asked again */ }
}
