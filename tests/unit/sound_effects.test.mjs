// The audio graph, the effect voices and the volumes, on a recording stand-in
// for Web Audio.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeAudio, FakeAudioContext } from '../support/fake_audio.mjs';
import * as engine from '../../web/game/sound/engine.js';
import { SFX, sfx, tone, noise } from '../../web/game/sound/effects.js';
import { buildSwish, buildAurora, swishStep, auroraStep, sawSound, voiceNodes } from '../../web/game/sound/voices.js';
import { avBoom, barChord, barRoot, AV_BAR } from '../../web/game/sound/avalanche_hits.js';

installFakeAudio();
const stored = new Map();
globalThis.localStorage = {
  getItem: (k) => (stored.has(k) ? stored.get(k) : null),
  setItem: (k, v) => stored.set(k, String(v)),
  removeItem: (k) => stored.delete(k),
};

// Asked for 48 kHz; an engine that refuses that rate gets its own.
FakeAudioContext.refuse = (options) => options.sampleRate === 48000;
const ctx = engine.openContext((c) => {
  buildSwish(c);
  buildAurora(c);
});
FakeAudioContext.refuse = null;
const { graph } = engine;
const close = (a, b, eps = 1e-9) => Math.abs(a - b) <= eps;

// The nodes one call made, and their sources with the chain each feeds.
function made(fn) {
  const mark = ctx.nodes.length;
  fn();
  const nodes = ctx.since(mark);
  const sources = nodes.filter((n) => n.kind === 'oscillator' || n.kind === 'bufferSource');
  return { nodes, sources, chains: sources.map((s) => ctx.chain(s)) };
}

test('the graph: master, low-pass, compressor, reverb and the two buses, at the default rate when 48 kHz is refused', () => {
  assert.ok(ctx, 'a context');
  assert.equal(FakeAudioContext.made.length, 1);
  assert.deepEqual(FakeAudioContext.made[0].options, {});
  assert.deepEqual(ctx.chain(graph.master).map((n) => n.kind), ['gain', 'biquad', 'compressor', 'destination']);
  assert.equal(graph.master.gain.value, engine.MASTER_VOLUME);
  // Stereo whatever plays: a mono-stereo switch downstream would click.
  assert.deepEqual([graph.master.channelCount, graph.master.channelCountMode], [2, 'explicit']);
  const [, lowPass, comp] = ctx.chain(graph.master);
  assert.deepEqual([lowPass.type, lowPass.frequency.value, lowPass.Q.value], ['lowpass', 6000, 0.4]);
  assert.deepEqual([comp.threshold.value, comp.knee.value, comp.ratio.value, comp.attack.value, comp.release.value],
    [-16, 20, 3.5, 0.008, 0.25]);
  assert.deepEqual(lowPass.outputs, [comp], 'the reverb is fed only once something sounds');
  engine.soundUntil(ctx.currentTime + 1);
  const verb = ctx.chain(lowPass.outputs[1]);
  assert.deepEqual(verb.map((n) => n.kind), ['biquad', 'convolver', 'gain', 'compressor', 'destination']);
  assert.deepEqual([verb[0].type, verb[0].frequency.value, verb[2].gain.value], ['highpass', 160, 0.28]);
  assert.ok(verb[3] === comp);
  // The impulse: 1.5 s of stereo noise, faded in from silence and dying away.
  const impulse = verb[1].buffer;
  assert.deepEqual([impulse.numberOfChannels, impulse.length], [2, 1.5 * ctx.sampleRate]);
  for (let ch = 0; ch < 2; ch++) {
    const data = impulse.getChannelData(ch);
    const rms = (from, to) => Math.sqrt(data.slice(from, to).reduce((s, x) => s + x * x, 0) / (to - from));
    assert.equal(Math.abs(data[0]), 0);
    assert.ok(rms(2000, 6000) > 20 * rms(data.length - 4000, data.length), 'decays');
    assert.ok(data.every((x) => Math.abs(x) < 1));
  }
  for (const bus of [graph.sfxBus, graph.musicBus]) {
    assert.ok(bus.outputs[0] === graph.master);
    assert.equal(bus.gain.value, 0.5);
  }
  assert.equal(graph.noiseBuffer.length, 2 * ctx.sampleRate);
});

test('effect recipes: voices, filters, glides and envelopes', () => {
  // [name, voices as [kind, filter or wave, from Hz, to Hz, start delay, length]]
  const cases = [
    ['crash', [['noise', 'lowpass', 700, 700, 0, 0.35], ['tone', 'square', 140, 40, 0, 0.3]]],
    ['jump', [['noise', 'bandpass', 2500, 2500, 0, 0.4], ['tone', 'sine', 300, 700, 0, 0.25]]],
    ['yelp', [['tone', 'triangle', 900, 1500, 0, 0.12], ['tone', 'triangle', 1300, 700, 0.1, 0.14]]],
    ['flip', [523, 659, 784, 1047].map((f, i) => ['tone', 'triangle', f, f, 0.08 * i, 0.18])],
    ['throw', [['tone', 'triangle', 520, 240, 0, 0.14], ['noise', 'bandpass', 2200, 2200, 0, 0.08]]],
  ];
  ctx.currentTime = 10;
  for (const [name, voices] of cases) {
    const { sources, chains } = made(() => sfx(name));
    assert.equal(sources.length, voices.length, name);
    voices.forEach(([kind, shape, f1, f2, delay, length], i) => {
      const src = sources[i];
      const t = 10 + delay;
      const gain = chains[i].find((n) => n.kind === 'gain');
      assert.ok(chains[i].includes(graph.sfxBus), `${name} ${i} plays into the effects bus`);
      if (kind === 'tone') {
        assert.equal(src.type, shape);
        assert.deepEqual(src.frequency.events, [['set', f1, t], ['exp', Math.max(20, f2), t + length]]);
        assert.ok(close(src.startAt, t) && close(src.stopAt, t + length + 0.02));
        const [attack, peak, decay, end] = gain.gain.events;
        assert.deepEqual(attack, ['set', 0.0001, t]);
        assert.ok(peak[0] === 'linear' && close(peak[2], t + Math.min(0.006, length / 3)));
        assert.deepEqual(decay, ['exp', 0.001, t + length]);
        assert.ok(end[0] === 'linear' && end[1] === 0 && close(end[2], t + length + 0.012));
      } else {
        const filter = chains[i][1];
        assert.deepEqual([src.buffer, src.loop], [graph.noiseBuffer, true]);
        assert.ok(src.offset >= 0 && src.offset < 1, 'a random offset in the first second');
        assert.deepEqual([filter.type, filter.frequency.value], [shape, f1]);
        assert.ok(close(src.stopAt, t + length + 0.05));
        const [, rise, fall, end] = gain.gain.events;
        assert.ok(close(rise[2], t + Math.min(0.03, length / 4)));
        assert.deepEqual(fall, ['exp', 0.0005, t + length]);
        assert.ok(close(end[2], t + length + 0.03) && end[1] === 0);
      }
    });
  }
});

test('every effect schedules sane voices; the sixteen names are there', () => {
  assert.deepEqual(Object.keys(SFX).sort(), ['ach', 'alarm', 'bell', 'boom', 'bump', 'crash', 'flip', 'heli', 'hop',
    'jump', 'land', 'pick', 'rumble', 'throw', 'thunder', 'yelp']);
  const counts = { alarm: 10, heli: 28, thunder: 7, ach: 4, hop: 1 };
  for (const name of Object.keys(SFX)) {
    const { sources } = made(() => sfx(name));
    if (counts[name]) assert.equal(sources.length, counts[name], name);
    for (const s of sources) assert.ok(s.stopAt > s.startAt && s.startAt >= ctx.currentTime, name);
  }
  const heli = made(() => sfx('heli')).sources;
  assert.ok(close(heli.at(-1).startAt, ctx.currentTime + 0.13 * 13), 'the last beat of the helicopter');
  assert.deepEqual(made(() => sfx('no such sound')).nodes, []);
});

test('mute: master at 0 and no effect made; unmuting brings the master back', () => {
  engine.setMuted(true);
  assert.deepEqual(graph.master.gain.schedule, [['set', 0, ctx.currentTime]]);
  assert.deepEqual(made(() => sfx('crash')).nodes, []);
  engine.setMuted(false);
  assert.deepEqual(graph.master.gain.schedule, [['set', engine.MASTER_VOLUME, ctx.currentTime]]);
  assert.equal(made(() => sfx('crash')).sources.length, 2);
});

test('tone and noise clamp and default as the callers expect', () => {
  const low = made(() => tone(50, 5, 0.2, 'sine', 0.3)).sources[0];
  assert.equal(low.frequency.events[1][1], 20, 'never glides below 20 Hz');
  const { chains } = made(() => noise(0.2, 300, 0.3));
  assert.equal(chains[0][1].type, 'lowpass', 'low-pass unless named');
  const late = made(() => noise(0.2, 300, 0.3, 'highpass', 1.5)).sources[0];
  assert.ok(close(late.startAt, ctx.currentTime + 1.5));
});

test('stored volumes: numbers in 0..1 are kept, anything else is the default', () => {
  const cases = [['0.25', 0.25], ['1', 1], ['0', 0], [null, 0.5], ['', 0.5], ['  ', 0.5], ['loud', 0.5],
    ['-0.1', 0.5], ['1.5', 0.5], ['NaN', 0.5], ['Infinity', 0.5], ['0x1', 1]];
  for (const [text, want] of cases) {
    if (text === null) stored.delete('murloski-vsfx');
    else stored.set('murloski-vsfx', text);
    engine.loadAudioSettings();
    assert.equal(engine.sfxVolume, want, JSON.stringify(text));
  }
  engine.setMusicVolume(0.37);
  assert.equal(stored.get('murloski-vmus'), '0.37');
  assert.deepEqual(graph.musicBus.gain.schedule, [['set', 0.37, ctx.currentTime]]);
  engine.setSfxVolume(0.8);
  assert.equal(stored.get('murloski-vsfx'), '0.8');
  assert.equal(graph.sfxBus.gain.schedule.at(-1)[1], 0.8);
});

test('swish and aurora: gains glide to the speed and the mood, and repeat requests are not piled up', () => {
  const swish = voiceNodes.swishGain.gain;
  const before = swish.events.length;
  swishStep(true, 130, false, 0.4);
  assert.deepEqual(swish.lastTarget, [0.005, ctx.currentTime, 0.08]);
  assert.deepEqual(voiceNodes.swishFilter.frequency.lastTarget, [2000, ctx.currentTime, 0.08]);
  assert.deepEqual(graph.musicBus.gain.lastTarget, [0.4, ctx.currentTime, 0.5]);
  swishStep(true, 130, false, 0.4);
  assert.equal(swish.events.length, before + 1, 'the same target is not asked twice');
  swishStep(true, 400, true, 0.4);
  assert.ok(close(swish.lastTarget[0], 1.6 * 0.0017), 'capped at 1.6 and softer while invincible');
  swishStep(false, 400, false, 0.4);
  assert.equal(swish.lastTarget[0], 0);

  const pad = voiceNodes.auGain.gain;
  const chime = () => made(() => auroraStep(true, false)).sources;
  ctx.currentTime = 20;
  const first = chime();
  assert.deepEqual(pad.lastTarget, [0.05, 20, 1.2]);
  assert.equal(first.length, 1, 'a chime when the pad comes on');
  assert.ok([523, 659, 784, 880].includes(first[0].frequency.events[0][1]));
  assert.equal(chime().length, 0, 'not again within 4 s');
  ctx.currentTime = 29.01;
  assert.equal(chime().length, 1, 'again within 9 s');
  auroraStep(false, false);
  assert.deepEqual(pad.lastTarget, [0, 29.01, 0.6]);
  // Six partials of two detuned sines each, every one breathing with its LFO.
  const partials = ctx.nodes.filter((n) => n.kind === 'oscillator' && n.detune.value !== 0 && n.startAt === 0
    && n.type === 'sine');
  assert.equal(partials.length, 12);
  assert.deepEqual(partials.map((p) => p.outputs[0].gain.value),
    [0.25, 0.25, 0.225, 0.225, 0.175, 0.175, 0.175, 0.175, 0.1, 0.1, 0.05, 0.05]);
});

test('chainsaw engine: made on first use, then glides with the speed', () => {
  const none = made(() => sawSound(false, 100));
  assert.deepEqual(none.nodes, [], 'nothing until it is first needed');
  const { sources } = made(() => sawSound(true, 180));
  assert.deepEqual(sources.map((s) => s.type).sort(), ['sawtooth', 'square', 'square', undefined].sort());
  const { saw, square, lfo, lowPass, engine: out } = voiceNodes.saw;
  assert.deepEqual(out.gain.lastTarget.slice(0, 1).concat(out.gain.lastTarget[2]), [0.2, 0.05]);
  assert.equal(saw.frequency.lastTarget[0], 100);
  assert.ok(close(square.frequency.lastTarget[0], 201));
  assert.equal(lfo.frequency.lastTarget[0], 33);
  assert.equal(lowPass.frequency.lastTarget[0], 1800);
  assert.equal(square.detune.value, 14);
  sawSound(false, 180);
  assert.deepEqual([out.gain.lastTarget[0], out.gain.lastTarget[2], saw.frequency.lastTarget[0],
    square.frequency.lastTarget[0], lfo.frequency.lastTarget[0], lowPass.frequency.lastTarget[0]], [0, 0.09, 70, 140, 12, 500]);
  assert.equal(made(() => sawSound(true, 90)).nodes.length, 0, 'made once');
});

test('the reverb is fed from when a voice is made until it has sounded; the pad reaches the bus only while heard', () => {
  const [, lowPass, comp] = ctx.chain(graph.master);
  const fed = () => lowPass.outputs.length === 2;
  // [what sounds, made at t, still fed at t + this, resting at t + this]
  const cases = [
    ['an effect', () => sfx('bump'), 0.14, 0.16],
    ['a tone a second ahead', () => tone(300, 300, 0.2, 'sine', 0.2, 1), 1.2, 1.23],
    ['the swish, skiing and then stopped', () => { swishStep(true, 130, false, 0.5); swishStep(false, 0, false, 0.5); }, 0.47, 0.49],
    ['the chainsaw engine, run up and then idled', () => { sawSound(true, 180); sawSound(false, 180); }, 0.53, 0.55],
    ['an avalanche hit', () => avBoom(61.74, 0.1), 1.24, 1.26],
  ];
  let t = 100;
  for (const [what, sound, sounding, silent] of cases) {
    ctx.currentTime = t;
    engine.restReverb();
    assert.ok(!fed() && !engine.reverbFed(), `${what}: resting before`);
    sound();
    assert.ok(fed() && lowPass.outputs.includes(ctx.chain(graph.master)[1].outputs[1]), `${what}: fed as it is made`);
    ctx.currentTime = t + sounding;
    engine.restReverb();
    assert.ok(fed(), `${what}: fed while it sounds`);
    ctx.currentTime = t + silent;
    engine.restReverb();
    assert.ok(!fed(), `${what}: resting after`);
    assert.deepEqual(lowPass.outputs, [comp], `${what}: the dry path stays`);
    t += 10;
  }
  // The pad: on the bus and feeding the reverb while the aurora shows, off
  // the bus once its fade has fallen silent (six time constants of 0.6 s).
  const onBus = () => voiceNodes.auGain.outputs.includes(graph.sfxBus);
  ctx.currentTime = t;
  auroraStep(false, false);
  assert.ok(!onBus());
  auroraStep(true, false);
  assert.ok(onBus() && fed());
  ctx.currentTime = t + 1;
  auroraStep(true, false);
  auroraStep(false, false);
  ctx.currentTime = t + 4.5;
  auroraStep(false, false);
  engine.restReverb();
  assert.ok(onBus() && fed(), 'heard while it fades');
  ctx.currentTime = t + 4.61;
  auroraStep(false, false);
  engine.restReverb();
  assert.ok(!onBus() && !fed());
  auroraStep(true, false);
  assert.deepEqual(voiceNodes.auGain.outputs, [graph.sfxBus], 'back on the bus, once');
});

test('avalanche hit: three voices through a 320 Hz low-pass into the effects before any music', () => {
  ctx.currentTime = 40;
  const { nodes, sources } = made(() => avBoom(61.74, 0.1));
  const [sine, tri, thump] = sources;
  const out = nodes.find((n) => n.kind === 'gain' && n.gain.value === 0.5);
  assert.ok(out.outputs[0] === graph.sfxBus, 'into the effects bus');
  assert.deepEqual(sine.frequency.events, [['set', 61.74, 40.1], ['exp', 61.74 * 0.8, 40.1 + 0.6]]);
  const env = (src) => ctx.chain(src).find((n) => n.kind === 'gain').gain.events;
  assert.deepEqual(env(sine).map((e) => e[1]), [0.0001, 0.9, 0.001, 0]);
  assert.ok(close(env(sine)[2][2], 41) && close(sine.stopAt, 41.05));
  assert.equal(tri.frequency.events[0][1], 61.74 * 2);
  assert.ok(close(tri.stopAt, 40.6) && close(thump.stopAt, 41.25));
  assert.equal(ctx.chain(thump)[1].frequency.value, 140);
});

test('the avalanche bars: chord and root of every bar of the 64', () => {
  // Eight blocks of eight bars; blocks 1, 5 and 7 play the second progression.
  const first = 'Bm G D A Bm G D A';
  const second = 'G A F#m Bm G A F#m Bm';
  const blocks = [first, second, first, first, first, second, first, second];
  const want = blocks.join(' ').split(' ');
  const roots = { Bm: 61.74, G: 49, D: 73.42, A: 55, 'F#m': 46.25 };
  for (let k = 0; k < 64; k++) {
    assert.equal(barChord(k), want[k], `bar ${k}`);
    assert.equal(barRoot(k), roots[want[k]]);
    assert.equal(barChord(k + 64), want[k], 'the loop repeats');
  }
  assert.ok(close(AV_BAR * 64 * 48000, 5242880, 1e-6), 'the 64 bars are the loop');
});
