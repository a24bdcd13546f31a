// Vehicles, pickups and effects on the real canvas: the avalanche's wall
// drawn over the caught skier, and pictures kept in build/screenshots for a
// person to look at (a rescue with its winch, the drone's beam on a robot,
// an explosion with frags and a wreck, the wall closing in, night with the
// searchlight, an invincible skier, the four crates).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openPage, returningPlayer, pictureSuite, shotDir } from '../support/browser.mjs';

const suite = pictureSuite();

// A run started and then held still: the page clock stops, so each picture
// is drawn by hand from the run state a scene sets up.
async function stillRun() {
  const opened = await openPage(suite.browser, { viewport: { width: 1280, height: 800 } });
  const { page } = opened;
  await page.addInitScript(returningPlayer);
  const T0 = new Date('2026-03-04T10:00:00').getTime();
  await page.clock.install({ time: T0 });
  await page.goto(`${suite.server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  await page.addStyleTag({ content: '#toast { visibility: hidden !important; }' });
  await page.evaluate(() => {
    const t = window.__murloTest;
    t.report.unlock('robo');
    t.start();
  });
  await page.clock.pauseAt(T0 + 20000);
  return opened;
}

// Page-side: a quiet stretch far to the side of the lanes with nothing of
// the slope's life about, the skier at (x, y).
function quiet() {
  const t = window.__murloTest;
  const run = t.run;
  run.x = 20000;
  run.y = 2000;
  run.anim = 3.3;
  run.npcs.length = 0;
  for (const k of ['fragsInFlight', 'water', 'smoke', 'wrecks', 'particles', 'rings', 'flames']) run[k].length = 0;
  Object.assign(run, {
    fireHeli: null, rescueHeli: null, flash: null, avalanche: null, invincible: 0,
    pepper: null, invBox: null, sawBox: null, fragBox: null,
  });
  t.settings.setSceneSettings({ night: false, fog: false, rain: false, aurora: 'off' });
  return run;
}

function fallen(dx, dy) {
  const t = window.__murloTest;
  const run = t.run;
  const body = t.npcs.npcNew();
  Object.assign(body, { x: run.x + dx, y: run.y + dy, crash: 1e9, dead: false });
  run.npcs.push(body);
  return body;
}

test('pictures of the vehicles and effects; the avalanche wall covers the skier it caught', async () => {
  const { context, page, errors } = await stillRun();
  const shot = async (name, setup) => {
    await page.evaluate(`(() => { ${quiet}; ${fallen}; (${setup})(); window.__murloTest.scene.draw(); })()`);
    await page.screenshot({ path: join(shotDir, name + '.png') });
  };

  await shot('rescue-winch', () => {
    const run = quiet();
    const body = fallen(14, 40);
    body.rise = 18;
    run.rescueHeli = {
      x: body.x, y: body.y - 4, facing: -1, dying: false, pick: body, rescuePhase: 'lift', liftTime: 1.1, isDrone: false,
    };
    run.fireHeli = { x: run.x - 60, y: run.y + 50, facing: 1, dying: false };
    run.water.push(...[0, 1, 2, 3].map((i) => ({ x: run.x - 62 + 2 * i, y: run.y + 50, height: 30 - 7 * i })));
  });

  await shot('drone-beam', () => {
    const t = window.__murloTest;
    t.settings.setRobos('robots');
    const run = quiet();
    const body = fallen(-20, 36);
    body.rise = 12;
    run.rescueHeli = {
      x: body.x, y: body.y - 4, facing: 1, dying: false, pick: body, rescuePhase: 'lift', liftTime: 0.9, isDrone: true,
    };
  });

  await shot('explosion', () => {
    const run = quiet();
    const bx = run.x + 30;
    const by = run.y + 30;
    run.flash = { x: bx, y: by, height: 38, age: 0.03 };
    run.rings.push({ x: bx, y: by, height: 38, age: 0.12, size: 1 });
    const kinds = [['f', 28], ['s', 14], ['p', 20]];
    let n = 0;
    for (const [kind, count] of kinds) {
      for (let i = 0; i < count; i++, n++) {
        const a = n * 2.399;
        const r = 3 + (n * 7) % 17;
        run.particles.push({ kind, x: bx + r * Math.cos(a), y: by + 0.5 * r * Math.sin(a), height: 38 + (n % 9) - 2, age: ((n * 0.37) % 1) * 0.8, life: 0.8 });
      }
    }
    run.fireHeli = { x: run.x - 50, y: run.y + 60, facing: 1, dying: true, fallHeight: 20 };
    for (let i = 0; i < 8; i++) run.smoke.push({ x: run.x - 50 - 2 * i, y: run.y + 60, height: 22 + 2 * i, age: 0.14 * i });
    run.fragsInFlight.push({ startX: run.x, startY: run.y, targetX: bx, targetY: by, progress: 0.55, blastHeight: 38 });
    run.wrecks.push({
      x: run.x + 70, y: run.y + 80, age: 4, med: true, facing: -1,
      deb: [[-12, 2, '#2a2a2e'], [14, 1, '#d8402f'], [9, 4, '#ffd84a'], [-7, 5, '#7a2218']].map(([dx, dy, colour]) => ({ dx, dy, colour })),
    });
    run.wrecks.push({ x: run.x - 90, y: run.y + 30, age: 40, med: false, facing: 1, deb: [] });
  });

  await shot('avalanche-closing-in', () => {
    const run = quiet();
    run.avalanche = { y: run.y - 24, age: 20, rumbleTimer: 0, lastBar: 0 };
  });

  await shot('night-searchlight', () => {
    const run = quiet();
    window.__murloTest.settings.setSceneSettings({ night: true });
    run.fireHeli = { x: run.x + 20, y: run.y + 40, facing: 1, dying: false };
    run.rescueHeli = { x: run.x - 70, y: run.y + 10, facing: -1, dying: false, rescuePhase: 'go', isDrone: false };
  });

  await shot('invincible', () => {
    const run = quiet();
    run.invincible = 6;
    run.anim = 3.37;
  });

  await shot('crates', () => {
    const run = quiet();
    run.sawBox = { x: run.x - 45, y: run.y + 40 };
    run.invBox = { x: run.x - 15, y: run.y + 40 };
    run.fragBox = { x: run.x + 15, y: run.y + 40 };
    run.pepper = { x: run.x + 45, y: run.y + 40 };
  });

  // Caught: the front has passed the skier, whose pixels are now the wall's.
  await page.evaluate(`(() => { ${quiet}; const run = quiet();
    run.avalanche = { y: run.y + 30, age: 20, rumbleTimer: 0, lastBar: 0 };
    window.__murloTest.scene.draw(); })()`);
  const seen = await page.evaluate(() => {
    const t = window.__murloTest;
    const { x: camX, y: camY } = t.scene.camera;
    const run = t.run;
    const bs = t.view.backingScale;
    const c2d = document.getElementById('c').getContext('2d');
    const hex = (v) => v.toString(16).padStart(2, '0');
    const colours = new Set();
    for (let dy = -14; dy <= 0; dy++) {
      for (let dx = -3; dx <= 3; dx++) {
        const d = c2d.getImageData((run.x - camX + dx) * bs + 1, (run.y - camY + dy) * bs + 1, 1, 1).data;
        colours.add('#' + hex(d[0]) + hex(d[1]) + hex(d[2]));
      }
    }
    return [...colours];
  });
  const wallColours = await page.evaluate(() => {
    const tc = window.__murloTest.themeColors;
    const hexes = [tc.g1, tc.g2, tc.g3, '#ffffff', '#4d5b73', '#6c7d99'];
    // The wall's body: the theme's snow mixed toward #cfe0f5 by 0.42.
    const mix = (a, b, k) => '#' + [1, 3, 5].map((i) => Math.round(parseInt(a.slice(i, i + 2), 16) * (1 - k) + parseInt(b.slice(i, i + 2), 16) * k).toString(16).padStart(2, '0')).join('');
    return [mix(tc.snow, '#cfe0f5', 0.42), ...hexes];
  });
  assert.ok(seen.every((c) => wallColours.includes(c)), `under the wall: ${seen}`);
  assert.deepEqual(errors, []);
  await context.close();
});
