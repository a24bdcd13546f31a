// Frame benchmark (run by hand, not a test): a scripted run at 1280 x 800 in
// headless Chromium, printing p50, p95 and max of the per-frame work time
// (step + draw) that the test build records (of the last 4,096 frames).
//   node bench/frame_bench.mjs [--seconds 60] [--players 1|2] [--diff normal|pro] [--invincible] [--busy]
// --invincible keeps every run going through the obstacles (ramps still
// launch tricks), so the whole time is spent skiing at speed. --busy is the
// window benchmark's busy slope: invincible, with the slope's life kept up by
// bench/busy_slope.js (computer skiers, riders knocked off the lift, burning
// trees, fire breath held, both helicopters, birds, explosions at their cap and
// an avalanche close behind, shaking the view).
// Needs a build (scripts/build.sh) for build/web-test/game.html.
import { readFileSync } from 'node:fs';
import { serve, launchBrowser, openPage, webTestDir, returningPlayer } from '../tests/support/browser.mjs';

function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const seconds = Number(arg('--seconds', 60));
const players = arg('--players', '1') === '2' ? '2' : '1';
const diff = arg('--diff', 'normal') === 'pro' ? 'pro' : 'normal';
const busy = process.argv.includes('--busy');
const invincible = busy || process.argv.includes('--invincible');

const server = await serve([webTestDir]);
const browser = await launchBrowser();
try {
  const { page, errors } = await openPage(browser);
  await page.addInitScript(([p, d]) => {
    localStorage.setItem('murloski-players', p);
    localStorage.setItem('murloski-diff2', d);
  }, [players, diff]);
  await page.addInitScript(returningPlayer);
  if (busy) await page.addInitScript(readFileSync(new URL('./busy_slope.js', import.meta.url), 'utf8'));
  await page.goto(`${server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  const startRuns = async () => {
    await page.keyboard.press('Space');
    if (invincible) await page.evaluate(() => { for (const r of window.__murloTest.runs) r.invincible = 1e9; });
    if (busy) await page.evaluate(() => window.__busySlope());
  };
  await startRuns();
  await page.evaluate(() => { window.__murloTest.frameWork.clear(); });

  // Steer from side to side and start again whenever every run is over.
  const keys = ['ArrowLeft', 'ArrowRight'];
  const end = Date.now() + seconds * 1000;
  let restarts = 0;
  for (let k = 0; Date.now() < end; k++) {
    await page.keyboard.down(keys[k % 2]);
    await page.waitForTimeout(250);
    await page.keyboard.up(keys[k % 2]);
    await page.waitForTimeout(1250);
    if (busy) await page.evaluate(() => window.__busySlope());
    const anyBusy = await page.evaluate(() => window.__murloTest.runs.some((r) => r.mode === 'play' || r.mode === 'crashing'));
    if (!anyBusy) {
      restarts += 1;
      await startRuns();
    }
  }
  const { work, far } = await page.evaluate(() => ({
    work: window.__murloTest.frameWork.recent(),
    far: Math.max(...window.__murloTest.runs.map((r) => r.maxY)) / 6,
  }));
  work.sort((a, b) => a - b);
  const at = (q) => work[Math.min(work.length - 1, Math.floor(q * work.length))];
  console.log(`frames ${work.length} over ${seconds} s, players ${players}, ${diff}${busy ? ', busy' : ''}, restarts ${restarts}, furthest ${Math.floor(far)} m`);
  console.log(`frame work ms: p50 ${at(0.5).toFixed(3)}  p95 ${at(0.95).toFixed(3)}  max ${work[work.length - 1].toFixed(3)}`);
  if (errors.length) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.close();
}
