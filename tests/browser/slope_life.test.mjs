// The slope's life in Chromium: fire breath from a held mouse button sets a
// tree alight and the HUD counts it; and screenshots of a busy stretch of slope by day and by night, kept
// in build/screenshots for a person to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openPage, returningPlayer, pictureSuite, shotDir } from '../support/browser.mjs';

const suite = pictureSuite();

async function gamePage() {
  const opened = await openPage(suite.browser);
  await opened.page.addInitScript(returningPlayer);
  await opened.page.goto(`${suite.server.origin}/game.html`);
  await opened.page.waitForFunction(() => window.__murloTest);
  // Achievement toasts would cover the picture.
  await opened.page.addStyleTag({ content: '#toast { visibility: hidden !important; }' });
  return opened;
}

test('holding the mouse with fire breath lights the tree ahead; the HUD counts burning trees', async () => {
  const { context, page, errors } = await gamePage();
  await page.evaluate(() => {
    const t = window.__murloTest;
    t.report.unlock('pyro'); // its reward equips fire breath
    t.start();
    const run = t.run;
    // A quiet place far out to the side, with one tree just ahead.
    run.x = 20000;
    run.y = 60;
    // The pointer steers the skier down onto the tree: it must not crash there.
    run.invincible = 1e9;
    run.pathObstacles.push({ obstacleType: 0, x: 20000, y: 80, obstacleKey: 'test-tree' });
  });
  assert.equal(await page.evaluate(() => window.__murloTest.kit.gear[3]), 'flame');
  await page.mouse.move(640, 600);
  await page.mouse.down();
  await page.waitForFunction(() => window.__murloTest.run.burningTrees.has('test-tree'), null, { timeout: 20000 });
  assert.ok(await page.evaluate(() => window.__murloTest.run.flames.length > 0));
  await page.mouse.up();
  await page.waitForFunction(() => window.__murloTest.run.flames.length === 0, null, { timeout: 20000 });
  await page.evaluate(() => window.__murloTest.hudNow());
  const hud = await page.evaluate(() => ({
    shown: getComputedStyle(document.getElementById('hFr')).display,
    count: document.getElementById('hF').textContent,
  }));
  assert.deepEqual(hud, { shown: 'flex', count: '1' });
  assert.deepEqual(errors, []);
  await context.close();
});

// Runs in the page: a busy stretch of slope below the skier.
function busySlope() {
  const t = window.__murloTest;
  t.report.unlock('pyro');
  t.start();
  const run = t.run;
  // Down the middle of the blue lane, which no obstacle crowds.
  run.y = 3000;
  run.x = t.world.laneB(3000);
  run.invincible = 0;
  run.speed = 40;
  run.dir = 0;
  const kinds = [
    {}, { angle: 0.5 }, { burn: 1.6 }, { crash: 4, slideTime: 1 }, { dead: true, deadTime: 0 },
    { crash: 4, slideTime: 0.25, fallSide: 1 }, { angle: -0.4, airHeight: 8 },
  ];
  kinds.forEach((k, i) => {
    const s = t.npcs.npcNew();
    Object.assign(s, { x: run.x - 150 + 50 * i, y: run.y + 70 + 12 * (i % 3), baseSpeed: 20, turnTimer: 99 }, k);
    run.npcs.push(s);
  });
  // Light the two trees nearest below the skier: one in full blaze, one burnt.
  const trees = [];
  for (let cy = Math.floor(run.y / 64); cy < Math.floor(run.y / 64) + 5; cy++) {
    for (let cx = Math.floor((run.x - 280) / 44); cx < Math.floor((run.x + 280) / 44); cx++) {
      const o = t.world.obs(cx, cy);
      if (o && o.obstacleType === 0 && o.y > run.y + 20 && Math.abs(o.x - run.x) > 40) trees.push(o);
    }
  }
  trees.sort((a, b) => Math.abs(a.x - run.x) - Math.abs(b.x - run.x));
  for (const [i, age] of [[0, 2], [1, 7]]) {
    if (!trees[i]) continue;
    t.fire.igniteTree(run.burningTrees, trees[i]);
    run.burningTrees.get(trees[i].obstacleKey).age = age;
  }
  run.stumps.push({ x: run.x + 60, y: run.y + 40, dead: false });
  run.snowballs.push({ x: run.x - 30, y: run.y + 20, height: 10, vx: -20, vy: 40, vh: 60, age: 0, thrownInTrick: false });
  return trees.length;
}

test('screenshots of a busy slope: skiers, a burning tree, a burnt one, a stump, fire breath', async () => {
  const { context, page, errors } = await gamePage();
  const trees = await page.evaluate(busySlope);
  assert.ok(trees >= 2, 'trees below the skier');
  await page.mouse.move(640, 700);
  await page.mouse.down();
  await page.waitForTimeout(200);
  await page.screenshot({ path: join(shotDir, 'slope-life-day.png') });
  await page.mouse.up();
  await page.evaluate(() => {
    window.__murloTest.settings.setSceneSettings({ night: true });
  });
  await page.evaluate(busySlope);
  await page.mouse.down();
  await page.waitForTimeout(200);
  await page.screenshot({ path: join(shotDir, 'slope-life-night.png') });
  await page.mouse.up();
  const burning = await page.evaluate(() => window.__murloTest.run.npcs.filter((s) => s.burn > 0).length);
  assert.ok(burning >= 1);
  assert.deepEqual(errors, []);
  await context.close();
});
