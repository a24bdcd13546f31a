// The course markings, buildings and chairlift in Chromium: the distance mark
// as the canvas shows it after the camera has moved about, and screenshots of
// the top of a run and of a lane end by day and by night, kept in
// build/screenshots for a person to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openPage, returningPlayer, pictureSuite, shotDir } from '../support/browser.mjs';

const suite = pictureSuite();

async function gamePage() {
  const opened = await openPage(suite.browser, { viewport: { width: 1280, height: 800 } });
  await opened.page.addInitScript(returningPlayer);
  await opened.page.goto(`${suite.server.origin}/game.html`);
  await opened.page.waitForFunction(() => window.__murloTest);
  return opened;
}

test('the 500 m mark on the canvas, after the camera has come at it from everywhere', async () => {
  const { context, page, errors } = await gamePage();
  const r = await page.evaluate(() => {
    const t = window.__murloTest;
    t.pauseGame();
    const run = t.run;
    const c2d = document.getElementById('c').getContext('2d');
    const bs = t.view.backingScale;
    const px = (x, y) => {
      const d = c2d.getImageData(x * bs + 1, y * bs + 1, 1, 1).data;
      return '#' + [d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('');
    };
    const centre = t.world.laneG(3000);
    // Wander towards the mark so the ring is painted in pieces, then stop
    // with the mark in view.
    const path = [[400, 2000], [-200, 2300], [60, 2700], [90, 2750], [80, 2900], [70, 2950]];
    for (const [dx, y] of path) {
      run.x = centre + dx;
      run.y = y;
      t.scene.draw();
    }
    const { x: camX, y: camY } = t.scene.camera;
    const bits = t.markFont.markBits('500m');
    const left = Math.floor(centre - bits[0].length / 2 + 0.5) - camX;
    const rows = [];
    for (let r = 0; r < 5; r++) {
      let row = '';
      for (let c = 0; c < bits[0].length; c++) row += px(left + c, 2998 + r - camY) === '#44546f' ? '#' : '.';
      rows.push(row);
    }
    return { rows, bits };
  });
  assert.deepEqual(r.rows, r.bits);
  assert.deepEqual(errors, []);
  await context.close();
});

test('screenshots: the cabin and the lift at the top of a run, a lane end by day and by night', async () => {
  const opened = await openPage(suite.browser, { viewport: { width: 1280, height: 800 } });
  const { context, page, errors } = opened;
  await page.addInitScript(returningPlayer);
  // The page clock stands still once the run has started: each picture is
  // drawn by hand at a moment of its own.
  const T0 = new Date('2026-03-04T10:00:00').getTime();
  await page.clock.install({ time: T0 });
  await page.goto(`${suite.server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  await page.evaluate(() => window.__murloTest.start());
  await page.clock.pauseAt(T0 + 20000);
  const shot = async (name, setup) => {
    await page.evaluate(setup);
    await page.screenshot({ path: join(shotDir, name + '.png') });
  };
  const place = (y, night) => {
    const t = window.__murloTest;
    t.settings.setSceneSettings({ night, aurora: 'off' });
    const run = t.run;
    run.y = y < 0 ? y : t.world.beachStart - 40;
    run.x = y < 0 ? 30 : t.world.laneB(run.y) + 30;
    run.anim = 2.1;
    t.scene.draw();
  };
  await shot('top-cabin-lift', `(${place})(-20, false)`);
  await shot('lane-end', `(${place})(1, false)`);
  await shot('lane-end-night', `(${place})(1, true)`);
  await page.evaluate(() => window.__murloTest.settings.setSceneSettings({ night: false }));
  assert.deepEqual(errors, []);
  await context.close();
});
