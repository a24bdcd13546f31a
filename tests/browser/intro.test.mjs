import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { serve, launchBrowser, openPage, distDir } from '../support/browser.mjs';

const FONT = '/fonts/PressStart2P-Regular.ttf';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// Loads the intro page and times every request for the game page from the
// moment the page's script asks for the font (early in its load, and clear
// of the time a busy machine may take to start the page). The game page answers "204 No Content", which leaves the
// intro page in place, so a second navigation (the safeguard timer firing
// after the fade-out's end) would show as a second request.
async function timeIntro({ fontDelayMs = 0 }) {
  let loadedAt = 0;
  const gameRequests = [];
  const server = await serve([distDir], async (path, res) => {
    if (path === FONT) {
      loadedAt = Date.now();
      await sleep(fontDelayMs);
    }
    if (path !== '/game.html') return false;
    gameRequests.push((Date.now() - loadedAt) / 1000);
    res.writeHead(204).end();
    return true;
  });
  const { context, page, errors } = await openPage(browser);
  try {
    await page.goto(`${server.origin}/index.html`);
    for (let waited = 0; gameRequests.length === 0 && waited < 12000; waited += 100) await sleep(100);
    await sleep(1500);
    return { gameRequests, errors };
  } finally {
    await context.close();
    await server.close();
  }
}

describe('intro page timeline', { concurrency: true }, () => {
  test('with the font at hand the game opens once, 5.5 s after load', async () => {
    const { gameRequests, errors } = await timeIntro({});
    assert.equal(gameRequests.length, 1, `game page requested at ${gameRequests}`);
    // Waiting for the 1.5 s font limit first would open it at 7.0 s.
    assert.ok(gameRequests[0] > 5.3 && gameRequests[0] < 6.5, `opened after ${gameRequests[0]} s`);
    assert.deepEqual(errors, []);
  });

  test('a font slower than 1.5 s delays the game by the 1.5 s wait only', async () => {
    const { gameRequests, errors } = await timeIntro({ fontDelayMs: 3000 });
    assert.equal(gameRequests.length, 1, `game page requested at ${gameRequests}`);
    // Waiting for the font (served at 3 s) instead would open it at 8.5 s.
    assert.ok(gameRequests[0] > 6.8 && gameRequests[0] < 8.0, `opened after ${gameRequests[0]} s`);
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
