// The game's sound in Chromium, with the built music files served beside
// the test build. The page's clock is held still after the run starts, so
// the run cannot end under a test; the tests tick the music scheduler and
// the element sync themselves while the audio clock runs on in real time.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launchBrowser, openPage, webTestDir, distDir, returningPlayer } from '../support/browser.mjs';

const CALM = '/fresh_powder_loop_3min.wav';
const T0 = new Date('2026-03-04T10:00:00').getTime();

// Requests for the calm file can be delayed or refused per test.
let calmRule = null;
let server, browser;
before(async () => {
  server = await serve([webTestDir, distDir], async (path, res, req) => {
    if (path !== CALM || !calmRule) return false;
    return calmRule(res, req);
  });
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await server?.close(); });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Counts what the page makes and records where the long buffers start.
function instrument() {
  const log = { oscillators: 0, starts: [], ramps: [] };
  window.__audioLog = log;
  const osc = BaseAudioContext.prototype.createOscillator;
  BaseAudioContext.prototype.createOscillator = function createOscillator() {
    log.oscillators += 1;
    return osc.call(this);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function startSource(when, offset) {
    if (this.buffer && this.buffer.duration > 60) {
      log.starts.push({ when, offset, loopStart: this.loopStart, loopEnd: this.loopEnd, duration: this.buffer.duration });
    }
    return start.apply(this, arguments);
  };
  const ramp = AudioParam.prototype.linearRampToValueAtTime;
  AudioParam.prototype.linearRampToValueAtTime = function linearRamp(value, time) {
    log.ramps.push([value, time]);
    return ramp.call(this, value, time);
  };
}

// Opens the game as a returning player (no welcome dialog), starts a run with Space and holds the page clock still.
async function startRun() {
  const opened = await openPage(browser);
  await opened.page.addInitScript(returningPlayer);
  await opened.page.addInitScript(instrument);
  await opened.page.clock.install({ time: T0 });
  await opened.page.goto(`${server.origin}/game.html`);
  await opened.page.clock.pauseAt(T0 + 30000);
  await opened.page.keyboard.press('Space');
  return opened;
}

const sound = (page, fn, arg) => page.evaluate(fn, arg);
const snapshot = (page) => sound(page, () => {
  const s = window.__murloTest.sound;
  const track = (t) => ({ playing: t.playing, decoded: !!t.buffer, leadIn: t.leadIn, savedOffset: t.savedOffset,
    fadeLength: t.fadeLength, fadeStart: t.fadeStart, startTime: t.startTime, elements: t.els?.length ?? 0 });
  return {
    state: s.ctx?.state, time: s.ctx?.currentTime, master: s.graph.master?.gain.value, muted: s.muted,
    theme: s.music.theme, on: s.music.on, step: s.chase.step, calm: track(s.tracks.calm), av: track(s.tracks.av),
    log: { oscillators: window.__audioLog.oscillators, starts: window.__audioLog.starts },
  };
});

// Ticks the scheduler as its 25 ms timer would until `done` holds of the
// snapshot; returns the snapshots seen.
async function tickUntil(page, done, limitMs = 30000) {
  const seen = [];
  for (const end = Date.now() + limitMs; Date.now() < end;) {
    await sound(page, () => window.__murloTest.audio.musicTickNow());
    const now = await snapshot(page);
    seen.push(now);
    if (done(now, seen)) return seen;
    await sleep(25);
  }
  throw new Error(`not reached in ${limitMs} ms; last ${JSON.stringify(seen.at(-1))}`);
}

const decoded = (s) => s.calm.decoded && s.av.decoded && s.log.starts.length > 0;
// Fetching and decoding both tracks takes a few seconds, more on a busy machine.
const DECODE_LIMIT_MS = 180000;

test('mute silences the master and the effects; unmuting brings them back without restarting the music', async () => {
  const { context, page, errors } = await startRun();
  const started = (await tickUntil(page, decoded, DECODE_LIMIT_MS)).at(-1);
  assert.equal(started.state, 'running');
  assert.equal(started.calm.playing, true);
  assert.deepEqual(started.log.starts.map((s) => [s.offset, s.loopStart, s.loopEnd]), [[6, 6, 186]]);
  await sound(page, () => window.__murloTest.audio.setMute(true));
  await sleep(100);
  const muted = await snapshot(page);
  assert.equal(muted.master, 0);
  await sound(page, () => window.__murloTest.audio.sfx('crash'));
  assert.equal((await snapshot(page)).log.oscillators, muted.log.oscillators, 'no effect made while muted');
  await sound(page, () => window.__murloTest.audio.setMute(false));
  await sleep(100);
  const back = await snapshot(page);
  assert.ok(Math.abs(back.master - 1.6) < 1e-6);
  await sound(page, () => window.__murloTest.audio.sfx('crash'));
  assert.equal((await snapshot(page)).log.oscillators, back.log.oscillators + 1, 'the crash plays again');
  assert.equal(back.log.starts.length, 1, 'the music was not restarted');
  assert.equal(back.calm.startTime, started.calm.startTime);
  assert.equal(back.calm.playing, true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('invincibility: the chiptune within one tick, calm again from its place at the end of the bar; the avalanche at the next bar line from its loop start', async () => {
  const { context, page, errors } = await startRun();
  await tickUntil(page, decoded, DECODE_LIMIT_MS);
  await sleep(500);
  const before = await snapshot(page);
  await sound(page, () => { window.__murloTest.run.invincible = 30; });
  await sound(page, () => window.__murloTest.audio.musicTickNow());
  const chase = await snapshot(page);
  assert.equal(chase.theme, 'chase', 'one tick');
  assert.equal(chase.calm.playing, false);
  assert.ok(chase.log.oscillators > before.log.oscillators, 'notes are scheduled at once');
  const kept = chase.calm.savedOffset;
  assert.ok(kept > 0.4, `the calm track kept its place (${kept})`);

  // Invincibility ends after a few steps: the bar is played out first.
  await tickUntil(page, (s) => s.step >= 4);
  await sound(page, () => { window.__murloTest.run.invincible = 0; });
  const out = await tickUntil(page, (s) => s.theme === 'calm');
  const last = out.at(-1);
  assert.ok(out.slice(0, -1).every((s) => s.theme === 'chase'));
  assert.equal(last.step % 16, 0, 'left on a bar line');
  const resumed = last.log.starts.at(-1);
  assert.ok(Math.abs(resumed.offset - (6 + kept)) < 1e-6, `from where it stopped: ${resumed.offset}`);

  // Invincible again, then the avalanche comes mid-bar.
  await sound(page, () => { window.__murloTest.run.invincible = 30; });
  // Early in a bar, so the bar line is a few ticks away.
  await tickUntil(page, (s) => s.theme === 'chase' && s.step % 16 >= 3 && s.step % 16 <= 8);
  await sound(page, () => { window.__murloTest.run.avalanche = { y: -5000, age: 0, rumbleTimer: 0, lastBar: 0 }; });
  const toAv = await tickUntil(page, (s) => s.theme === 'av');
  assert.equal(toAv.at(-1).step % 16, 0, 'at the next bar line');
  assert.ok(toAv.length >= 2, 'not at once');
  const avStart = toAv.at(-1).log.starts.at(-1);
  assert.ok(Math.abs(avStart.duration - 5_530_880 / 48000) < 1e-6, 'the avalanche track');
  assert.deepEqual([avStart.offset, avStart.loopStart], [6, 6]);
  assert.ok(Math.abs(avStart.loopEnd - avStart.duration) < 1e-6);
  const pos = await sound(page, () => window.__murloTest.audio.avTrackPos());
  assert.ok(pos >= 0 && pos < 1, `its place in the loop: ${pos}`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a calm track that decodes late starts with what is left of its 5 s fade', async () => {
  calmRule = async () => {
    await sleep(3000);
    return false;
  };
  try {
    const { context, page, errors } = await startRun();
    const s = (await tickUntil(page, decoded, DECODE_LIMIT_MS)).at(-1);
    const waited = s.calm.startTime - s.calm.fadeStart;
    assert.ok(waited > 2.9, `the decode came ${waited} s late`);
    const fade = Math.max(0.4, 5 - waited);
    // The fade's two legs: a quarter at 40 % of it, full volume at its end.
    const ramps = await sound(page, () => window.__audioLog.ramps);
    const end = ramps.findLast(([v]) => v === 0.6);
    const quarter = ramps.findLast(([v]) => Math.abs(v - 0.15) < 1e-9);
    assert.ok(Math.abs(end[1] - (s.calm.startTime + fade)) < 0.01, `full at ${end[1]}`);
    if (fade > 1) assert.ok(Math.abs(quarter[1] - (s.calm.startTime + 0.4 * fade)) < 0.01);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    calmRule = null;
  }
});

test('a calm file that cannot be fetched plays through two media elements', async () => {
  // The fetch is refused; the media elements' own requests (with a range) go through.
  calmRule = async (res, req) => {
    if (req.headers.range) return false;
    res.writeHead(500).end('no');
    return true;
  };
  try {
    const { context, page, errors } = await startRun();
    let s = null;
    for (const end = Date.now() + DECODE_LIMIT_MS; Date.now() < end; await sleep(16)) {
      s = await sound(page, () => {
        window.__murloTest.audio.musElSync();
        const t = window.__murloTest.sound.tracks.calm;
        const el = t.els?.[t.active];
        return el && { count: t.els.length, paused: el.paused, time: el.currentTime, volume: el.volume, leadIn: t.leadIn };
      });
      if (s && !s.paused && s.time > 6.2 && s.volume > 0.01) break;
    }
    assert.equal(s.count, 2);
    assert.equal(s.paused, false);
    assert.equal(s.leadIn, 6);
    assert.ok(s.time > 6, `played from past the lead-in: ${s.time}`);
    assert.ok(s.volume > 0.01, 'fading in');
    assert.equal((await snapshot(page)).calm.decoded, false);
    assert.deepEqual(errors.filter((e) => !/status of 500/.test(e)), [], 'nothing but the refused fetch');
    await context.close();
  } finally {
    calmRule = null;
  }
});

test('hiding and showing the page while paused keeps the sound asleep; unpaused it wakes again', async () => {
  const { context, page, errors } = await startRun();
  await tickUntil(page, (s) => s.state === 'running');
  const visibility = (state) => page.evaluate((v) => {
    Object.defineProperty(document, 'visibilityState', { value: v, configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  const stateIs = async (want) => {
    for (let i = 0; i < 100; i++) {
      if ((await snapshot(page)).state === want) return true;
      await sleep(20);
    }
    return false;
  };
  await sound(page, () => window.__murloTest.pauseGame());
  assert.ok(await stateIs('suspended'), 'a pause suspends');
  await visibility('hidden');
  await visibility('visible');
  await sleep(200);
  assert.equal((await snapshot(page)).state, 'suspended', 'still asleep while paused');
  await sound(page, () => window.__murloTest.resumeGame());
  assert.ok(await stateIs('running'), 'resuming the game wakes it');
  await visibility('hidden');
  assert.ok(await stateIs('suspended'), 'hidden: asleep');
  await visibility('visible');
  assert.ok(await stateIs('running'), 'shown again: awake');
  assert.deepEqual(errors, []);
  await context.close();
});
