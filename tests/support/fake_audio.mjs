// A recording stand-in for the page's Web Audio under node: every node the
// game makes is kept with its kind, its connections, its start and stop
// times, and every automation call on its parameters, so a test can read the
// graph and the envelopes a sound made. Time moves only when a test sets
// `currentTime`.

export class FakeParam {
  constructor(value) {
    this.value = value;
    this.defaultValue = value;
    this.events = [];
  }
  setValueAtTime(v, t) { this.events.push(['set', v, t]); this.value = v; return this; }
  linearRampToValueAtTime(v, t) { this.events.push(['linear', v, t]); return this; }
  exponentialRampToValueAtTime(v, t) {
    // The platform refuses these; a recipe that asks for one is wrong.
    if (!(v > 0) && !(v < 0)) throw new RangeError('exponential ramp to 0');
    this.events.push(['exp', v, t]);
    return this;
  }
  setTargetAtTime(v, t, tc) { this.events.push(['target', v, t, tc]); return this; }
  cancelScheduledValues(t) { this.events.push(['cancel', t]); return this; }
  cancelAndHoldAtTime(t) { this.events.push(['hold', t]); return this; }
  // The events after the last cancel, without the cancel itself.
  get schedule() {
    const from = this.events.findLastIndex((e) => e[0] === 'cancel' || e[0] === 'hold');
    return this.events.slice(from + 1);
  }
  // The last target glide asked for: [value, time, time constant].
  get lastTarget() {
    const e = this.events.findLast((x) => x[0] === 'target');
    return e ? e.slice(1) : null;
  }
}

export class FakeNode {
  constructor(ctx, kind, params = {}) {
    this.context = ctx;
    this.kind = kind;
    this.outputs = [];
    this.disconnected = false;
    for (const [name, value] of Object.entries(params)) this[name] = new FakeParam(value);
    ctx.nodes.push(this);
  }
  connect(target) {
    if (this.context.closedThrows && this.context.state === 'closed') throw new Error('closed');
    this.outputs.push(target);
    return target;
  }
  // From one target, or from all of them.
  disconnect(target) {
    if (target === undefined) {
      this.outputs = [];
      this.disconnected = true;
    } else {
      this.outputs = this.outputs.filter((o) => o !== target);
    }
  }
}

class FakeSource extends FakeNode {
  constructor(ctx, kind, params) {
    super(ctx, kind, params);
    this.startAt = null;
    this.stopAt = null;
  }
  start(when = 0, offset) {
    if (this.startAt !== null) throw new Error('started twice');
    this.startAt = when;
    this.offset = offset;
  }
  stop(when = 0) { this.stopAt = when; }
}

export class FakeBuffer {
  constructor(channels, length, sampleRate) {
    this.numberOfChannels = channels;
    this.length = length;
    this.sampleRate = sampleRate;
    this.duration = length / sampleRate;
    this.data = [];
  }
  // Made when first read: a decoded track is long.
  getChannelData(i) { return (this.data[i] ??= new Float32Array(this.length)); }
}

export class FakeAudioContext {
  constructor(options = {}) {
    if (FakeAudioContext.refuse?.(options)) throw new Error('refused');
    FakeAudioContext.made.push(this);
    this.options = options;
    this.sampleRate = options.sampleRate ?? 44100;
    this.currentTime = 0;
    this.state = 'running';
    this.nodes = [];
    this.calls = [];
    this.destination = new FakeNode(this, 'destination');
    // How a decode answers: a function of the bytes (default: a buffer whose
    // length is the byte count / 4 frames of stereo 16-bit PCM).
    this.decode = async (bytes) => new FakeBuffer(2, bytes.byteLength / 4, 48000);
    // Decodes also answer through the callbacks, as older engines do.
  }
  createGain() { return new FakeNode(this, 'gain', { gain: 1 }); }
  createBiquadFilter() {
    const n = new FakeNode(this, 'biquad', { frequency: 350, Q: 1, gain: 0, detune: 0 });
    n.type = 'lowpass';
    return n;
  }
  createDynamicsCompressor() {
    return new FakeNode(this, 'compressor', { threshold: -24, knee: 30, ratio: 12, attack: 0.003, release: 0.25 });
  }
  createConvolver() {
    const n = new FakeNode(this, 'convolver');
    n.buffer = null;
    n.normalize = true;
    return n;
  }
  createOscillator() {
    const n = new FakeSource(this, 'oscillator', { frequency: 440, detune: 0 });
    n.type = 'sine';
    n.setPeriodicWave = (wave) => { n.wave = wave; n.type = 'custom'; };
    return n;
  }
  createBufferSource() {
    const n = new FakeSource(this, 'bufferSource', { playbackRate: 1, detune: 0 });
    n.buffer = null;
    n.loop = false;
    n.loopStart = 0;
    n.loopEnd = 0;
    return n;
  }
  createBuffer(channels, length, rate) { return new FakeBuffer(channels, length, rate); }
  createPeriodicWave(real, imag) { return { real: Float32Array.from(real), imag: Float32Array.from(imag) }; }
  decodeAudioData(bytes, ok, fail) {
    this.calls.push('decode');
    const answer = this.decode(bytes);
    answer.then(ok, fail ?? (() => {}));
    return answer;
  }
  suspend() { this.calls.push('suspend'); if (this.state !== 'closed') this.state = 'suspended'; return Promise.resolve(); }
  resume() { this.calls.push('resume'); if (this.state !== 'closed') this.state = 'running'; return Promise.resolve(); }
  close() { this.calls.push('close'); this.state = 'closed'; return Promise.resolve(); }

  // Test helpers.
  since(mark) { return this.nodes.slice(mark); }
  ofKind(kind, nodes = this.nodes) { return nodes.filter((n) => n.kind === kind); }
  // Every node that `node` feeds, directly or not.
  downstream(node, seen = new Set()) {
    for (const out of node.outputs ?? []) {
      if (seen.has(out)) continue;
      seen.add(out);
      this.downstream(out, seen);
    }
    return seen;
  }
  // The chain of first outputs from `node` on: [node, next, ...].
  chain(node) {
    const list = [node];
    for (let n = node; n.outputs?.length && list.length < 32; n = n.outputs[0]) list.push(n.outputs[0]);
    return list;
  }
}
FakeAudioContext.made = [];
FakeAudioContext.refuse = null;

// A media element stand-in for the music fallback: it plays only when told,
// and its time moves when a test moves it.
export class FakeMediaElement {
  constructor(src) {
    FakeMediaElement.made.push(this);
    this.src = src;
    this.preload = '';
    this.volume = 1;
    this.currentTime = 0;
    this.duration = NaN;
    this.readyState = 0;
    this.paused = true;
    this.ended = false;
    this.playbackRate = 1;
    this.listeners = {};
    this.plays = 0;
  }
  addEventListener(type, fn) { (this.listeners[type] ??= []).push(fn); }
  emit(type) { for (const fn of this.listeners[type] ?? []) fn({ type, target: this }); }
  play() { this.paused = false; this.ended = false; this.plays += 1; return Promise.resolve(); }
  pause() { this.paused = true; }
  // Metadata arrives: the duration is known.
  loadMeta(duration) { this.duration = duration; this.readyState = 1; this.emit('loadedmetadata'); }
}
FakeMediaElement.made = [];

// Installs the stand-ins as the page's globals; returns a function that puts
// the old ones back.
export function installFakeAudio() {
  const keep = { AudioContext: globalThis.AudioContext, Audio: globalThis.Audio };
  FakeAudioContext.made = [];
  FakeAudioContext.refuse = null;
  FakeMediaElement.made = [];
  globalThis.AudioContext = FakeAudioContext;
  globalThis.Audio = FakeMediaElement;
  return () => Object.assign(globalThis, keep);
}
