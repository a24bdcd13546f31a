// The figures in Chromium: the husky's eyes in the split-screen game, read
// back from the canvas, and the gallery page, whose screenshot is kept as a
// build artifact (artifacts/gallery.png) for people to look at.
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

test('player 2 skis as a husky with blue eyes, standing and lying, beside the murlo of player 1', async () => {
  const { context, page, errors } = await openPage(browser);
  await page.addInitScript(() => localStorage.setItem('murloski-players', '2'));
  await page.goto(`${server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  const eyes = await page.evaluate(() => {
    const t = window.__murloTest;
    const c2d = document.getElementById('c').getContext('2d');
    const { view } = t;
    const px = (x, y) => {
      const bs = view.backingScale;
      const d = c2d.getImageData(x * bs + 1, y * bs + 1, 1, 1).data;
      return '#' + [d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('');
    };
    t.runs.forEach((r, i) => Object.assign(r, { x: 60 * i, y: 3000, dir: 0, airHeight: 0, trick: null }));
    t.scene.draw();
    const cx = Math.round(view.viewW / 2), foot = Math.round(view.viewH * 0.3);
    const left2 = view.fullViewW - view.viewW;
    const out = {
      murlo: [px(cx - 2, foot - 13), px(cx + 1, foot - 13)],
      husky: [px(left2 + cx - 2, foot - 13), px(left2 + cx + 1, foot - 13)],
    };
    Object.assign(t.runs[1], { mode: 'crashing', crashTimer: 1, tumble: { age: 3, rot: 0, airHeight: 0, bits: [], skis: [] } });
    t.scene.draw();
    out.lying = px(left2 + cx + 6, foot - 5);
    return out;
  });
  assert.deepEqual(eyes, { murlo: ['#111111', '#111111'], husky: ['#3a8fd8', '#3a8fd8'], lying: '#3a8fd8' });
  assert.deepEqual(errors, []);
  await context.close();
});
