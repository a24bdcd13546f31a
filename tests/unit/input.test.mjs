import { test } from 'node:test';
import assert from 'node:assert/strict';
import { latches } from '../../web/game/core/state.js';
import {
  onKeyDown, onKeyUp, onBlur, stickDir, padMapping, PM_STD, PM_SONY, applyAsks,
} from '../../web/game/play/input.js';
import { playRun, stepFor } from './skier_helpers.mjs';

const key = (k, extra = {}) => ({ key: k, code: k === ' ' ? 'Space' : '', repeat: false, target: null, ...extra });

test('in-run keys as listed: letters in the case given, repeats ignored', () => {
  const cases = [
    // key, starting dir, dir after
    ['ArrowLeft', 0, -1], ['a', 0, -1], ['A', 0, 0], ['ArrowRight', 5, 6], ['d', 6, 6],
    ['ArrowDown', -4, 0], ['s', 3, 0], ['S', 3, 3],
  ];
  for (const [k, from, to] of cases) {
    const run = playRun({ dir: from });
    onKeyDown(key(k));
    onKeyDown(key(k, { repeat: true }));
    assert.equal(run.dir, from, `${k} from ${from}: the run changes in its step`);
    applyAsks();
    assert.equal(run.dir, to, `${k} from ${from}`);
  }
  const run = playRun();
  onKeyDown(key('f'));
  applyAsks();
  assert.equal(run.fast, true);
  onKeyDown(key('F'));
  applyAsks();
  assert.equal(run.fast, false);
});

test('Space, Up and W hop on a tap; nothing reaches a run that is not in play', () => {
  for (const k of [' ', 'ArrowUp', 'w', 'W']) {
    const run = playRun({ dir: 6 });
    onKeyDown(key(k));
    onKeyUp(key(k));
    applyAsks();
    assert.equal(run.hops, 1, k);
  }
  const idle = playRun({ mode: 'over', dir: 2 });
  onKeyDown(key('ArrowLeft'));
  onKeyDown(key(' '));
  applyAsks();
  assert.equal(idle.dir, 2);
  assert.equal(latches.upHeld, false);
});

test('on the lift any of Space, Enter, Up, Down, W or S jumps off, once per press', () => {
  for (const k of [' ', 'Enter', 'ArrowUp', 'ArrowDown', 'w', 'S']) {
    const run = playRun({ lift: { chair: 3 }, dir: 0 });
    onKeyDown(key(k, { repeat: true }));
    applyAsks();
    assert.ok(run.lift, `${k} repeat`);
    onKeyDown(key(k));
    applyAsks();
    assert.equal(run.lift, null, k);
    assert.equal(run.speed, 50);
    assert.equal(run.liftGrace, 1.2);
  }
  const run = playRun({ lift: { chair: 3 } });
  onKeyDown(key('ArrowLeft'));
  applyAsks();
  assert.ok(run.lift, 'steering keys do nothing on the chair');
});

test('losing focus lets go of a held climb', () => {
  const run = playRun({ dir: 6, y: 50 });
  onKeyDown(key('w'));
  stepFor(0.5);
  const y = run.y;
  assert.ok(y < 50, 'climbing');
  onBlur();
  stepFor(0.5);
  assert.equal(run.y, y, 'no more climbing');
  onKeyUp(key('w'));
  assert.equal(run.hops, 0);
});

test('gamepad stick steps and button layouts', () => {
  const steps = [[0, 0], [0.19, 0], [0.2, 1], [-0.2, -1], [0.5, 3], [0.8666, 5], [0.87, 6], [-1, -6], [NaN, 0]];
  for (const [v, d] of steps) assert.equal(stickDir(v), d, `axis ${v}`);
  const layouts = [
    [{ mapping: 'standard', id: 'Sony DualSense' }, PM_STD],
    [{ mapping: '', id: '054c-0ce6-Wireless Controller' }, PM_SONY],
    [{ mapping: '', id: 'DUALSENSE' }, PM_SONY],
    [{ mapping: '', id: 'Generic USB pad' }, PM_STD],
  ];
  for (const [pad, map] of layouts) assert.equal(padMapping(pad), map, pad.id);
});
