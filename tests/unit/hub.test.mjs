import { test } from 'node:test';
import assert from 'node:assert/strict';
import { on, emit } from '../../web/game/core/hub.js';
import { over } from '../../web/game/play/run.js';
import { playRun } from './skier_helpers.mjs';

// Subscribes to events for the length of fn and returns what they heard.
function heard(names, fn) {
  const log = [];
  const offs = names.map((name) => on(name, (...args) => log.push([name, ...args.filter((a) => a !== undefined)])));
  try {
    fn(log);
  } finally {
    for (const off of offs) off();
  }
  return log;
}

test('the hub calls every listener at once, in subscription order, and knows its events', () => {
  const log = heard(['sfx', 'say'], () => {
    on('sfx', () => {}); // a listener of its own, to show a second one is called too
    emit('sfx', 'hop');
    emit('say', 'Snack break!', 1.6);
  });
  assert.deepEqual(log, [['sfx', 'hop'], ['say', 'Snack break!', 1.6]]);
  const order = [];
  const offs = [on('unlock', () => order.push(1)), on('unlock', () => order.push(2))];
  emit('unlock', 'air');
  offs[0]();
  emit('unlock', 'air');
  offs[1]();
  emit('unlock', 'air');
  assert.deepEqual(order, [1, 2, 2]);
  assert.throws(() => on('sfxx', () => {}), /Unknown game event: sfxx/);
  assert.throws(() => emit('sayy'), /Unknown game event: sayy/);
});

test("a run's end: the records are kept first, and the result screen gets their note", () => {
  const names = ['keepRecords', 'stopMusic', 'sfx', 'unlock', 'runOver'];
  const log = heard(names, () => {
    const off = on('keepRecords', (run, records) => { records.newBest = true; });
    try {
      const run = playRun({ y: 600 });
      run.avalanche = { y: 598, age: 3, rumbleTimer: 1, lastBar: 0 };
      over('avalanche');
      assert.equal(run.mode, 'over');
      assert.equal(run.avalanche.y, 614, 'buried at y + 14');
    } finally {
      off();
    }
  });
  const [, , tsunami, note] = log.at(-1);
  assert.deepEqual(log.map(([name, arg]) => (typeof arg === 'string' ? `${name} ${arg}` : name)),
    ['keepRecords', 'stopMusic', 'sfx crash', 'unlock buried', 'runOver avalanche']);
  assert.equal(tsunami, false, 'no tsunami above the sea');
  assert.equal(note.newBest, true);
});
