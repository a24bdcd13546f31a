// HUD benchmark (run by hand, not a test): the cost of one HUD refresh with
// everything on it (two players, avalanche and invincibility lines, the
// inventory, both pop-ups placed clear of the panels), in headless Chromium
// at 1280 x 800. The HUD refreshes ten times a second, not every frame.
//   node bench/hud_bench.mjs [--refreshes 600]
// Needs a build (scripts/build.sh) for build/web-test/game.html.
import { serve, launchBrowser, openPage, webTestDir } from '../tests/support/browser.mjs';

const i = process.argv.indexOf('--refreshes');
const refreshes = i > 0 ? Number(process.argv[i + 1]) : 600;

const server = await serve([webTestDir]);
const browser = await launchBrowser();
try {
  const { page, errors } = await openPage(browser);
  await page.addInitScript(() => {
    localStorage.setItem('murloski-players', '2');
    localStorage.setItem('murloski-diff2', 'pro');
  });
  await page.goto(`${server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  await page.keyboard.press('Space');
  await page.waitForTimeout(1000);
  const ms = await page.evaluate((n) => {
    const t = window.__murloTest;
    for (const r of t.runs) {
      r.avalanche = { y: r.y - 200, age: 0, rumbleTimer: 0, lastBar: 0 };
      r.invincible = 60;
      r.frags = 2;
    }
    t.report.say('Riding the lift! Press Space to jump off', 60);
    t.report.say2('Nice dodge +25', 60);
    t.withP(1, () => t.report.say2('Slippery murlo! +25', 60));
    const times = [];
    for (let k = 0; k < n; k++) {
      const began = performance.now();
      t.hudNow();
      times.push(performance.now() - began);
    }
    return times.sort((a, b) => a - b);
  }, refreshes);
  const at = (q) => ms[Math.min(ms.length - 1, Math.floor(q * ms.length))].toFixed(3);
  console.log(`HUD refreshes ${ms.length}, ms: p50 ${at(0.5)}  p95 ${at(0.95)}  max ${at(1)}`);
  if (errors.length) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.close();
}
