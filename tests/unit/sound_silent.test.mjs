// A page whose audio graph cannot be built: the game goes on silently, and
// for good. Every call the game makes must still return quietly.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeAudio, FakeAudioContext } from '../support/fake_audio.mjs';
import * as audio from '../../web/game/sound/audio.js';
import { graph } from '../../web/game/sound/engine.js';

installFakeAudio();
globalThis.fetch = () => assert.fail('nothing to fetch without sound');
const warnings = [];
console.warn = (...args) => warnings.push(args.join(' '));

test('a graph that fails to build leaves no context, for good, and every call returns quietly', () => {
  const convolver = FakeAudioContext.prototype.createConvolver;
  FakeAudioContext.prototype.createConvolver = () => { throw new Error('no convolver here'); };
  audio.initAudio();
  FakeAudioContext.prototype.createConvolver = convolver;
  assert.equal(FakeAudioContext.made.length, 1);
  assert.equal(FakeAudioContext.made[0].state, 'closed', 'the half-built context is let go');
  assert.equal(graph.ctx, null);
  const calls = [
    audio.initAudio, () => audio.sfx('crash'), () => audio.voice('sawKill'), () => audio.tone(440, 440, 0.1),
    () => audio.noise(0.1, 500, 0.2), audio.startMusic, audio.stopMusic, audio.audioTick, audio.auroraSnd,
    audio.musElSync, audio.musicTickNow, () => audio.rumbleAt(55, 0.1), audio.avTrackPos, audio.avRumbleReady,
    () => audio.setMute(true), audio.toggleMute, audio.suspendAudio, audio.resumeAudio, audio.previewMusic,
    () => audio.volumeInput('sound', 40), () => audio.volumeRelease('music'), audio.wakeAudio, audio.closeAudio,
  ];
  for (const call of calls) call();
  assert.equal(FakeAudioContext.made.length, 1, 'never tried again');
  assert.equal(audio.avTrackPos(), null);
  assert.equal(audio.avRumbleReady(), false);
  assert.equal(audio.wakeAudio(), false, 'nothing to preview in');
  assert.deepEqual(warnings, [], 'nothing went wrong beyond the missing sound');
  assert.equal(audio.sfxVolume(), 0.4, 'the slider still sets the volume');
});
