// Figure benchmark (run by hand, not a test): draws the player's figure in
// its busiest poses many times in headless Chromium and prints the time per
// figure. Needs a build (scripts/build.sh) for build/web-test/gallery.html.
//   node bench/figure_bench.mjs [--count 20000]
import { serve, launchBrowser, openPage, webTestDir } from '../tests/support/browser.mjs';

const i = process.argv.indexOf('--count');
const count = i > 0 ? Number(process.argv[i + 1]) : 20000;
const server = await serve([webTestDir]);
const browser = await launchBrowser();
try {
  const { page } = await openPage(browser);
  await page.goto(`${server.origin}/gallery.html`);
  await page.waitForFunction(() => window.galleryReady === true);
  const result = await page.evaluate((n) => window.benchFigures(n), count);
  for (const [name, ms] of Object.entries(result)) console.log(`${name.padEnd(28)} ${(ms * 1000).toFixed(1)} us`);
} finally {
  await browser.close();
  await server.close();
}
