// 30 s of a run's sound rendered in Chromium through the game's own sound
// modules and the built music files: calm, invincible, then the avalanche.
// The recording is kept as a build artifact (artifacts/audio_run.wav) for
// people to listen to; the test checks that it is never silent, that the
// themes change where they should and that nothing clicks at the loop seam.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { build } from 'esbuild';
import { mkdir, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { serve, launchBrowser, openPage, distDir } from '../support/browser.mjs';

const artifacts = join(process.env.NORV_BINARY_DIR ?? resolve('build'), 'artifacts');
const RATE = 48000;
const SCRIPT = {
  seconds: 30,
  calmOffset: 176,
  invincibleFrom: 8,
  invincibleTo: 14.3,
  avalancheFrom: 19,
  effects: [[2, 'jump'], [2.6, 'land'], [5, 'bump'], [8, 'ach'], [11, 'hop'], [16, 'pick'], [27, 'crash']],
};

let server, browser;
before(async () => {
  const bundle = await build({
    entryPoints: [resolve('tests/support/audio_render_entry.mjs')],
    bundle: true, format: 'iife', target: 'es2020', write: false,
  });
  const page = `<!doctype html><meta charset="utf-8"><script>${bundle.outputFiles[0].text}</script>`;
  server = await serve([distDir], async (path, res) => {
    if (path !== '/render.html') return false;
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(page);
    return true;
  });
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await server?.close(); });

function wav(pcm) {
  const header = Buffer.alloc(44);
  header.write('RIFF', 0);
  header.writeUInt32LE(36 + pcm.length, 4);
  header.write('WAVEfmt ', 8);
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20);
  header.writeUInt16LE(2, 22);
  header.writeUInt32LE(RATE, 24);
  header.writeUInt32LE(RATE * 4, 28);
  header.writeUInt16LE(4, 32);
  header.writeUInt16LE(16, 34);
  header.write('data', 36);
  header.writeUInt32LE(pcm.length, 40);
  return Buffer.concat([header, pcm]);
}

// The largest step between neighbouring frames in [from, to), both channels.
function largestStep(samples, from, to) {
  let worst = 0;
  for (let i = Math.max(1, from); i < to; i++) {
    for (let ch = 0; ch < 2; ch++) worst = Math.max(worst, Math.abs(samples[2 * i + ch] - samples[2 * (i - 1) + ch]));
  }
  return worst / 32768;
}

// The farthest any frame lies from the mean of its two neighbours: a click
// is a lone frame off the curve. The loudest effects and hats stay near
// 0.06 of full scale.
function largestSpike(samples) {
  let worst = 0;
  for (let i = 1; i < samples.length / 2 - 1; i++) {
    for (let ch = 0; ch < 2; ch++) {
      const off = Math.abs(samples[2 * i + ch] - (samples[2 * (i - 1) + ch] + samples[2 * (i + 1) + ch]) / 2);
      worst = Math.max(worst, off);
    }
  }
  return worst / 32768;
}

test('a 30 s run renders to a recording that is heard throughout, changes theme on time and has no click', async () => {
  const { context, page, errors } = await openPage(browser);
  await page.goto(`${server.origin}/render.html`);
  const result = await page.evaluate((script) => window.renderRun(script), SCRIPT);
  const pcm = Buffer.from(result.pcm, 'base64');
  await mkdir(artifacts, { recursive: true });
  await writeFile(join(artifacts, 'audio_run.wav'), wav(pcm));
  const samples = new Int16Array(pcm.buffer, pcm.byteOffset, pcm.length / 2);
  assert.equal(samples.length, SCRIPT.seconds * RATE * 2);

  // Heard throughout: every half second has some level (the first second is
  // the start of the music's fade-in), the whole some body.
  const rmsOf = (from, to) => {
    let sum = 0;
    for (let i = 2 * from; i < 2 * to; i++) sum += (samples[i] / 32768) ** 2;
    return Math.sqrt(sum / (2 * (to - from)));
  };
  for (let t = 0; t < SCRIPT.seconds; t += 0.5) {
    const rms = rmsOf(Math.round(t * RATE), Math.round((t + 0.5) * RATE));
    assert.ok(rms > (t < 1 ? 0.0005 : 0.002), `silent around ${t} s (RMS ${rms})`);
  }
  assert.ok(rmsOf(0, SCRIPT.seconds * RATE) > 0.03, 'the whole is not faint');
  assert.ok(result.peak < 1.5, `the mix does not blow up (peak ${result.peak})`);

  // The themes: calm, the chiptune within a tick of invincibility, calm
  // again on a bar line after it ends, the avalanche at once from calm.
  const themes = result.log.filter((e) => e[0] !== 'hit');
  assert.deepEqual(themes.map((e) => e[0]), ['calm', 'chase', 'calm', 'av']);
  assert.ok(Math.abs(themes[1][1] - SCRIPT.invincibleFrom) <= 0.03, `chase at ${themes[1][1]}`);
  assert.ok(themes[2][1] >= SCRIPT.invincibleTo && themes[2][1] < SCRIPT.invincibleTo + 16 * (60 / 172 / 4) + 0.03);
  assert.ok(Math.abs(themes[3][1] - SCRIPT.avalancheFrom) <= 0.03);
  // The avalanche hits land on the track's bar lines.
  const hits = result.log.filter((e) => e[0] === 'hit');
  assert.ok(hits.length >= 5, `${hits.length} hits`);
  const bar = (4 * 20480) / RATE;
  for (const [, at, k] of hits) assert.ok(Math.abs(at - themes[3][1] - k * bar) < 0.03, `bar ${k} at ${at}`);

  // The calm track's loop seam: no step there (or 6 ms on, where the
  // compressor's look-ahead puts it) beyond the music's own steps nearby.
  const seam = Math.round(result.calmSeamAt * RATE);
  const atSeam = largestStep(samples, seam - 96, seam + 400);
  const around = Math.max(largestStep(samples, seam - 2400, seam - 96), largestStep(samples, seam + 400, seam + 2400));
  assert.ok(atSeam < 1.5 * around, `a step of ${atSeam} at the seam, ${around} around it`);
  // No lone frame off the curve anywhere: tracks starting and stopping, the
  // chiptune's notes and the hits all join smoothly.
  const spike = largestSpike(samples);
  assert.ok(spike < 0.1, `a spike of ${spike}`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the reverb rests between sounds and rings out all the same: the same sound, sample for sample, as when always fed', async () => {
  // Two renders with the same random numbers: the noise, the impulse and
  // the effects' offsets.
  const seeded = () => {
    let s = 12345;
    Math.random = () => {
      s = (s * 1103515245 + 12345) % 2147483648;
      return s / 2147483648;
    };
  };
  const script = { seconds: 5, effects: [[0.2, 'bump'], [3, 'crash']] };
  const render = async (rest) => {
    const { context, page, errors } = await openPage(browser);
    await page.addInitScript(seeded);
    await page.goto(`${server.origin}/render.html`);
    const result = await page.evaluate((s) => window.renderEffects(s), { ...script, rest });
    assert.deepEqual(errors, []);
    await context.close();
    return result;
  };
  const rested = await render(true);
  const fed = await render(false);
  // Fed as the bump is made, resting once it has sounded, fed again for the crash.
  assert.deepEqual(rested.feed.map(([on]) => on), [true, false, true, false]);
  assert.ok(rested.feed[1][1] > 0.3 && rested.feed[1][1] < 0.5, `rested at ${rested.feed[1][1]} s`);
  assert.deepEqual(fed.feed.map(([on]) => on), [true]);
  // The bump's reverb rings on after the feed stops: the tail is heard.
  const rms = (samples, from, to) => {
    let sum = 0;
    for (let i = Math.round(from * RATE); i < Math.round(to * RATE); i++) sum += samples[i] ** 2;
    return Math.sqrt(sum / ((to - from) * RATE));
  };
  assert.ok(rms(rested.left, 0.6, 1.2) > 0.0005, `a tail of RMS ${rms(rested.left, 0.6, 1.2)}`);
  let worst = 0;
  for (let i = 0; i < fed.left.length; i++) worst = Math.max(worst, Math.abs(rested.left[i] - fed.left[i]));
  assert.ok(worst < 1e-4, `the renders differ by up to ${worst}`);
});

