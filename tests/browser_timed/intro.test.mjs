import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { serve, launchBrowser, openPage, distDir } from '../support/browser.mjs';

const FONT = '/fonts/PressStart2P-Regular.ttf';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Loads the intro page and reports, in seconds, when its fades began (from the
// start of the page's navigation and from the end of its parsing) and, for
// every request of the game page, how long after the fades began it came.
// Times on both sides are read from the one system clock, and the fades'
// start is taken from the page itself, so a busy machine that is slow to
// start the page does not shift the figures. The game page answers "204 No
// Content", which leaves the intro page in place, so a second navigation (the
// safeguard timer firing after the fade-out's end) would show as a second
// request.
async function timeIntro({ fontDelayMs = 0 }) {
  const gameRequests = [];
  const server = await serve([distDir], async (path, res) => {
    if (path === FONT) await sleep(fontDelayMs);
    if (path !== '/game.html') return false;
    gameRequests.push(Date.now());
    res.writeHead(204).end();
    return true;
  });
  const { context, page, errors } = await openPage(browser);
  await page.addInitScript(() => {
    addEventListener('DOMContentLoaded', () => {
      window.__parsedAt = performance.now();
      const scene = document.getElementById('scene');
      new MutationObserver(() => {
        if (scene.classList.contains('running') && !window.__fadesAt) window.__fadesAt = performance.now();
      }).observe(scene, { attributes: true, attributeFilter: ['class'] });
    });
  });
  try {
    await page.goto(`${server.origin}/index.html`);
    for (let waited = 0; gameRequests.length === 0 && waited < 15000; waited += 100) await sleep(100);
    await sleep(1500);
    const { origin, parsedAt, fadesAt } = await page.evaluate(() => ({
      origin: performance.timeOrigin, parsedAt: window.__parsedAt, fadesAt: window.__fadesAt,
    }));
    return {
      fadesAfterStart: fadesAt / 1000,
      fadesAfterParse: (fadesAt - parsedAt) / 1000,
      openedAfterFades: gameRequests.map((at) => (at - origin - fadesAt) / 1000),
      errors,
    };
  } finally {
    await context.close();
    await server.close();
  }
}

// The fades take 5.5 s; the safeguard opens the game 6.0 s after they began
// should the fade-out's end never arrive. A busy machine delivers both late,
// hence the wide upper bound; opening early or twice is what must not happen.
function assertOpenedOnceAfterFades(openedAfterFades) {
  assert.equal(openedAfterFades.length, 1, `game page requested at ${openedAfterFades}`);
  assert.ok(openedAfterFades[0] > 5.45 && openedAfterFades[0] < 7.5,
    `opened ${openedAfterFades[0]} s after the fades began`);
}

describe('intro page timeline', () => {
  test('with the font at hand the fades begin at once and the game opens once, 5.5 s later', async () => {
    const { fadesAfterStart, openedAfterFades, errors } = await timeIntro({});
    assert.ok(fadesAfterStart < 1.4, `fades began ${fadesAfterStart} s after the page started`);
    assertOpenedOnceAfterFades(openedAfterFades);
    assert.deepEqual(errors, []);
  });

  test('a font slower than 1.5 s holds the fades for the 1.5 s wait only', async () => {
    const { fadesAfterParse, openedAfterFades, errors } = await timeIntro({ fontDelayMs: 3000 });
    // The wait starts as the page's script runs, just before parsing ends;
    // waiting for the font itself (served at 3 s) would hold them longer.
    assert.ok(fadesAfterParse > 1.3 && fadesAfterParse < 2.4, `fades began ${fadesAfterParse} s after parsing`);
    assertOpenedOnceAfterFades(openedAfterFades);
    assert.deepEqual(errors, []);
  });

  test('the ridges are the same on every visit at one size, the snow is not', async () => {
    const server = await serve([distDir]);
    const { context, page, errors } = await openPage(browser, { viewport: { width: 1000, height: 640 } });
    // Rows below 93 % of the height lie under the back ridge wherever it is
    // (its heights stay within 80 % +- 10 %); the top half is sky with snow.
    const canvasRows = () => page.evaluate(() => {
      const canvas = document.getElementById('bg');
      const g = canvas.getContext('2d');
      const h = canvas.height, top = Math.ceil(h * 0.93);
      const rows = (y, n) => Array.from(g.getImageData(0, y, canvas.width, n).data).join(',');
      return { size: [canvas.width, canvas.height], ridges: rows(top, h - top), sky: rows(0, h >> 1) };
    });
    try {
      await page.goto(`${server.origin}/index.html`);
      await page.waitForTimeout(300);
      const first = await canvasRows();
      await page.reload();
      await page.waitForTimeout(300);
      const second = await canvasRows();
      assert.deepEqual(first.size, [250, 160]);
      assert.ok(first.ridges === second.ridges, 'ridges differ between visits');
      assert.ok(first.sky !== second.sky, 'snowflakes repeat between visits');
      assert.deepEqual(errors, []);
    } finally {
      await context.close();
      await server.close();
    }
  });
});
