// Drawing benchmark (run by hand, not a test): times the scene's draw() at
// 1280 x 800 in headless Chromium on a busy slope under each weather and
// light setting, with an avalanche close behind and the view shaking (and
// the same with the shake held still), and the first paint of the sprite
// cache, printing the median and p95 of the JavaScript time per draw.
//   node bench/scene_bench.mjs [--draws 200]
// Needs a build (scripts/build.sh) for build/web-test/game.html.
import { serve, launchBrowser, openPage, webTestDir } from '../tests/support/browser.mjs';

const i = process.argv.indexOf('--draws');
const draws = i > 0 ? Number(process.argv[i + 1]) : 200;

const server = await serve([webTestDir]);
const browser = await launchBrowser();
try {
  const { page, errors } = await openPage(browser);
  await page.goto(`${server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  const rows = await page.evaluate((draws) => {
    const t = window.__murloTest;
    const out = [];
    t.start();
    t.pauseGame();
    const run = t.run;
    t.grid.spriteCache.clear();
    run.x = 300;
    run.y = 30000;
    t.world.laneG(run.y + 2000); // plan the lanes first: they are not drawing
    let a = performance.now();
    t.scene.draw();
    out.push(['first draw, empty sprite cache', (performance.now() - a).toFixed(2), '']);
    const cases = [
      ['busy slope, day', {}],
      ['tree sway off', { sway: false }],
      ['fog', { fog: true }],
      ['rain', { rain: true }],
      ['night', { night: true, aurora: 'off' }],
      ['night and aurora', { night: true, aurora: 'on' }],
      ['everything', { fog: true, rain: true, night: true, aurora: 'on' }],
    ];
    // Draws the scene as it stands: the median and p95 of `draws` draws, after 20 to warm up.
    const timeDraws = (label) => {
      for (let k = 0; k < 20; k++) t.scene.draw();
      const times = [];
      for (let k = 0; k < draws; k++) {
        a = performance.now();
        t.scene.draw();
        times.push(performance.now() - a);
      }
      times.sort((p, q) => p - q);
      out.push([label, times[times.length >> 1].toFixed(2), times[Math.floor(times.length * 0.95)].toFixed(2)]);
    };
    for (const [label, settings] of cases) {
      t.settings.setSceneSettings({ fog: false, rain: false, night: false, aurora: 'off', sway: true, ...settings });
      timeDraws(label);
    }
    // The avalanche 20 behind: the view shakes by up to two pixels each way,
    // drawn anew every frame. The same wall with the shake held at zero
    // (random pinned to the middle) tells what the shake itself costs.
    t.settings.setSceneSettings({ fog: false, rain: false, night: false, aurora: 'off', sway: true });
    run.avalanche = { y: run.y - 20, age: 0, rumbleTimer: 0, lastBar: 0 };
    const random = Math.random;
    for (const [label, pinned] of [['avalanche 20 behind, still', true], ['avalanche 20 behind, shaking', false]]) {
      if (pinned) Math.random = () => 0.5;
      timeDraws(label);
      Math.random = random;
    }
    run.avalanche = null;
    return out;
  }, draws);
  console.log('draw ms            median     p95');
  for (const [label, p50, p95] of rows) console.log(label.padEnd(32), p50.padStart(7), p95.padStart(8));
  if (errors.length) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.close();
}
