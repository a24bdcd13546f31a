// Steering the skier in the page as a player does: keys, the mouse, gamepads
// (stubbed), focus loss and the photo download, on the test build with a
// fake clock so that every frame is a known step.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launchBrowser, openPage, webTestDir, distDir, returningPlayer } from '../support/browser.mjs';

let server, browser;
before(async () => { server = await serve([webTestDir, distDir]); browser = await launchBrowser(); });
after(async () => { await browser?.close(); await server?.close(); });

// Two stubbed standard pads; tests change window.__pads[i] in place.
function stubGamepads() {
  const pad = (index) => ({
    id: `Test pad ${index}`, index, mapping: 'standard', connected: true,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
    axes: [0, 0, 0, 0],
  });
  window.__pads = [pad(0), pad(1)];
  navigator.getGamepads = () => window.__pads.slice();
}

async function openGame({ players = 1, pads = false, downloads = false, time } = {}) {
  const { context, page, errors } = await openPage(browser, { acceptDownloads: downloads });
  // The installed clock runs on while the page loads: start it early enough,
  // then hold it at the wanted time so every test steps it alone.
  const start = time ?? Date.now();
  await page.clock.install({ time: start - 30000 });
  await page.addInitScript((n) => localStorage.setItem('murloski-players', String(n)), players);
  if (pads) await page.addInitScript(stubGamepads);
  await page.addInitScript(returningPlayer);
  await page.goto(`${server.origin}/game.html`);
  await page.clock.pauseAt(start);
  await page.clock.runFor(100);
  const frames = (n = 1) => page.clock.runFor(17 * n);
  const read = (fn, arg) => page.evaluate(fn, arg);
  return { context, page, errors, frames, read };
}

test('keyboard: Space starts, arrows steer, Down straightens, F is fast, a tap hops', async () => {
  const { context, page, errors, frames, read } = await openGame();
  await page.keyboard.press('Space');
  await frames(2);
  assert.equal(await read(() => __murloTest.run.mode), 'play');
  // What a key asks reaches the run in the next frame's step.
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('d');
  await frames(1);
  assert.equal(await read(() => __murloTest.run.dir), 2);
  for (let i = 0; i < 9; i++) await page.keyboard.press('ArrowLeft');
  await frames(1);
  assert.equal(await read(() => __murloTest.run.dir), -6, 'never past full sideways');
  await page.keyboard.press('s');
  await frames(1);
  assert.equal(await read(() => __murloTest.run.dir), 0);
  await page.keyboard.press('f');
  await frames(1);
  assert.equal(await read(() => __murloTest.run.fast), true);
  await frames(30);
  const before = await read(() => __murloTest.run.y);
  assert.ok(before > 0, 'skiing downhill');
  await page.keyboard.down('Space');
  await frames(3);
  await page.keyboard.up('Space');
  await frames(1);
  assert.equal(await read(() => __murloTest.run.hops), 1);
  await frames(2);
  assert.ok(await read(() => __murloTest.run.airHeight) > 0);

  // Focus lost while Up is held: the hold is let go, no climb goes on.
  await page.keyboard.down('ArrowUp');
  await frames(2);
  assert.equal(await read(() => __murloTest.latches.upHeld), true);
  await read(() => window.dispatchEvent(new Event('blur')));
  assert.equal(await read(() => __murloTest.latches.upHeld), false);
  await page.keyboard.up('ArrowUp');
  assert.deepEqual(errors, []);
  await context.close();
});

test('pointer: steers toward the mouse from the skier, in the left half with two players', async () => {
  for (const players of [1, 2]) {
    const { context, page, errors, frames, read } = await openGame({ players });
    await page.keyboard.press('Enter');
    await frames(2);
    const { skierX, skierY } = await read(() => {
      const { viewW, viewH } = __murloTest.view;
      const scale = document.getElementById('c').getBoundingClientRect().width / (viewW * __murloTest.players);
      return { scale, skierX: (viewW / 2) * scale, skierY: viewH * 0.3 * scale };
    });
    // Straight below the skier's place: straight down.
    await page.mouse.move(skierX, skierY + 300);
    await frames(1);
    assert.equal(await read(() => __murloTest.runs[0].dir), 0, `${players} players, below`);
    // Below and to the right at about 0.55 rad: step 3.
    await page.mouse.move(skierX + 200 * Math.tan(0.55), skierY + 200);
    await frames(1);
    assert.equal(await read(() => __murloTest.runs[0].dir), 3, `${players} players, right`);
    // Above the skier: fully sideways, which brings it to a stop.
    await page.mouse.move(skierX - 40, skierY - 60);
    await frames(200);
    assert.equal(await read(() => __murloTest.runs[0].dir), -6);
    assert.equal(await read(() => __murloTest.runs[0].speed), 0);
    // A key takes steering back from the pointer.
    await page.keyboard.press('ArrowRight');
    await frames(1);
    assert.equal(await read(() => __murloTest.runs[0].pointerTarget), null);
    if (players === 2) assert.equal(await read(() => __murloTest.runs[1].dir), 0, 'player 2 untouched');
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('gamepads: the second pad steers player 2; a pad that vanishes lets go', async () => {
  const { context, errors, frames, read } = await openGame({ players: 2, pads: true });
  await frames(2);
  // X on player 2's pad starts the race from the title.
  await read(() => { __pads[1].buttons[0] = { pressed: true, value: 1 }; });
  await frames(2);
  await read(() => { __pads[1].buttons[0] = { pressed: false, value: 0 }; });
  await frames(2);
  assert.deepEqual(await read(() => __murloTest.runs.map((r) => r.mode)), ['play', 'play']);
  const stick = async (v) => {
    await read((x) => { __pads[1].axes[0] = x; }, v);
    await frames(1);
    return read(() => __murloTest.runs.map((r) => r.dir));
  };
  assert.deepEqual(await stick(0.19), [0, 0], 'inside the dead zone');
  assert.deepEqual(await stick(0.2), [0, 1]);
  assert.deepEqual(await stick(-0.87), [0, -6]);
  assert.deepEqual(await stick(-0.5), [0, -3]);
  // D-pad right turns one more step while the stick rests where it is.
  await read(() => { __pads[1].buttons[15] = { pressed: true, value: 1 }; });
  await frames(1);
  assert.deepEqual(await read(() => __murloTest.runs.map((r) => r.dir)), [0, -2]);
  // Player 2 holds X to climb, then the pad is unplugged.
  await read(() => { __pads[1].buttons[0] = { pressed: true, value: 1 }; });
  await frames(3);
  await read(() => { __pads.length = 1; });
  await frames(3);
  const p2 = await read(() => __murloTest.withP(1, () => __murloTest.latches));
  assert.equal(p2.upHeld, false);
  assert.equal(p2.firing, false);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the photo arrives as a download named by the local date and time', async () => {
  // A local time with every field below ten, so each must be padded.
  const time = new Date(2026, 2, 4, 9, 8, 7).getTime();
  const { context, page, errors, frames, read } = await openGame({ downloads: true, time });
  await page.keyboard.press('Space');
  await frames(5);
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    read(() => __murloTest.takePhoto()),
  ]);
  assert.equal(download.suggestedFilename(), 'murlo-varnek-20260304-090807.png');
  const png = await download.createReadStream();
  const chunks = [];
  for await (const c of png) chunks.push(c);
  const bytes = Buffer.concat(chunks);
  assert.equal(bytes.subarray(1, 4).toString(), 'PNG');
  // 1800 / 1281 backing pixels rounds to a scale of 1: the canvas as it is.
  assert.equal(bytes.readUInt32BE(16), await read(() => document.getElementById('c').width));
  assert.ok(await read(() => __murloTest.run.cameraFlashAt) > 0);
  assert.deepEqual(errors, []);
  await context.close();
});
