// The gallery page draws every figure without errors; its screenshot is kept
// as a build artifact (artifacts/gallery.png) for people to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { serve, launchBrowser, openPage, webTestDir } from '../support/browser.mjs';

const artifacts = join(process.env.NORV_BINARY_DIR ?? resolve('build'), 'artifacts');
let server, browser;
before(async () => { server = await serve([webTestDir]); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await server?.close(); });

test('the gallery lays out every figure on one canvas', async () => {
  const { context, page, errors } = await openPage(browser);
  await page.goto(`${server.origin}/gallery.html`);
  await page.waitForFunction(() => window.galleryReady === true, null, { timeout: 10000 });
  const colours = await page.evaluate(() => {
    const c = document.getElementById('gallery');
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length; i += 4 * 7) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  });
  assert.ok(colours > 100, `only ${colours} colours drawn`);
  await mkdir(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, 'gallery.png'), fullPage: true });
  assert.deepEqual(errors, []);
  await context.close();
});
