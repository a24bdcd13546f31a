import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launchBrowser, openPage, distDir } from '../support/browser.mjs';

let server, browser;
before(async () => { server = await serve([distDir]); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await server?.close(); });

test('game.html loads and runs without page errors', async () => {
  const { context, page, errors } = await openPage(browser);
  await page.goto(`${server.origin}/game.html`);
  await page.waitForTimeout(1500);
  assert.equal(await page.title(), 'Murlo Varnek');
  assert.deepEqual(errors, []);
  await context.close();
});
