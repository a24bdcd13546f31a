// The sound's life through the calls the rest of the game makes: made on the
// first user action, asleep while hidden or paused, woken for a slider's
// preview, and closed for good when the player quits. Stand-ins for Web
// Audio, the page's visibility and its timers.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeAudio, FakeAudioContext } from '../support/fake_audio.mjs';
import { setPaused, setQuit } from '../../web/game/core/state.js';
import * as audio from '../../web/game/sound/audio.js';
import { graph } from '../../web/game/sound/engine.js';

installFakeAudio();
mock.timers.enable({ apis: ['setTimeout', 'setInterval'] });
const listeners = {};
globalThis.document = {
  visibilityState: 'visible',
  addEventListener: (type, fn) => { (listeners[type] ??= new Set()).add(fn); },
  removeEventListener: (type, fn) => listeners[type]?.delete(fn),
  getElementById: () => null,
};
const fetched = [];
globalThis.fetch = (file) => {
  fetched.push(file);
  return new Promise(() => {});
};
let nowMs = 0;
performance.now = () => nowMs;
const setVisibility = (state) => {
  document.visibilityState = state;
  for (const fn of listeners.visibilitychange ?? []) fn();
};

test('the first user action makes one context at 48 kHz and starts loading both tracks; later ones only wake it', () => {
  audio.sfx('crash');
  assert.equal(FakeAudioContext.made.length, 0, 'nothing before a user action');
  audio.initAudio();
  const [ctx] = FakeAudioContext.made;
  assert.equal(ctx.options.sampleRate, 48000);
  assert.deepEqual(fetched, ['fresh_powder_loop_3min.wav', 'fresh_powder_avalanche.wav']);
  ctx.state = 'suspended';
  audio.initAudio();
  assert.equal(FakeAudioContext.made.length, 1);
  assert.equal(ctx.state, 'running');
  setPaused(true);
  ctx.state = 'suspended';
  audio.initAudio();
  assert.equal(ctx.state, 'suspended', 'not while paused');
  setPaused(false);
  audio.initAudio();
});

test('hidden, the sound sleeps; shown, it wakes unless the game is paused', () => {
  const ctx = graph.ctx;
  setVisibility('hidden');
  assert.equal(ctx.state, 'suspended');
  setVisibility('visible');
  assert.equal(ctx.state, 'running');
  setPaused(true);
  audio.suspendAudio();
  setVisibility('hidden');
  setVisibility('visible');
  assert.equal(ctx.state, 'suspended', 'a pause keeps it asleep');
  audio.resumeAudio();
  setPaused(false);
  assert.equal(ctx.state, 'running');
});

test('sliders: the volume at once, previews at most every 130 ms (260 for music), and a paused game sleeps again after release', () => {
  const ctx = graph.ctx;
  const made = (fn) => {
    const mark = ctx.nodes.length;
    fn();
    return ctx.ofKind('oscillator', ctx.since(mark)).length;
  };
  setPaused(true);
  audio.suspendAudio();
  nowMs = 10000;
  assert.equal(made(() => audio.volumeInput('sound', 30)), 1, 'a bump, which wakes the sound');
  assert.equal(ctx.state, 'running');
  assert.equal(audio.sfxVolume(), 0.3);
  assert.deepEqual(graph.sfxBus.gain.schedule, [['set', 0.3, ctx.currentTime]]);
  nowMs += 100;
  assert.equal(made(() => audio.volumeInput('sound', 35)), 0, 'too soon');
  nowMs += 40;
  assert.equal(made(() => audio.volumeInput('sound', 40)), 1);
  nowMs += 200;
  assert.equal(made(() => audio.volumeInput('music', 20)), 0, 'music previews wait 260 ms');
  nowMs += 100;
  assert.equal(made(() => audio.volumeInput('music', 25)), 4, 'four notes');
  assert.equal(audio.musicVolume(), 0.25);
  assert.equal(made(() => audio.volumeRelease('music')), 4, 'release plays it once more');
  mock.timers.tick(899);
  assert.equal(ctx.state, 'running');
  mock.timers.tick(1);
  assert.equal(ctx.state, 'suspended', 'asleep again 0.9 s after release while paused');
  assert.equal(made(() => audio.volumeRelease('sound')), 1, '"land": one tone');
  audio.volumeInput('sound', 50);
  mock.timers.tick(2000);
  assert.equal(ctx.state, 'running', 'dragging again cancelled the sleep');
  setPaused(false);
});

test('mute: master at 0 and the button says so; the M key toggles', () => {
  const button = { textContent: '', classList: { on: false, toggle(name, on) { this.on = on; } } };
  document.getElementById = (id) => (id === 'bM' ? button : null);
  audio.toggleMute();
  assert.equal(audio.isMuted(), true);
  assert.equal(graph.master.gain.schedule.at(-1)[1], 0);
  assert.deepEqual([button.textContent, button.classList.on], ['Muted (M)', true]);
  audio.toggleMute();
  assert.deepEqual([button.textContent, button.classList.on], ['Sound on (M)', false]);
  assert.equal(graph.master.gain.schedule.at(-1)[1], 1.6);
});

test('quitting closes the context, and nothing after reaches it again', () => {
  const ctx = graph.ctx;
  audio.startMusic();
  audio.closeAudio();
  setQuit(true);
  assert.equal(ctx.state, 'closed');
  const calls = ctx.calls.length;
  const nodes = ctx.nodes.length;
  setVisibility('hidden');
  setVisibility('visible');
  mock.timers.tick(5000);
  for (const call of [audio.initAudio, () => audio.sfx('crash'), audio.startMusic, audio.audioTick, audio.auroraSnd,
    audio.musElSync, () => audio.rumbleAt(55, 0.1), () => audio.volumeInput('sound', 50)]) call();
  assert.equal(ctx.calls.length, calls, 'no suspend, resume or decode');
  assert.equal(ctx.nodes.length, nodes, 'no new node');
  assert.equal(FakeAudioContext.made.length, 1, 'no new context');
  assert.equal(audio.avTrackPos(), null);
});
