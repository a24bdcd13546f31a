// The readers of the thirty stored keys on good, corrupt, wrong-type and
// out-of-range values, and the move of older keys at start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { KEY_READERS, readProfileRecord, readStats } from '../../web/game/core/keys.js';
import { MemoryStorage, throwingStorage } from '../support/memory_storage.mjs';
import { migrateKeys } from '../../web/game/progress/profiles.js';

const zeroBest = { dist: 0, style: 0, name: '' };
const long = 'x'.repeat(5000);

// key, stored text (null = missing), value read
const CASES = [
  ['murloski-slots', '["Ann"]', ['Ann', '', '', '', '']],
  ['murloski-slots', '["a","b","c","d","e","f"]', ['a', 'b', 'c', 'd', 'e']],
  ['murloski-slots', '["  Bo  ", 42, null, {"x":1}, "' + long + '"]', ['Bo', '42', '', '', 'x'.repeat(24)]],
  ['murloski-slots', '{"0":"Ann"}', ['', '', '', '', '']],
  ['murloski-slots', '[broken', ['', '', '', '', '']],
  ['murloski-name', 'Zed', 'Zed'],
  ['murloski-name', 'Murlo', ''],
  ['murloski-name', 'Pancake', ''],
  ['murloski-name', 'Player', ''],
  ['murloski-name', null, ''],
  ['murloski-name', long, 'x'.repeat(24)],
  ['murloski-welcome', '1', true],
  ['murloski-welcome', 'yes', false],
  ['murloski-flag', 'norway', 'norway'],
  ['murloski-flag', 'narnia', 'none'],
  ['murloski-flag', '__proto__', 'none'],
  ['murloski-p2flag', 'vatican', 'vatican'],
  ['murloski-p2flag', 'constructor', 'none'],
  ['murloski-p2gear', '["red","surf","halo","snow","fox","prop"]', ['red', 'surf', 'halo', 'snow', 'fox', 'prop']],
  ['murloski-p2gear', '["red","surf","halo","snow","fox"]', ['red', 'surf', 'halo', 'snow', 'fox', 'none']],
  ['murloski-p2gear', '"husky"', ['none', 'blue', 'none', 'none', 'husky', 'none']],
  ['murloski-best', '{"dist":1200,"style":3400,"name":"Ann"}', { dist: 1200, style: 3400, name: 'Ann' }],
  ['murloski-best', '{"dist":"1200","style":-5,"name":7}', zeroBest],
  ['murloski-best', '{"dist":1e999}', zeroBest],
  ['murloski-best', '[1,2]', zeroBest],
  ['murloski-best-beginner', '{"dist":5}', { dist: 5, style: 0, name: '' }],
  ['murloski-seedbest', '{"pro|Daily 2026-05-01":{"dist":9,"pts":10,"name":"Q"},"normal|Seed 77":{"dist":1}}',
    new Map([['pro|Daily 2026-05-01', { dist: 9, pts: 10, name: 'Q' }]])],
  ['murloski-seedbest', 'null', new Map()],
  ['murloski-diff2', 'pro', 'pro'],
  ['murloski-diff2', 'PRO', 'normal'],
  ['murloski-world', '{"mode":"custom","custom":"12-ab-34"}', { mode: 'custom', custom: '1234' }],
  ['murloski-world', '{"mode":"moon","custom":["1"]}', { mode: 'classic', custom: '' }],
  ['murloski-world', '{"mode":"daily","custom":1234}', { mode: 'daily', custom: '1234' }],
  ['murloski-world', '{"mode":"custom","custom":"' + '9'.repeat(40) + '"}', { mode: 'custom', custom: '9'.repeat(24) }],
  ['murloski-theme', 'win10d', 'win10d'],
  ['murloski-theme', 'neon', 'gnomeg'],
  ['murloski-theme', null, 'gnomeg'],
  ['murloski-players', '2', 2],
  ['murloski-players', '3', 1],
  ['murloski-vpos', '45', 45],
  ['murloski-vpos', '90', 90],
  ['murloski-vpos', '91', 30],
  ['murloski-vpos', '9', 30],
  ['murloski-vpos', 'half', 30],
  ['murloski-vsfx', '0.25', 0.25],
  ['murloski-vsfx', null, 0.5],
  ['murloski-vsfx', 'loud', 0.5],
  ['murloski-vsfx', '7', 0.5],
  ['murloski-vmus', '-1', 0.5],
  ['murloski-vmus', '1', 1],
  ['murloski-vmus', '', 0.5],
  ['murloski-skisnd', 'off', false],
  ['murloski-skisnd', 'junk', true],
  ['murloski-turbo', 'on', true],
  ['murloski-turbo', 'yes', false],
  ['murloski-sway', 'off', false],
  ['murloski-sway', null, true],
  ['murloski-time', 'night', true],
  ['murloski-time', 'Night', false],
  ['murloski-fog2', 'on', true],
  ['murloski-fog2', null, false],
  ['murloski-rain', 'on', true],
  ['murloski-rain', 'off', false],
  ['murloski-aurora', 'off', 'off'],
  ['murloski-aurora', 'sometimes', 'auto'],
  ['murloski-smooth', '1', true],
  ['murloski-smooth', 'true', false],
  ['murloski-robots', 'humans', 'humans'],
  ['murloski-robots', '0', 'humans'],
  ['murloski-robots', 'mix', 'mix'],
  ['murloski-robots', 'aliens', 'robots'],
  ['murloski-achievements', '{"legend":1,"peak":0}', new Set(['legend'])],
  ['murloski-achievements', '[]', null],
  ['murloski-stats', '{"tricks":4,"trees":"9","cork":-1,"flags":{"norway":1,"narnia":1}}',
    { tricks: 4, cannon: 0, super: 0, flags: new Set(['norway']) }],
  ['murloski-stats', '"lots"', null],
  ['murloski-scarf', 'gold', 'gold'],
  ['murloski-scarf', 'toga', null],
];

test('every key reads good values and falls back on corrupt, wrong-type and out-of-range ones', () => {
  const saved = globalThis.localStorage;
  globalThis.localStorage = new MemoryStorage();
  try {
    for (const [key, text, expected] of CASES) {
      assert.deepEqual(KEY_READERS[key](text), expected, `${key} = ${String(text).slice(0, 60)}`);
    }
    // Normal's record falls back to the older key only when its own is missing.
    globalThis.localStorage = new MemoryStorage({ 'murloski-best-beginner': '{"dist":77}' });
    assert.equal(KEY_READERS['murloski-best-normal'](null).dist, 77);
    assert.equal(KEY_READERS['murloski-best-normal']('{"dist":3}').dist, 3);
    // An older version's default name is a profile's name where a slot holds it.
    globalThis.localStorage = new MemoryStorage({ 'murloski-slots': '["Ann","murlo"]' });
    assert.deepEqual(['Murlo', 'Pancake', 'Ann'].map(KEY_READERS['murloski-name']), ['Murlo', '', 'Ann']);
  } finally {
    globalThis.localStorage = saved;
  }
  assert.equal(Object.keys(KEY_READERS).length, 30);
  assert.ok(Object.keys(KEY_READERS).every((k) => k.startsWith('murloski-')));
});

test('the profile store keeps names such as __proto__ and constructor as ordinary keys', () => {
  const store = KEY_READERS['murloski-profiles']('{"__proto__":{"char":"husky"},"constructor":{"ski":"red"},"ann":5}');
  assert.deepEqual([...store.keys()], ['__proto__', 'constructor', 'ann']);
  assert.equal(store.get('__proto__').char, 'husky');
  for (const text of ['[]', '"x"', 'null', '{', null]) assert.equal(KEY_READERS['murloski-profiles'](text).size, 0);
});

test('a profile record is checked field by field', () => {
  const rec = readProfileRecord({
    ach: 'all', stat: [1], scarf: 'toga', hatx: 'red', ski: 'surf_black', hat: 'fedora', char: 'dragon',
    wp: 'laser', flag: 'narnia', bday: '1990-02-30x', bhide: 'yes', codes: { cone: 1 },
  });
  assert.deepEqual(rec, {
    ach: undefined, stat: undefined, scarf: undefined, hatx: undefined, ski: 'surf', hat: undefined,
    char: undefined, wp: undefined, flag: 'none', bday: '', bhide: false, codes: { cone: 1 },
  });
  const skis = [['surfgold', 'surfcool'], ['surfnavy', 'surfcool'], ['surf_black', 'surf'], ['dark', 'blue'],
    ['rainbow', 'blue'], ['surf_red', 'surf_red'], ['stripe', 'stripe']];
  for (const [stored, read] of skis) assert.equal(readProfileRecord({ ski: stored }).ski, read, stored);
  for (const value of [null, 'x', [1], 3]) assert.equal(readProfileRecord(value).scarf, undefined);
  assert.deepEqual(readStats({ flags: 'all', cannon: 3 }), { tricks: 0, cannon: 3, super: 0 });
});

test('keys of older versions move to the current prefix', () => {
  const saved = globalThis.localStorage;
  const store = new MemoryStorage({
    'glidora-best': '{"dist":10}',
    'murloski-theme': 'win10',
    'glidora-theme': 'classic',
    'murlo-varnek-name': 'Ann',
    'glidora-name': 'Bob',
    'other-key': 'kept',
    'murlo-varnek-': 'empty rest',
  });
  globalThis.localStorage = store;
  try {
    migrateKeys();
  } finally {
    globalThis.localStorage = saved;
  }
  assert.deepEqual(Object.fromEntries(store.map), {
    'murloski-theme': 'win10', // an existing new key wins; the old one only goes
    'other-key': 'kept',
    'murloski-best': '{"dist":10}',
    'murloski-name': 'Ann', // the first of two old keys in storage order wins
    'murloski-': 'empty rest',
  });
});

test('a store that throws on every access gives the defaults and no error', () => {
  const saved = globalThis.localStorage;
  globalThis.localStorage = throwingStorage;
  try {
    assert.doesNotThrow(migrateKeys);
  } finally {
    globalThis.localStorage = saved;
  }
});
