// Intro page benchmark (run by hand, not a test): the page at 1280 x 800 in
// headless Chromium for four seconds, printing p50, p95 and max of the time
// each animation frame's callback takes, and the time to build the sky and
// ridges at that size. The game page is held back so the intro keeps running.
// Needs a build (scripts/build.sh) for build/dist/index.html.
//   node bench/intro_bench.mjs
import { serve, launchBrowser, openPage, distDir } from '../tests/support/browser.mjs';

const server = await serve([distDir], async (path, res) => {
  if (path !== '/game.html') return false;
  res.writeHead(204).end();
  return true;
});
const browser = await launchBrowser();
try {
  const { page, errors } = await openPage(browser);
  await page.addInitScript(() => {
    window.__frameTimes = [];
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
      const start = performance.now();
      callback(time);
      window.__frameTimes.push(performance.now() - start);
    });
  });
  await page.goto(`${server.origin}/index.html`);
  await page.waitForTimeout(4000);
  const times = (await page.evaluate(() => window.__frameTimes)).slice(1).sort((a, b) => a - b);
  const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))].toFixed(3);
  console.log(`frames ${times.length}: p50 ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${times.at(-1).toFixed(3)} ms`);
  const resize = await page.evaluate(() => {
    const start = performance.now();
    for (let i = 0; i < 20; i++) window.dispatchEvent(new Event('resize'));
    return (performance.now() - start) / 20;
  });
  console.log(`rebuild on resize: ${resize.toFixed(2)} ms`);
  if (errors.length) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.close();
}
