// The intro page when it starts without a size, as in a window that is not
// shown yet: it must go on drawing once it gets one.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { serve, launchBrowser, openPage, distDir } from '../support/browser.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

test('the intro page started at no size draws its sky once it is given one', async () => {
  // The game page answers "204 No Content", which keeps the intro in place.
  const server = await serve([distDir], async (path, res) => {
    if (path === '/host.html') {
      res.writeHead(200, { 'content-type': 'text/html' })
        .end('<!doctype html><body style="margin:0"><iframe id="f" src="/index.html" style="border:0;width:0;height:0"></iframe>');
      return true;
    }
    if (path !== '/game.html') return false;
    res.writeHead(204).end();
    return true;
  });
  const { context, page, errors } = await openPage(browser);
  try {
    await page.goto(`${server.origin}/host.html`);
    const intro = () => page.frames().find((f) => f.url().endsWith('/index.html'));
    for (let waited = 0; !intro() && waited < 30000; waited += 100) await sleep(100);
    await intro().waitForFunction(() => document.readyState === 'complete', null, { timeout: 60000 });
    // A few frames at no size, then a size.
    await intro().evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    assert.equal(await intro().evaluate(() => innerWidth), 0);
    await page.evaluate(() => Object.assign(document.getElementById('f').style, { width: '320px', height: '200px' }));
    // The sky's top colour reaches the visible canvas only through a drawn frame.
    const drawn = () => intro().evaluate(() => {
      const canvas = [...document.querySelectorAll('canvas')].find((c) => c.isConnected && c.width > 1);
      if (!canvas) return false;
      const [r, g, b, a] = canvas.getContext('2d').getImageData(0, 0, 1, 1).data;
      return a === 255 && r + g + b > 0;
    });
    let ok = false;
    for (let waited = 0; !ok && waited < 30000; waited += 200) {
      ok = await drawn();
      if (!ok) await sleep(200);
    }
    assert.ok(ok, 'the sky is drawn');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await server.close();
  }
});
