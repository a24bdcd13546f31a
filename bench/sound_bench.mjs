// Sound benchmark (run by hand, not a test): what the sound costs the page
// thread in headless Chromium, once a run is going and both tracks are
// decoded. Prints microseconds per call of the per-step swish (with a
// changing speed), the per-frame aurora and element sync, one scheduler tick
// of the chiptune (about four sixteenths scheduled) and one effect, and how
// long fetching and decoding the two tracks took.
//   node bench/sound_bench.mjs [--calls 20000]
// Needs a build (scripts/build.sh) for build/web-test and build/dist.
import { serve, launchBrowser, openPage, webTestDir, distDir } from '../tests/support/browser.mjs';

const i = process.argv.indexOf('--calls');
const calls = i > 0 ? Number(process.argv[i + 1]) : 20000;

const server = await serve([webTestDir, distDir]);
const browser = await launchBrowser();
try {
  const { page, errors } = await openPage(browser);
  await page.goto(`${server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  const pressed = Date.now();
  await page.keyboard.press('Space');
  await page.waitForFunction(() => {
    const { tracks } = window.__murloTest.sound;
    return tracks.calm.buffer && tracks.av.buffer;
  }, null, { timeout: 300000, polling: 100 });
  const loaded = (Date.now() - pressed) / 1000;
  const result = await page.evaluate((n) => {
    const t = window.__murloTest;
    const time = (fn, count) => {
      const began = performance.now();
      for (let k = 0; k < count; k++) fn(k);
      return ((performance.now() - began) * 1000) / count;
    };
    const run = t.run;
    const swish = time((k) => { run.speed = 100 + (k % 200); t.audio.audioTick(); }, n);
    const aurora = time(() => t.audio.auroraSnd(), n);
    const sync = time(() => t.audio.musElSync(), n);
    run.invincible = 1e9;
    return { swish, aurora, sync };
  }, calls);
  // Node-making calls, spaced out as in play so the voices end between them:
  // the median of 40.
  const spaced = await page.evaluate(async () => {
    const t = window.__murloTest;
    const median = async (fn) => {
      const times = [];
      for (let k = 0; k < 40; k++) {
        await new Promise((r) => setTimeout(r, 120));
        const began = performance.now();
        fn();
        times.push((performance.now() - began) * 1000);
      }
      return times.sort((a, b) => a - b)[20];
    };
    // One tick schedules about 0.1 s of the chiptune: one or two sixteenths.
    const chase = t.sound.chase;
    const tick = await median(() => {
      chase.nextTime = t.sound.ctx.currentTime + 0.05;
      t.audio.musicTickNow();
    });
    const effect = await median(() => t.audio.sfx('land'));
    return { tick, effect };
  });
  Object.assign(result, spaced);
  const f = (v) => v.toFixed(2).padStart(8);
  console.log(`tracks fetched and decoded ${loaded.toFixed(1)} s after the first key press`);
  console.log(`us per call: swish ${f(result.swish)}  aurora ${f(result.aurora)}  element sync ${f(result.sync)}`);
  console.log(`             chiptune tick ${f(result.tick)}  effect "land" ${f(result.effect)}`);
  if (errors.length) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.close();
}
