// Tracks that cannot be fetched or decoded play through two media elements;
// each frame keeps their volume and hands the loop from one to the other.
// Stand-ins for Web Audio, the elements and the page clock.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeAudio, FakeMediaElement } from '../support/fake_audio.mjs';
import * as engine from '../../web/game/sound/engine.js';
import { musicTracks, music, elementWarning } from '../../web/game/sound/tracks.js';
import { startMusic, musicTick, setThemeSource, avTrackPos } from '../../web/game/sound/music.js';
import { musElSync } from '../../web/game/sound/fallback.js';

installFakeAudio();
const ctx = engine.openContext();
let nowMs = 1000;
performance.now = () => nowMs;
mock.timers.enable({ apis: ['setTimeout', 'setInterval'] });

// The calm file is missing; the avalanche file arrives but does not decode.
globalThis.fetch = async (file) => (file.includes('avalanche')
  ? { ok: true, status: 200, arrayBuffer: async () => new ArrayBuffer(8) }
  : { ok: false, status: 404 });
ctx.decode = async () => { throw new Error('not audio'); };
const warnings = [];
console.warn = (text) => warnings.push(text);

let wanted = 'calm';
setThemeSource(() => wanted);
const game = { paused: false, quit: false };
const flush = () => new Promise((r) => setImmediate(r));
// One frame: the page and audio clocks move on 16 ms, then the sync runs.
function frame(n = 1) {
  for (let i = 0; i < n; i++) {
    nowMs += 16;
    ctx.currentTime += 0.016;
    musElSync(game);
  }
}
// Frames while the audio clock stands still.
function hold(n) {
  for (let i = 0; i < n; i++) {
    nowMs += 16;
    musElSync(game);
  }
}

test('a failed fetch or decode switches each track to two silent, preloading media elements', async () => {
  startMusic();
  await flush();
  await flush();
  for (const [key, file] of [['calm', 'fresh_powder_loop_3min.wav'], ['av', 'fresh_powder_avalanche.wav']]) {
    const { els } = musicTracks[key];
    assert.equal(els?.length, 2, key);
    for (const el of els) assert.deepEqual([el.src, el.preload, el.volume, el.paused], [file, 'auto', 0, true]);
  }
  assert.equal(FakeMediaElement.made.length, 4);
  musicTracks.calm.els[1].emit('error');
  assert.deepEqual(warnings,
    ['Murlo Varnek: could not load fresh_powder_loop_3min.wav (put it in the same folder as this page)']);
  assert.equal(elementWarning('x.wav'), 'Murlo Varnek: could not load x.wav (put it in the same folder as this page)');
});

test('the wanted track starts at its loop start and swells with the start fade', () => {
  const calm = musicTracks.calm;
  const [a] = calm.els;
  frame();
  assert.equal(a.paused, false, 'asked to play at once');
  assert.ok(a.volume < 0.001, 'the fade has only begun');
  a.loadMeta(186);
  assert.equal(calm.leadIn, 6);
  frame();
  assert.equal(a.currentTime, 6, 'the first frame with metadata seeks past the lead-in');
  // 40 % into the 5 s fade the ramp stands at a quarter.
  ctx.currentTime = calm.fadeStart + 2;
  hold(60);
  const quarter = 0.5 * 0.7 * 0.25;
  assert.ok(Math.abs(a.volume - quarter) < 0.001, `near ${quarter}: ${a.volume}`);
  ctx.currentTime = calm.fadeStart + 10;
  hold(60);
  assert.ok(Math.abs(a.volume - 0.35) < 0.001, 'the music volume x 0.7 at the end of the fade');
});

test('near the file end the second element starts inside the lead-in, is measured, nudged and cross-faded', () => {
  const calm = musicTracks.calm;
  const [a, b] = calm.els;
  a.currentTime = 179;
  frame();
  assert.equal(b.paused, true, 'not yet: the loop end is not reached');
  a.currentTime = 181;
  frame();
  assert.equal(b.paused, false);
  assert.ok(Math.abs(b.currentTime - (1 + 0.08)) < 1e-9, 'the same music in the lead-in, started a little ahead');
  frame();
  assert.equal(b.volume, 0.0001, 'all but silent while it is measured');
  // The second element runs 0.1 s ahead: from 250 ms on, five samples.
  b.currentTime = 1.1;
  frame(18);
  assert.equal(calm.startLead, 0.08, 'four samples are not enough');
  frame();
  assert.equal(calm.startLead, 0, 'it learns to start later next time');
  assert.ok(Math.abs(b.currentTime - (1.1 - 0.1 + 0.04)) < 1e-9, 'seeks back by the error, plus the seek delay');
  // Now within 1.5 ms: the cross-fade follows.
  b.currentTime = 1.0005;
  frame(20);
  assert.ok(Math.abs(calm.syncOffset - (0.7 * 0.04 + 0.3 * (0.04 - 0.0005))) < 1e-9);
  assert.equal(calm.phase, 2);
  frame(5);
  assert.ok(a.volume < 0.35 && b.volume > 0.0001, 'half way');
  frame(6);
  assert.equal(a.paused, true);
  assert.equal(calm.active, 1);
  assert.equal(calm.phase, 0);
  assert.ok(Math.abs(b.volume - 0.35) < 0.001);
});

test('a hand-over not settled in time cross-fades anyway before the first element runs out', () => {
  const calm = musicTracks.calm;
  const [a, b] = calm.els;
  b.currentTime = 182;
  frame();
  assert.equal(a.paused, false);
  assert.equal(calm.phase, 1);
  b.currentTime = 185.6;
  frame();
  assert.equal(calm.phase, 2);
  frame(10);
  assert.equal(calm.active, 0);
});

test('muted, paused or off the theme: the elements fade and then pause', () => {
  const calm = musicTracks.calm;
  frame(20);
  const playing = calm.els[calm.active];
  engine.setMuted(true);
  frame(5);
  assert.ok(playing.volume < 0.35 && playing.volume > 0.01, 'fading');
  frame(40);
  assert.ok(calm.els.every((el) => el.paused), 'paused under 0.01');
  engine.setMuted(false);
  const at = playing.currentTime;
  frame(3);
  assert.equal(playing.paused, false, 'unmuting plays on');
  assert.equal(playing.currentTime, at, 'from where it was');
  game.paused = true;
  frame(60);
  assert.ok(calm.els.every((el) => el.paused));
  game.paused = false;
});

test('the avalanche track through elements: from its loop start, and its place in the loop', () => {
  const av = musicTracks.av;
  wanted = 'av';
  musicTick();
  assert.equal(music.theme, 'av');
  const [a] = av.els;
  a.loadMeta(5_530_880 / 48000);
  frame();
  assert.equal(a.currentTime, 6);
  assert.equal(a.paused, false);
  a.currentTime = 8.5;
  assert.ok(Math.abs(avTrackPos() - 2.5) < 1e-9);
  a.currentTime = 4;
  assert.ok(Math.abs(avTrackPos() - (4 - 6 + 5_242_880 / 48000)) < 1e-9, 'never negative');
});

test('a file without a lead-in: the second element takes over at the end and its drift is corrected', () => {
  const av = musicTracks.av;
  const [a, b] = av.els;
  av.leadIn = 0;
  a.duration = 109.3;
  a.currentTime = 109;
  frame();
  assert.equal(av.switchPending, true);
  assert.equal(b.currentTime, 0);
  assert.equal(b.paused, true);
  mock.timers.tick(400 - 80);
  assert.equal(b.paused, false, 'started its lead before the end');
  a.ended = true;
  a.paused = true;
  frame();
  assert.equal(av.active, 1);
  // 250 ms after the end it runs 40 ms ahead: slowed for 2 s.
  nowMs = av.endedAt + 250 - 16;
  b.currentTime = 0.29;
  hold(1);
  assert.ok(Math.abs(av.startLead - (0.08 - 0.5 * 0.04)) < 1e-9);
  assert.ok(Math.abs(b.playbackRate - (1 - 0.04 / 2)) < 1e-9);
  mock.timers.tick(2000);
  assert.equal(b.playbackRate, 1);
});
