import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../support/inert_document.mjs';
import { fresh, setCurrentRun, setQuit } from '../../web/game/core/state.js';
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
