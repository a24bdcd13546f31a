// The picture in Chromium: camera, shake, split screen, the other player's
// marker and the ski tracks, read back from the canvas; and one screenshot
// per kind of scene, kept in build/screenshots for a person to look at.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { openPage, returningPlayer, pictureSuite, shotDir } from '../support/browser.mjs';

const suite = pictureSuite();

async function gamePage(viewport = { width: 1280, height: 800 }) {
  const opened = await openPage(suite.browser, { viewport });
  await opened.page.addInitScript(returningPlayer);
  await opened.page.goto(`${suite.server.origin}/game.html`);
  await opened.page.waitForFunction(() => window.__murloTest);
  return opened;
}

// Runs in the page: helpers to read the main canvas in logical pixels.
const PAGE_HELPERS = () => {
  const t = window.__murloTest;
  const canvas = document.getElementById('c');
  const c2d = canvas.getContext('2d');
  window.px = (x, y) => {
    const bs = t.view.backingScale;
    const d = c2d.getImageData(x * bs + 1, y * bs + 1, 1, 1).data;
    return '#' + [d[0], d[1], d[2]].map((v) => v.toString(16).padStart(2, '0')).join('');
  };
  // The view's ground alone (snow, lanes and grain) for the camera at
  // (camX, camY), read at the given points.
  window.groundAt = (camX, camY, points) => {
    t.grid.fillPx(0, 0, t.view.fullViewW, t.view.viewH, t.themeColors.snow);
    t.ground.drawGround(camX, camY);
    return points.map(([x, y]) => window.px(x, y));
  };
  window.row = (y, x0, x1) => {
    const out = [];
    for (let x = x0; x < x1; x++) out.push(window.px(x, y));
    return out;
  };
};

test('the camera puts the skier at the View height and shakes behind an avalanche', async () => {
  const { context, page, errors } = await gamePage();
  await page.evaluate(PAGE_HELPERS);
  const result = await page.evaluate(() => {
    const t = window.__murloTest;
    t.pauseGame?.();
    const run = t.run;
    const out = {};
    for (const vf of [0.3, 0.9]) {
      t.view.setViewFraction(vf);
      run.x = 40.4;
      run.y = 5000.3;
      t.scene.draw();
      const { viewW, viewH } = t.view;
      const foot = Math.round(viewH * vf);
      const cx = Math.round(viewW / 2);
      let figure = 0;
      for (let y = foot - 14; y <= foot + 1; y++) {
        for (let x = cx - 4; x <= cx + 4; x++) if (window.px(x, y) !== '#f4f8ff') figure++;
      }
      out[vf] = { camY: t.scene.camera.y, camX: t.scene.camera.x, want: [40 - cx, 5000 - foot], figure };
    }
    t.view.setViewFraction(0.3);
    const shakes = (gap) => {
      run.mode = 'play';
      run.avalanche = { y: run.y - gap, age: 0 };
      const seen = new Set();
      for (let i = 0; i < 300; i++) {
        t.scene.draw();
        seen.add(t.scene.camera.shakeX).add(t.scene.camera.shakeY);
      }
      return [...seen].sort((a, b) => a - b);
    };
    out.shake55 = shakes(55);
    out.shake0 = shakes(0);
    out.shake200 = shakes(200);
    run.avalanche = null;
    run.mode = 'idle';
    return out;
  });
  for (const vf of ['0.3', '0.9']) {
    const r = result[vf];
    assert.deepEqual([r.camX, r.camY], r.want, `camera at View ${vf}`);
    assert.ok(r.figure > 6, `the skier is drawn at its foot row at View ${vf}`);
  }
  assert.deepEqual(result.shake55, [-1, 0, 1]);
  assert.deepEqual(result.shake0, [-2, -1, 0, 1, 2]);
  assert.deepEqual(result.shake200, [0]);
  assert.deepEqual(errors, []);
  await context.close();
});

// Triples [opaque, seen, ground] of a figure's pixels that are not the
// opaque colour at `alpha` over the ground it stands on.
function unblended(pairs, alpha) {
  const bytes = (c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));
  return pairs.filter(([own, seen, ground]) => {
    const under = bytes(ground);
    const want = bytes(own).map((v, k) => alpha * v + (1 - alpha) * under[k]);
    return !bytes(seen).every((v, k) => Math.abs(v - want[k]) <= 2);
  });
}

test('the invincible blink shows the whole figure at 45 %, in every pose', async () => {
  const { context, page, errors } = await gamePage();
  await page.evaluate(PAGE_HELPERS);
  const poses = await page.evaluate(() => {
    const t = window.__murloTest;
    t.pauseGame?.();
    const run = t.run;
    const { viewW, viewH } = t.view;
    const foot = [Math.round(viewW / 2), Math.round(viewH * 0.3)];
    const points = [];
    for (let dy = -40; dy <= 12; dy++) {
      for (let dx = -20; dx <= 20; dx++) points.push([foot[0] + dx, foot[1] + dy]);
    }
    const figure = () => {
      t.scene.draw();
      return points.map(([x, y]) => window.px(x, y));
    };
    const poses = {
      straight: { dir: 0 },
      turning: { dir: 3 },
      superman: { trick: { name: 'Superman', trickProgress: 0.5 } },
      backflip: { trick: { name: 'Backflip', trickProgress: 0.3 } },
    };
    const out = {};
    for (const [name, fields] of Object.entries(poses)) {
      Object.assign(run, { mode: 'play', x: 0, y: 3000, speed: 0, anim: 0, trick: null, dir: 0 }, fields);
      run.invincible = 0;
      const opaque = figure();
      run.invincible = 5; // anim 0: the faded half of the blink
      const faded = figure();
      const ground = window.groundAt(t.scene.camera.x, t.scene.camera.y, points);
      // The invincibility sparkles lie over the figure: their pixels and
      // those next to them are left out.
      const sparkles = [0, 1, 2, 3, 4, 5, 6].map((i) => [
        foot[0] - 5 + 12 * t.world.hash(i, Math.floor(0.57 * i), 61),
        foot[1] - 20 + 17 * t.world.hash(i, Math.floor(0.57 * i), 62),
      ]);
      const clear = ([x, y]) => sparkles.every(([sx, sy]) => Math.abs(x - sx) > 2 || Math.abs(y - sy) > 2);
      out[name] = opaque.map((own, i) => [own, faded[i], ground[i]]).filter(([own], i) => own !== ground[i] && clear(points[i]));
    }
    Object.assign(run, { mode: 'idle', invincible: 0, trick: null });
    return out;
  });
  for (const [name, pairs] of Object.entries(poses)) {
    assert.ok(pairs.length > 20, `${name}: the figure is drawn`);
    assert.deepEqual(unblended(pairs, 0.45), [], name);
  }
  assert.deepEqual(errors, []);
  await context.close();
});

test('split screen: player 2 from fullViewW - viewW, markers for the other player', async () => {
  // 1285 / 3 gives an odd fullViewW of 429: player 2's half covers the middle column.
  const { context, page, errors } = await gamePage({ width: 1285, height: 800 });
  await page.evaluate(PAGE_HELPERS);
  const r = await page.evaluate(() => {
    const t = window.__murloTest;
    t.setPlayers(2);
    t.pauseGame?.();
    const [p1, p2] = t.runs;
    const { fullViewW, viewW } = t.view;
    const seaY = t.world.seaStart + 400;
    p1.mode = 'play'; p1.x = 0; p1.y = 3000;
    p2.mode = 'play'; p2.x = 0; p2.y = seaY;
    t.scene.draw();
    const split = { fullViewW, viewW, start: fullViewW - viewW, row: window.row(5, 0, fullViewW) };
    const ind = (i) => {
      const el = document.getElementById('ind' + i);
      const box = el.getBoundingClientRect();
      const inView = box.width > 0 && box.height > 0 && box.left >= 0 && box.top >= 0
        && box.right <= innerWidth && box.bottom <= innerHeight;
      return { text: el.textContent, shown: getComputedStyle(el).display !== 'none', inView, box: box.toJSON() };
    };
    // Far apart: each sees an edge arrow and the distance.
    const far = { ind1: ind(1), ind2: ind(2), IND: t.scene.indicators.map((v) => v && { ...v }) };
    // The arrows: at the bottom edge of player 1's view, the top edge of player 2's.
    const mid = Math.round(viewW / 2);
    far.arrows = [window.px(mid, t.view.viewH - 9), window.px(fullViewW - viewW + mid, 8)];
    // Side by side: each sees the other, no distance box.
    p2.x = 30; p2.y = 3000;
    t.scene.draw();
    const near = { ind1: ind(1), ind2: ind(2), IND: t.scene.indicators.map((v) => v && { ...v }) };
    // Player 2's figure in its own view and, 30 pixels right of player 1, in
    // player 1's view: the same pixels, there at 70 % over the snow.
    const foot = [Math.round(viewW / 2), Math.round(t.view.viewH * 0.3)];
    // Both are read over the same world pixels, so the ground under them is
    // the same: player 1's view with its camera.
    const seenAt = [];
    const taken = [];
    for (let dy = -14; dy <= 0; dy++) {
      for (let dx = -4; dx <= 4; dx++) {
        seenAt.push([foot[0] + 30 + dx, foot[1] + dy]);
        taken.push([window.px(fullViewW - viewW + foot[0] + dx, foot[1] + dy), window.px(foot[0] + 30 + dx, foot[1] + dy)]);
      }
    }
    near.marker = window.px(foot[0] + 30, foot[1] - 27);
    const ground = window.groundAt(Math.round(p1.x) - Math.round(viewW / 2), Math.round(p1.y) - Math.round(t.view.viewH * 0.3), seenAt);
    near.pairs = taken.map(([own, seen], i) => [own, seen, ground[i]]).filter(([own], i) => own !== ground[i]);
    t.setPlayers(1);
    return { split, far, near };
  });
  const { fullViewW, viewW, start, row } = r.split;
  assert.equal(fullViewW % 2, 1);
  assert.equal(start, fullViewW - viewW);
  assert.ok(row.slice(0, start).every((c) => c !== '#4fb8e0'), 'player 1 on snow left of the split');
  assert.ok(row.slice(start).every((c) => c === '#4fb8e0'), 'player 2 at sea from fullViewW - viewW');
  assert.match(r.far.IND[0].text, /^\d+m$/);
  assert.equal(r.far.IND[0].up, false, 'player 2 is below player 1');
  assert.equal(r.far.IND[1].up, true, 'player 1 is above player 2');
  assert.equal(r.far.IND[0].text, r.far.IND[1].text);
  // The distance boxes stand inside the window and read the metres: player
  // 1's near the bottom of its half, player 2's near the top of its own.
  for (const [box, want] of [[r.far.ind1, 'low left'], [r.far.ind2, 'high right']]) {
    assert.ok(box.shown && box.inView, `${want}: ${JSON.stringify(box.box)}`);
    assert.equal(box.text, r.far.IND[0].text);
  }
  assert.ok(r.far.ind1.box.bottom < 800 && r.far.ind1.box.top > 400 && r.far.ind1.box.left < 1285 / 2, 'player 1 low left');
  assert.ok(r.far.ind2.box.top < 100 && r.far.ind2.box.left > 1285 / 2, 'player 2 high right');
  assert.ok(r.far.arrows.every((c) => c !== '#f4f8ff' && c !== '#4fb8e0'), `edge arrows ${r.far.arrows}`);
  assert.deepEqual(r.near.IND, [null, null]);
  assert.notEqual(r.near.marker, '#f4f8ff', 'a marker 25 pixels above the other player');
  assert.ok(r.near.pairs.length > 10, 'player 2 is drawn');
  // The figure fades as a whole: every pixel of it is its own colour at 70 %
  // over the ground, also where its parts overlap.
  assert.deepEqual(unblended(r.near.pairs, 0.7), []);
  assert.deepEqual([r.near.ind1.shown, r.near.ind2.shown], [false, false]);
  assert.deepEqual(errors, []);
  await context.close();
});

test('fog, night and a flung chainsaw stay on the pixel grid', async () => {
  const { context, page, errors } = await gamePage();
  const mixed = await page.evaluate(() => {
    const t = window.__murloTest;
    const run = t.run;
    const c = document.getElementById('c').getContext('2d');
    const bs = t.view.backingScale;
    // Blocks of bs x bs device pixels that hold more than one colour; sprites
    // have half-pixel cells, so the plain picture has some too.
    const mixedBlocks = () => {
      const { width, height } = c.canvas;
      const d = c.getImageData(0, 0, width, height).data;
      let n = 0;
      for (let by = 0; by + bs <= height; by += bs) {
        for (let bx = 0; bx + bs <= width; bx += bs) {
          const i0 = (by * width + bx) * 4;
          let same = true;
          for (let y = by; y < by + bs && same; y++) {
            for (let x = bx; x < bx + bs && same; x++) {
              const i = (y * width + x) * 4;
              same = d[i] === d[i0] && d[i + 1] === d[i0 + 1] && d[i + 2] === d[i0 + 2];
            }
          }
          if (!same) n++;
        }
      }
      return n;
    };
    const settings = (on) => t.settings.setSceneSettings({ fog: on, night: on, rain: false, sway: false, aurora: 'off' });
    settings(false);
    Object.assign(run, { mode: 'idle', x: 0, y: 3000, tumble: null, crashTimer: 0 });
    t.scene.draw();
    const plain = mixedBlocks();
    settings(true);
    t.scene.draw();
    const weather = mixedBlocks();
    settings(false);
    Object.assign(run, {
      mode: 'crashing', crashTimer: 1,
      tumble: {
        age: 2, vx: 0, vy: 0, rot: 0, spin: 0, airHeight: 0, vertSpeed: 0, bits: [], skis: [], wet: false, splashAt: null,
        saw: { x: 12, y: 3004, h: 3, vh: 0, rot: 0.7, spin: 0, side: 1, restAt: 1 },
      },
    });
    t.scene.draw();
    const saw = mixedBlocks();
    Object.assign(run, { mode: 'idle', tumble: null, crashTimer: 0 });
    return { plain, weather, saw };
  });
  assert.ok(mixed.weather <= mixed.plain, `fog and night: ${mixed.weather} mixed blocks, ${mixed.plain} without`);
  assert.ok(mixed.saw <= mixed.plain, `turned saw: ${mixed.saw} mixed blocks, ${mixed.plain} without`);
  assert.deepEqual(errors, []);
  await context.close();
});

test('ski tracks: trail colour on snow, sand colour on the beach, none in the sea', async () => {
  const { context, page, errors } = await gamePage();
  await page.evaluate(PAGE_HELPERS);
  const r = await page.evaluate(() => {
    const t = window.__murloTest;
    t.pauseGame?.();
    const run = t.run;
    const { beachStart, seaStart } = t.world;
    const colours = {};
    const at = (y) => {
      run.x = 0;
      run.y = y;
      run.trail = [[-60, y + 30], [-59, y + 30, 2], [-60, y - 20]];
      t.scene.draw();
      const cam = t.scene.camera;
      return [window.px(-60 - cam.x, y + 30 - cam.y), window.px(-58 - cam.x, y + 30 - cam.y), window.px(-60 - cam.x, y - 20 - cam.y)];
    };
    colours.snow = at(3000);
    colours.beach = at(beachStart + 5);
    colours.sea = at(seaStart + 60);
    run.trail = [];
    return colours;
  });
  assert.deepEqual(r.snow, ['#b9cbe6', '#b9cbe6', '#b9cbe6']);
  assert.deepEqual(r.beach, ['#b89a5e', '#b89a5e', '#b9cbe6'], 'sand-coloured on the beach, trail-coloured above it');
  assert.deepEqual(r.sea, ['#4fb8e0', '#4fb8e0', '#4fb8e0']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('screenshots of the scenes', async () => {
  const { context, page, errors } = await gamePage();
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(shotDir, 'title.png') });
  const scene = async (name, setup) => {
    await page.evaluate(setup);
    await page.waitForTimeout(250);
    await page.screenshot({ path: join(shotDir, name + '.png') });
  };
  await scene('day', () => {
    const t = window.__murloTest;
    t.start();
    // Down the middle of the green lane, which no obstacle crowds.
    t.run.y = 2400;
    t.run.x = t.world.laneG(2400);
    t.run.speed = 150;
  });
  await scene('night-aurora', () => window.__murloTest.settings.setSceneSettings({ night: true, aurora: 'on' }));
  await scene('fog', () => window.__murloTest.settings.setSceneSettings({ night: false, fog: true }));
  await scene('rain', () => window.__murloTest.settings.setSceneSettings({ fog: false, rain: true }));
  await scene('split', () => {
    const t = window.__murloTest;
    t.settings.setSceneSettings({ rain: false });
    t.setPlayers(2);
    t.start();
    t.runs[0].x = t.world.laneG(900) - 10;
    t.runs[0].y = 900;
    t.runs[1].x = t.world.laneG(940) + 10;
    t.runs[1].y = 940;
  });
  assert.deepEqual(errors, []);
  await context.close();
});
