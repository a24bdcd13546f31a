// Pickups and frags in Chromium: a run that skis over the frag box the slope
// puts in its path, sees the HUD offer the frag, and throws it with G at the
// fire helicopter, which comes down in a wreck.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launchBrowser, openPage, webTestDir, returningPlayer } from '../support/browser.mjs';

let server, browser;
before(async () => {
  server = await serve([webTestDir]);
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await server?.close(); });

test('a frag box picked up on the way down, thrown with G at the fire helicopter', async () => {
  const { context, page, errors } = await openPage(browser);
  await page.addInitScript(returningPlayer);
  await page.goto(`${server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  await page.evaluate(() => {
    const t = window.__murloTest;
    t.start();
    const run = t.run;
    // Just above the first frag slot (2,000 m), kept from crashing on the way.
    run.invincible = 1e9;
    run.x = 20000;
    run.y = 12000 - 1.1 * t.view.viewH - 20;
  });
  await page.waitForFunction(() => window.__murloTest.run.fragBox, null, { timeout: 20000 });
  const box = await page.evaluate(() => {
    const run = window.__murloTest.run;
    // Straight down onto the box.
    run.x = run.fragBox.x;
    run.y = run.fragBox.y - 40;
    run.dir = 0;
    run.speed = 60;
    return { ...run.fragBox };
  });
  assert.equal(box.y, 12000);
  await page.waitForFunction(() => window.__murloTest.run.frags === 1, null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.__murloTest.run.fragBox), null);
  await page.evaluate(() => window.__murloTest.hudNow());
  assert.equal(await page.locator('#bG').textContent(), 'Inventory: 1 Frag');

  await page.evaluate(() => {
    const t = window.__murloTest;
    t.helicopters.spawnFireHeli();
    Object.assign(t.run.fireHeli, { x: t.run.x + 120, y: t.run.y + 40 });
  });
  await page.keyboard.press('g');
  // The key is asked of the next frame, which throws the frag.
  await page.waitForFunction(() => window.__murloTest.run.fragsInFlight.length === 1, null, { timeout: 20000 });
  await page.waitForFunction(() => window.__murloTest.run.wrecks.length === 1, null, { timeout: 20000 });
  const after = await page.evaluate(() => {
    const run = window.__murloTest.run;
    return {
      frags: run.frags, heli: run.fireHeli, kills: run.heliKills, cooldown: run.fireHeliCooldown > 0,
      wreck: { med: run.wrecks[0].med }, inFlight: run.fragsInFlight.length,
    };
  });
  assert.deepEqual(after, { frags: 0, heli: null, kills: 1, cooldown: true, wreck: { med: false }, inFlight: 0 });
  assert.deepEqual(errors, []);
  await context.close();
});
