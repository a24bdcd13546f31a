import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as w from '../../web/game/world/index.js';

test('hash and strSeed give the published values', () => {
  assert.equal(w.hash(0, 0, 0), 0);
  assert.equal(w.hash(1, 2, 3), 0.5932219938840717);
  assert.equal(w.hash(-3, 5, 2), 0.3149570075329393);
  assert.equal(w.strSeed('a') >>> 0, 0xe40c292c);
  assert.equal(w.strSeed(''), 2166136261 | 0);
});
