// The music on a recording stand-in for Web Audio: the tracks' loop layout,
// their fades, the theme changes of the scheduler and the chiptune's notes.
// The tests follow one another on one context, as a run would.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeAudio, FakeBuffer } from '../support/fake_audio.mjs';
import * as engine from '../../web/game/sound/engine.js';
import { musicTracks, music, trPause, trPlay, remainingFade, MUS_VOL } from '../../web/game/sound/tracks.js';
import { startMusic, stopMusic, musicTick, setThemeSource, avTrackPos, avRumbleReady, chaseState }
  from '../../web/game/sound/music.js';
import { midiToHz, pulseWave, playStep, CHASE_STEP, mTone } from '../../web/game/sound/chiptune.js';

installFakeAudio();
const ctx = engine.openContext();
const { graph } = engine;
const close = (a, b, eps = 1e-9) => Math.abs(a - b) <= eps;
const flush = () => new Promise((r) => setImmediate(r));

// Fetches wait until the test answers them; decodes give a buffer of the
// file's length in frames.
const FRAMES = { 'fresh_powder_loop_3min.wav': 8_928_000, 'fresh_powder_avalanche.wav': 5_530_880 };
const pending = new Map();
globalThis.fetch = (file) => new Promise((resolve) => pending.set(file, resolve));
const answer = (file) => pending.get(file)({ ok: true, status: 200, arrayBuffer: async () => ({ file }) });
ctx.decode = async ({ file }) => new FakeBuffer(2, FRAMES[file], 48000);

let wanted = 'calm';
setThemeSource(() => wanted);
const sourcesOf = (track) => ctx.ofKind('bufferSource').filter((s) => s.buffer === track.buffer && s.buffer);
const made = (fn) => {
  const mark = ctx.nodes.length;
  fn();
  return ctx.since(mark);
};
// Runs the 25 ms timer's ticks by hand while the audio clock moves.
function tickFor(seconds, each = () => {}) {
  for (let i = 0; i < Math.round(seconds / 0.025); i++) {
    ctx.currentTime += 0.025;
    musicTick();
    each();
  }
}

test('midiToHz, the pulse waves and one chiptune note', () => {
  for (const [m, hz] of [[69, 440], [81, 880], [57, 220], [60, 261.6256], [45, 110], [83, 987.7666]]) {
    assert.ok(close(midiToHz(m), hz, 1e-4), `${m}`);
  }
  const wave = pulseWave(ctx, 0.25);
  assert.equal(wave.imag.length, 32);
  assert.ok(wave.real.every((x) => x === 0) && wave.imag[0] === 0);
  assert.ok(close(wave.imag[1], (2 / Math.PI) * Math.sin(Math.PI / 4), 1e-7));
  assert.ok(close(wave.imag[4], 0, 1e-7), 'a quarter duty has no fourth harmonic');
  graph.musicOut = ctx.createGain();
  const [osc, gain] = made(() => mTone(2, 69, 0.3, 0.11, 'square', 0.75, true));
  assert.deepEqual(osc.frequency.events, [['set', 440 * 0.96, 2], ['linear', 440, 2.025]]);
  assert.deepEqual(gain.gain.events.map((e) => e[0] + e[1]), ['set0', 'linear0.11', `linear${0.11 * 0.75}`, 'linear0']);
  assert.ok(close(gain.gain.events[2][2], 2.12) && close(gain.gain.events[3][2], 2.3) && close(osc.stopAt, 2.32));
  graph.musicOut = null;
});

test('the run starts the calm track over its 5 s fade once it decodes, looping past the lead-in', async () => {
  ctx.currentTime = 100;
  startMusic();
  assert.equal(music.on, true);
  assert.deepEqual([...pending.keys()].sort(), ['fresh_powder_avalanche.wav', 'fresh_powder_loop_3min.wav']);
  assert.deepEqual(graph.musicOut.gain.events, [['cancel', 100], ['set', 0, 100], ['linear', 0.55, 100.4]]);
  // Decoding finishes 3 s into the fade: the rest of it, 2 s, is left.
  ctx.currentTime = 103;
  answer('fresh_powder_loop_3min.wav');
  answer('fresh_powder_avalanche.wav');
  await flush();
  const calm = musicTracks.calm;
  assert.equal(calm.leadIn, 6);
  const [src] = sourcesOf(calm);
  assert.deepEqual([src.loop, src.loopStart, src.loopEnd, src.startAt, src.offset], [true, 6, 186, 103, 6]);
  assert.deepEqual(calm.gain.gain.schedule, [['set', 0, 103], ['linear', MUS_VOL * 0.25, 103.8], ['linear', MUS_VOL, 105]]);
  assert.ok(close(musicTracks.av.leadIn, 6, 1e-9));
  assert.equal(sourcesOf(musicTracks.av).length, 0, 'the avalanche track waits');
  // The rule for a late decode, at its edges.
  for (const [fade, waited, left] of [[5, 0, 5], [5, 3, 2], [5, 4.6, 0.4], [5, 9, 0.4], [0.4, 1, 0.4]]) {
    assert.ok(close(remainingFade(fade, waited), left), `${fade} ${waited}`);
  }
});

test('a paused track keeps its place in the loop and comes back there', () => {
  const calm = musicTracks.calm;
  ctx.currentTime = 103 + 190; // 10 s past one turn of the loop
  trPause(calm);
  assert.ok(close(calm.savedOffset, 10, 1e-6));
  const old = sourcesOf(calm)[0];
  assert.ok(close(old.stopAt, ctx.currentTime + 0.32));
  assert.deepEqual(calm.gain.gain.schedule.map((e) => e[0]), ['set', 'linear']);
  assert.equal(calm.gain.gain.schedule[1][1], 0);
  ctx.currentTime += 0.1;
  trPlay(calm);
  const [, again] = sourcesOf(calm);
  assert.ok(close(again.offset, 16, 1e-6), 'the lead-in plus the saved place');
  assert.equal(old.stopAt, ctx.currentTime, 'the old source, still fading, stops under the new one');
  assert.deepEqual(calm.gain.gain.schedule, [['set', 0, ctx.currentTime], ['linear', MUS_VOL, ctx.currentTime + 0.4]]);
  trPlay(calm);
  assert.equal(sourcesOf(calm).length, 2, 'playing already: nothing new');
});

test('invincibility: the chiptune within one tick, the calm track again at the end of the bar', () => {
  const calm = musicTracks.calm;
  wanted = 'chase';
  const t0 = ctx.currentTime;
  tickFor(0.025);
  assert.equal(music.theme, 'chase');
  assert.equal(calm.playing, false);
  const kept = calm.savedOffset;
  assert.ok(chaseState.step >= 1 && chaseState.nextTime < ctx.currentTime + 0.15 + CHASE_STEP);
  // Invincibility ends mid-bar: the bar is played out.
  tickFor(5 * CHASE_STEP);
  assert.ok(chaseState.step > 4 && chaseState.step < 16);
  wanted = 'calm';
  let leftAt = null;
  tickFor(2, () => {
    if (leftAt === null && music.theme === 'calm') leftAt = { step: chaseState.step, time: ctx.currentTime };
  });
  assert.equal(leftAt.step, 16, 'left on the bar line');
  const barLine = t0 + 0.025 + 0.05 + 16 * CHASE_STEP;
  assert.ok(leftAt.time <= barLine && leftAt.time > barLine - 0.15 - 0.026, `left at ${leftAt.time}, bar at ${barLine}`);
  const resumed = sourcesOf(calm).at(-1);
  assert.ok(close(resumed.offset, 6 + kept, 1e-6), 'from where it stopped');
  assert.equal(calm.playing, true);
});

test('the chiptune steps: melody with its echo, bass, arpeggio, drums and hats', () => {
  graph.musicOut ??= ctx.createGain();
  const d = CHASE_STEP;
  const notes = (nodes) => nodes.filter((n) => n.kind === 'oscillator')
    .map((o) => [o.type === 'custom' ? 'pulse' : o.type, Math.round(o.frequency.events.at(-1)[1] * 100) / 100,
      Math.round((o.startAt - 50) / d * 100) / 100]);
  const noises = (nodes) => ctx.ofKind('biquad', nodes).map((f) => f.frequency.value);
  // Step 0: melody "1" (A4) sliding in and its echo three steps later, the
  // bass on A2, the arpeggio's first note, a kick, a hat and the cymbal.
  let nodes = made(() => playStep(0, 50, d, 0));
  assert.deepEqual(notes(nodes).sort(), [['pulse', 440, 0], ['pulse', 440, 3], ['triangle', 110, 0],
    ['pulse', 440, 0], ['sine', 40, 0]].sort());
  assert.deepEqual(noises(nodes).sort(), [5000, 7000]);
  // An odd loop adds the octave; step 1 rests and has only bass, arpeggio and hat.
  assert.ok(notes(made(() => playStep(0, 50, d, 1))).some(([w, f]) => w === 'square' && f === 880));
  nodes = made(() => playStep(1, 50, d, 0));
  assert.deepEqual(notes(nodes).map((n) => n.slice(0, 2)).sort(), [['pulse', 523.25], ['triangle', 110]].sort());
  // Bar 7, step 12: "9" (B5), bass E2 + 0, the snare roll and a kick.
  nodes = made(() => playStep(7 * 16 + 12, 50, d, 0));
  const f = notes(nodes).map((n) => n.slice(0, 2));
  assert.ok(f.some(([w, hz]) => w === 'pulse' && hz === 987.77));
  assert.ok(f.some(([w, hz]) => w === 'triangle' && hz === 82.41));
  assert.ok(f.some(([w, hz]) => w === 'triangle' && hz === 110), 'the snare body falls to 110 Hz');
  assert.ok(noises(nodes).includes(1800));
  // Bar 7, step 13: still the roll, no kick.
  nodes = made(() => playStep(7 * 16 + 13, 50, d, 0));
  assert.ok(noises(nodes).includes(1800));
  assert.ok(!notes(nodes).some(([w]) => w === 'sine'));
});

test('the avalanche takes over at the next bar line, from the start of its loop, and gives its place', () => {
  const av = musicTracks.av;
  wanted = 'chase';
  tickFor(0.1);
  assert.equal(music.theme, 'chase');
  assert.equal(avTrackPos(), null);
  tickFor(3 * CHASE_STEP);
  wanted = 'av';
  tickFor(0.025);
  assert.equal(music.theme, 'chase', 'not mid-bar');
  let tookOver = false;
  tickFor(2, () => {
    if (!tookOver && music.theme === 'av') {
      tookOver = true;
      assert.equal(chaseState.step % 16, 0);
    }
  });
  assert.ok(tookOver);
  const [src] = sourcesOf(av);
  assert.deepEqual([src.loopStart, src.offset], [6, 6]);
  assert.ok(close(src.loopEnd, 5_530_880 / 48000, 1e-9));
  assert.ok(avRumbleReady());
  // Its place in the loop follows the audio clock and wraps.
  ctx.currentTime = src.startAt + 1.5;
  assert.ok(close(avTrackPos(), 1.5, 1e-6));
  ctx.currentTime = src.startAt + 5_242_880 / 48000 + 0.25;
  assert.ok(close(avTrackPos(), 0.25, 1e-6));
  engine.setMusicVolume(0);
  assert.equal(avTrackPos(), null, 'no rumble in time with music nobody hears');
  assert.equal(avRumbleReady(), false);
  engine.setMusicVolume(0.5);
});

test('the run ends: both tracks fade out over 0.3 s and the scheduler stops; the reverb rests once they have', () => {
  const t = ctx.currentTime;
  musicTick();
  engine.restReverb();
  assert.equal(engine.reverbFed(), true, 'the music feeds the reverb');
  stopMusic();
  assert.equal(music.on, false);
  assert.equal(musicTracks.av.playing, false);
  assert.deepEqual(graph.musicOut.gain.schedule.map((e) => e[0]), ['set', 'linear']);
  assert.deepEqual(graph.musicOut.gain.schedule[1], ['linear', 0, t + 0.3]);
  const before = ctx.nodes.length;
  wanted = 'chase';
  tickFor(0.45, engine.restReverb);
  assert.equal(engine.reverbFed(), true, 'the tracks fading and the last notes ring in the reverb');
  tickFor(0.075, engine.restReverb);
  assert.equal(engine.reverbFed(), false);
  assert.equal(ctx.nodes.length, before, 'no more notes');
  // The next run rewinds both tracks.
  startMusic();
  assert.equal(musicTracks.calm.savedOffset, 0);
  assert.equal(sourcesOf(musicTracks.calm).at(-1).offset, 6);
  assert.deepEqual(musicTracks.calm.gain.gain.schedule.map((e) => e[1]), [0, MUS_VOL * 0.25, MUS_VOL]);
  stopMusic();
});
