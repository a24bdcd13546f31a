import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../support/inert_document.mjs';
import { fresh, setCurrentRun, setQuit, setPaused } from '../../web/game/core/state.js';
import { swayScarf } from '../../web/game/play/physics.js';
import { frame, setLastFrameTime, MAX_STEP } from '../../web/game/frame.js';
import { FrameRing } from '../../web/game/core/testbuild.js';

// Runs one frame at `now` and tells whether it asked for the next one.
function frameAt(now) {
  let requested = false;
  const saved = [globalThis.requestAnimationFrame, console.error];
  globalThis.requestAnimationFrame = () => { requested = true; };
  console.error = () => {}; // no canvas under node: the draw fails, which the frame survives
  try {
    frame(now);
  } finally {
    [globalThis.requestAnimationFrame, console.error] = saved;
  }
  return requested;
}

test('a frame steps by its gap, at most 0.05 s and never backwards, until the player quits', () => {
  const run = Object.assign(fresh(), { mode: 'play', dir: 6, x: 20000, y: 60, nextPathObj: Infinity });
  setCurrentRun(run);
  setLastFrameTime(1000);
  assert.equal(frameAt(990), true, 'an animation-frame time before the boot clock');
  assert.equal(run.anim, 0);
  assert.equal(frameAt(1005), true);
  assert.ok(Math.abs(run.anim - 0.015) < 1e-12, `anim ${run.anim}`);
  frameAt(3005);
  assert.ok(Math.abs(run.anim - 0.015 - MAX_STEP) < 1e-12, 'a 2 s gap is one 0.05 s step');
  setQuit(true);
  assert.equal(frameAt(3020), false);
  setQuit(false);
});

test('a scarf\'s loose end swings away from the turn at 4 a second by the page\'s clock', () => {
  // [what the skier does, sway before, ms since the last sway, sway after]
  const cases = [
    ['heads right', { dir: 6 }, 1, 50, 0.8],
    ['heads left', { dir: -6 }, -1, 100, -0.6],
    ['a long gap counts 0.1 s', { dir: 6 }, 1, 5000, 0.6],
    ['reaches its side and stays', { dir: 6 }, -0.9, 100, -1],
    ['straight down keeps its side', { dir: 0 }, -0.3, 100, -0.3],
    ['on the chair it hangs', { dir: 6, lift: {} }, 0.5, 100, 0.5],
    ['eating at the table it hangs', { dir: -6, eating: true }, 0.5, 100, 0.5],
  ];
  for (const [what, fields, before, gap, after] of cases) {
    const run = Object.assign(fresh(), fields, { scarfSway: before, scarfSwayAt: 1000 });
    swayScarf(run, 1000 + gap);
    assert.ok(Math.abs(run.scarfSway - after) < 1e-9, `${what}: ${run.scarfSway}`);
    assert.equal(run.scarfSwayAt, 1000 + gap, what);
  }
});

test('while the game is paused the run stands still but a scarf settles on', () => {
  const run = Object.assign(fresh(), { mode: 'play', dir: 6, x: 20000, y: 60, nextPathObj: Infinity, scarfSwayAt: 1000 });
  setCurrentRun(run);
  setPaused(true);
  try {
    setLastFrameTime(1000);
    frameAt(1000);
    frameAt(1050);
    assert.equal(run.anim, 0, 'no step while paused');
    assert.ok(Math.abs(run.scarfSway - 0.8) < 1e-9, `sway ${run.scarfSway}`);
  } finally {
    setPaused(false);
  }
});

test('the frame-work ring keeps the last frames, oldest first, and no more', () => {
  const ring = new FrameRing(4);
  for (let i = 1; i <= 3; i++) ring.push(i);
  assert.deepEqual(ring.recent(), [1, 2, 3]);
  for (let i = 4; i <= 10; i++) ring.push(i);
  assert.deepEqual(ring.recent(), [7, 8, 9, 10]);
  assert.equal(ring.count, 10);
  ring.clear();
  ring.push(11);
  assert.deepEqual(ring.recent(), [11]);
});
