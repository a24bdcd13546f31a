// Profiles end to end in node: the boot reads, slots, profile records and
// their faults, the profile operations, birthdays, player 2's gear and the
// fence around player 2.
import '../support/inert_document.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MemoryStorage, throwingStorage } from '../support/memory_storage.mjs';
import { kit, p2, withP, setPlayerCount, currentPlayer, player1Saved } from '../../web/game/core/state.js';
import * as profiles from '../../web/game/progress/profiles.js';
import { current, saveProfile, profileKey } from '../../web/game/progress/record.js';
import { isUnlocked, unlockedAchievements, secretUnlocks } from '../../web/game/progress/unlocks.js';
import * as gear from '../../web/game/progress/gear.js';
import { views } from '../../web/game/progress/views.js';
import { bdayOk, birthdayOn } from '../../web/game/progress/birthday.js';
import { setCanvasFactory, setFillContext, setFur } from '../../web/game/picture/grid.js';
import { skier } from '../../web/game/picture/figures/characters.js';
import { connectProgress } from '../../web/game/progress/connect.js';
import { RecordingCanvas } from '../support/recording_canvas.mjs';

connectProgress();
setCanvasFactory((w, h) => new RecordingCanvas(w, h));
const messages = [];
views.profMsg = (text) => messages.push(text);

// The boot's reads, in the boot's order, over a fresh store.
function boot(entries = {}) {
  const store = new MemoryStorage(entries);
  globalThis.localStorage = store;
  setPlayerCount(1);
  gear.setGearPlayer(0);
  profiles.migrateKeys();
  profiles.loadWorldAndDailyBests();
  profiles.loadBests();
  profiles.initProfiles();
  profiles.loadProfile(profiles.playerName);
  profiles.loadPlayer2();
  messages.length = 0;
  return store;
}
const record = (store, key) => store.json('murloski-profiles')[key];

// Draws the skier and asks every worn-gear query; nothing may throw.
function drawFigure() {
  const ctx = new RecordingCanvas(80, 80).getContext('2d');
  const prev = setFillContext(ctx);
  try {
    skier(40, 60);
  } finally {
    setFillContext(prev);
    setFur(null);
  }
  return [gear.scarfCol(), gear.hxCol(), gear.SCS(gear.scarfCol()), gear.hatOn(), gear.skiCol()];
}

test('a first run: the welcome is pending and the default name gets slot 0 and a record', () => {
  const store = boot();
  assert.equal(profiles.FIRSTRUN, true);
  assert.equal(store.getItem('murloski-welcome'), '1');
  assert.deepEqual(store.json('murloski-slots'), ['Mr. Murloton', '', '', '', '']);
  assert.deepEqual(Object.keys(store.json('murloski-profiles')), ['mr. murloton']);
  // settings written at start-up exist after the first start
  assert.equal(store.getItem('murloski-diff2'), 'normal');
  assert.equal(store.getItem('murloski-flag'), 'none');
  profiles.clearFirstRun();
  assert.equal(store.getItem('murloski-welcome'), null);
});

test('slots are padded to five; the stored name finds its own slot', () => {
  const store = boot({ 'murloski-slots': '["Ann","Bo"]', 'murloski-name': ' bo ' });
  assert.equal(profiles.FIRSTRUN, false);
  assert.deepEqual(profiles.SLOTS, ['Ann', 'Bo', '', '', '']);
  assert.equal(profiles.playerName, 'Bo');
  assert.equal(current.key, 'bo');
  assert.ok(record(store, 'bo'));
});

test('start-up: the stored name gets its own slot, else the first empty one, else slot 0', () => {
  const five = ['A', 'B', 'C', 'D', 'E'];
  const long = 'Abcdefghijklmnopqrstuvwxyz';
  const cases = [
    ['name in a slot', ['Ann', 'Bo'], ' bo ', ['Ann', 'Bo', '', '', ''], 'Bo'],
    ['an empty slot free', ['Ann', '', 'Cy'], 'Zed', ['Ann', 'Zed', 'Cy', '', ''], 'Zed'],
    ['all five taken', five, 'Zed', ['Zed', 'B', 'C', 'D', 'E'], 'Zed'],
    ['a name longer than 24', ['Ann'], long, ['Ann', long.slice(0, 24), '', '', ''], long.slice(0, 24)],
    ['all five taken, a name longer than 24', five, long, [long.slice(0, 24), 'B', 'C', 'D', 'E'], long.slice(0, 24)],
    ['no name', ['Ann'], null, ['Ann', 'Mr. Murloton', '', '', ''], 'Mr. Murloton'],
    ['no name, all five taken', five, null, ['Mr. Murloton', 'B', 'C', 'D', 'E'], 'Mr. Murloton'],
  ];
  for (const [label, slots, name, wantSlots, wantName] of cases) {
    // Every slot's profile has a record; so has the stored name's.
    const records = Object.fromEntries(slots.filter((n) => n).map((n) => [n.toLowerCase(), { ski: 'red' }]));
    records[profileKey(wantName)] = { ski: 'green' };
    const entries = { 'murloski-slots': JSON.stringify(slots), 'murloski-profiles': JSON.stringify(records) };
    if (name !== null) entries['murloski-name'] = name;
    const store = boot(entries);
    assert.equal(profiles.FIRSTRUN, false, label);
    assert.deepEqual(store.json('murloski-slots'), wantSlots, label);
    assert.equal(profiles.playerName, wantName, label);
    assert.equal(current.key, profileKey(wantName), label);
    assert.equal(kit.gear[1], 'green', `${label}: the name's own record is loaded`);
    // a replaced slot's record stays stored
    assert.deepEqual(Object.keys(store.json('murloski-profiles')).sort(), Object.keys(records).sort(), label);
  }
  // and no profile can be created over a named slot
  const names = ['Zed', 'B', 'C', 'D', 'E'];
  boot({ 'murloski-slots': JSON.stringify(names), 'murloski-name': 'Zed' });
  profiles.createProf(2, 'Newcomer');
  assert.deepEqual(profiles.SLOTS, names);
});

test("a profile named as an older version's default name is still the current one after a restart", () => {
  const restart = (store) => boot(Object.fromEntries(store.map));
  for (const name of ['Murlo', 'Pancake', 'Player']) {
    // made by Create into the last free slot, so all five are taken
    const four = ['Ann', 'Bo', 'Cy', 'Dee'];
    let store = boot({ 'murloski-slots': JSON.stringify(four), 'murloski-name': 'Ann' });
    profiles.createProf(4, name);
    assert.equal(profiles.playerName, name, name);
    store = restart(store);
    assert.equal(profiles.playerName, name, `${name}: current after the restart`);
    assert.equal(current.key, profileKey(name), name);
    assert.deepEqual(store.json('murloski-slots'), [...four, name], `${name}: no slot given to another name`);
    assert.equal(record(store, 'mr. murloton'), undefined, name);
  }
  // An older version's default name that no slot holds is no name, as it was.
  const cases = [
    ['slots of other names', { 'murloski-slots': '["Ann"]', 'murloski-name': 'Murlo' }, ['Ann', 'Mr. Murloton', '', '', '']],
    ['no slots stored', { 'murloski-name': 'Player' }, ['Mr. Murloton', '', '', '', '']],
    ['a slot with another default name', { 'murloski-slots': '["Murlo"]', 'murloski-name': 'Pancake' },
      ['Murlo', 'Mr. Murloton', '', '', '']],
  ];
  for (const [label, entries, slots] of cases) {
    const store = boot(entries);
    assert.equal(profiles.FIRSTRUN, false, label);
    assert.equal(profiles.playerName, 'Mr. Murloton', label);
    assert.deepEqual(store.json('murloski-slots'), slots, label);
  }
});

test('a name of nothing that shows is refused as one of spaces is; names that show are taken', () => {
  const invisible = {
    'zero-width space': '\u200b', 'zero-width joiner and non-joiner': '\u200d\u200c', 'word joiner': '\u2060',
    'byte-order mark': '\ufeff', 'soft hyphen': '\u00ad', 'no-break and ideographic spaces': '\u00a0\u3000',
    'Hangul filler': '\u3164', 'direction marks': '\u200e\u200f', 'a tab and a line break': '\t\n', 'mixed': ' \u200b\u2060\ufeff ',
    'Braille blanks': '\u2800\u2800\u2800', 'Braille blanks and spaces': ' \u2800 \u2800 ', 'Hangul fillers': '\u115f\u1160\uffa0',
    'Mongolian vowel separator': '\u180e', 'combining grapheme joiner': '\u034f', 'variation selectors alone': '\ufe0f\u{e0100}',
    'tag characters': '\u{e0067}\u{e0062}\u{e007f}', 'invisible operators': '\u2061\u2062\u2063\u2064',
    'interlinear annotation marks': '\ufff9\ufffa\ufffb', 'object replacement mark': '\ufffc',
  };
  boot({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann' });
  for (const [label, text] of Object.entries(invisible)) {
    profiles.createProf(1, text);
    profiles.renameProf(0, text);
    assert.deepEqual(messages.splice(0), ['Type a name first.', 'Type a name first.'], label);
    assert.deepEqual(profiles.SLOTS, ['Ann', '', '', '', ''], label);
  }
  for (const name of ['Zo\u00eb', '\u5c0f\u660e', '\u{1f3bf}', ' \u200bMurlo ']) {
    const slot = profiles.SLOTS.indexOf('');
    profiles.createProf(slot, name);
    assert.equal(profiles.SLOTS[slot], name.trim(), JSON.stringify(name));
  }
  assert.deepEqual(messages, []);
  // Each in a slot of its own.
  const shows = {
    'a letter with a combining mark': 'Zoe\u0308', 'a family of emoji joined': '\u{1f468}\u200d\u{1f469}\u200d\u{1f467}',
    'a flag of two letters': '\u{1f1f3}\u{1f1f4}', 'a flag of tags': '\u{1f3f4}\u{e0067}\u{e0062}\u{e0065}\u{e006e}\u{e0067}\u{e007f}',
    'a keycap': '1\ufe0f\u20e3', 'Hebrew': '\u05d3\u05e0\u05d4', 'Arabic': '\u0639\u0644\u064a',
    'a Braille letter among blanks': '\u2800\u2801\u2800', 'a letter after a Hangul filler': '\u3164A',
  };
  for (const [label, name] of Object.entries(shows)) {
    boot({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann' });
    profiles.createProf(1, name);
    assert.deepEqual([profiles.SLOTS[1], profiles.playerName, messages], [name, name, []], label);
  }
});

test('create, pick, rename and delete', () => {
  const store = boot({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann' });
  kit.gear[1] = 'red';
  saveProfile();

  profiles.createProf(1, '  ');
  profiles.createProf(1, 'ANN');
  assert.deepEqual(messages.splice(0), ['Type a name first.', 'That name is already taken.']);
  profiles.createProf(1, 'Bo');
  assert.equal(profiles.playerName, 'Bo');
  assert.equal(store.getItem('murloski-name'), 'Bo');
  assert.equal(kit.gear[1], 'blue', 'a new profile starts with the default skis');

  profiles.pickProf('Ann');
  assert.equal(kit.gear[1], 'red');
  // a rename in other letter case keeps the record and changes the shown name
  profiles.renameProf(0, 'aNN');
  assert.deepEqual(profiles.SLOTS.slice(0, 2), ['aNN', 'Bo']);
  assert.equal(record(store, 'ann').ski, 'red');
  assert.equal(profiles.playerName, 'aNN');
  // a rename to a new key moves the record
  profiles.renameProf(0, 'Annie');
  assert.equal(record(store, 'ann'), undefined);
  assert.equal(record(store, 'annie').ski, 'red');
  assert.equal(kit.gear[1], 'red');

  // delete takes two clicks on the same row; the current profile's delete
  // picks the first remaining one
  profiles.clearProfileMarks();
  profiles.delProf(0);
  assert.equal(profiles.SLOTS[0], 'Annie');
  profiles.delProf(1);
  profiles.delProf(0);
  assert.equal(profiles.SLOTS[0], 'Annie', 'marking another slot moves the mark');
  profiles.delProf(0);
  profiles.delProf(0);
  assert.deepEqual(profiles.SLOTS, ['', 'Bo', '', '', '']);
  assert.equal(record(store, 'annie'), undefined);
  assert.equal(profiles.playerName, 'Bo');
  // with one profile left delete does nothing
  profiles.delProf(1);
  profiles.delProf(1);
  assert.deepEqual(profiles.SLOTS, ['', 'Bo', '', '', '']);
});

test('profile names such as __proto__ and constructor are ordinary names', () => {
  const store = boot({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann' });
  profiles.createProf(1, '__proto__');
  kit.gear[2] = 'wizard';
  saveProfile();
  profiles.createProf(2, 'constructor');
  profiles.pickProf('__proto__');
  assert.equal(kit.gear[2], 'wizard');
  assert.equal(({}).wizard, undefined);
  assert.deepEqual(Object.keys(store.json('murloski-profiles')), ['ann', '__proto__', 'constructor']);
  boot(Object.fromEntries(store.map));
  profiles.pickProf('__proto__');
  assert.equal(kit.gear[2], 'wizard');
});

test('a corrupt record costs only its broken fields, and nothing throws', () => {
  const broken = {
    ach: 'everything', stat: { tricks: 5, flags: 'all' }, scarf: 'toga', hatx: 'visor', ski: 'surf_red',
    hat: 'fedora', char: 'husky', wp: 'laser', flag: 'sweden', bday: '2001-02-29', codes: { cape: 1, __proto__: 1 },
  };
  const cases = [
    [broken, { body: 'none', head: 'none', hat: 'none', power: 'none', ski: 'surf_red', char: 'husky', tricks: 5 }],
    [{ ach: { peak: 1, pyro: 1, space: 1 }, stat: [1, 2], ski: 7 },
      { body: 'blue', head: 'none', hat: 'santa', power: 'flame', ski: 'blue', char: 'murlo', tricks: 0 }],
    [{ scarf: 'beer', char: 'fox' }, { body: 'none', head: 'none', hat: 'none', power: 'beer', ski: 'blue', char: 'murlo', tricks: 0 }],
    ['not a record', { body: 'none', head: 'none', hat: 'none', power: 'none', ski: 'blue', char: 'murlo', tricks: 0 }],
  ];
  for (const [rec, want] of cases) {
    boot({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann', 'murloski-profiles': JSON.stringify({ ann: rec }) });
    const g = kit.gear;
    assert.deepEqual({ body: g[0], head: g[5], hat: g[2], power: g[3], ski: g[1], char: g[4], tricks: kit.stats.tricks },
      want, JSON.stringify(rec));
    assert.doesNotThrow(drawFigure);
  }
  assert.equal(kit.flag, 'none');
  boot({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann', 'murloski-profiles': JSON.stringify({ ann: broken }) });
  assert.equal(kit.flag, 'sweden');
  assert.equal(current.bday, '', 'no 29 February in 2001');
  assert.deepEqual([...secretUnlocks], ['cape']);
  assert.equal(unlockedAchievements.size, 0);
  assert.equal(kit.stats.flags, undefined);
});

test("player 2's five-item gear is worn without a head piece and drawn without error", () => {
  boot({ 'murloski-p2gear': '["camera","surf_red","halo","beer","fox"]' });
  assert.deepEqual(p2.gear, ['camera', 'surf_red', 'halo', 'beer', 'fox', 'none']);
  setPlayerCount(2);
  try {
    withP(1, () => {
      assert.equal(kit.gear[4], 'murlo', 'a character the profile has not unlocked falls back');
      assert.doesNotThrow(drawFigure);
    });
  } finally {
    setPlayerCount(1);
  }
});

test("gear edits for player 2 go to player 2's stored gear and player 1 comes back even when an edit throws", () => {
  const store = boot({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann' });
  setPlayerCount(2);
  try {
    gear.setGearPlayer(1);
    const mine = kit.gear;
    gear.setHat('wizard');
    assert.equal(mine[2], 'none');
    assert.equal(store.json('murloski-p2gear')[2], 'wizard');
    assert.equal(record(store, 'ann').hat, 'none', 'the profile is not saved with player 2 entered');
    assert.throws(() => gear.gearFor(() => { throw new Error('broken edit'); }), /broken edit/);
    assert.equal(currentPlayer, 0);
    assert.equal(kit.gear, mine);
    gear.setGearPlayer(0);
    gear.setHat('tophat');
    assert.equal(record(store, 'ann').hat, 'tophat');
  } finally {
    gear.setGearPlayer(0);
    setPlayerCount(1);
  }
});

test("player 2's kills and tricks never reach player 1's profile", () => {
  const store = boot({ 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann' });
  kit.stats.cooked = 2;
  saveProfile();
  setPlayerCount(2);
  try {
    withP(1, () => {
      kit.stats.cooked = (kit.stats.cooked || 0) + 5;
      kit.stats.sawk = 10;
      saveProfile();
    });
    assert.equal(player1Saved.stats.cooked, 2);
    assert.equal(kit.stats.cooked, 2);
    saveProfile();
    assert.deepEqual(record(store, 'ann').stat, { tricks: 0, cannon: 0, super: 0, cooked: 2 });
  } finally {
    setPlayerCount(1);
  }
});

test('older data is adopted once, by the first profile without a record', () => {
  const store = boot({
    'murloski-slots': '["Ann"]', 'murloski-name': 'Ann', 'murloski-profiles': '{}',
    'murloski-achievements': '{"legend":1,"bogus":1}', 'murloski-stats': '{"tricks":12,"trees":3}', 'murloski-scarf': 'red',
  });
  assert.deepEqual(record(store, 'ann').ach, { legend: 1 });
  assert.equal(record(store, 'ann').stat.tricks, 12);
  assert.equal(kit.gear[0], 'red');
  profiles.createProf(1, 'Bo');
  assert.deepEqual(record(store, 'bo').ach, {});
  assert.equal(store.getItem('murloski-scarf'), 'red', 'the older keys stay');
});

test('a store that throws everywhere: the game boots on defaults in memory', () => {
  globalThis.localStorage = throwingStorage;
  setPlayerCount(1);
  assert.doesNotThrow(() => {
    profiles.migrateKeys();
    profiles.loadWorldAndDailyBests();
    profiles.loadBests();
    profiles.initProfiles();
    profiles.loadProfile(profiles.playerName);
    profiles.loadPlayer2();
    gear.setHat('wizard');
  });
  assert.deepEqual(profiles.SLOTS, ['Mr. Murloton', '', '', '', '']);
  assert.equal(kit.gear[2], 'wizard');
  assert.deepEqual(p2.gear, ['none', 'blue', 'none', 'none', 'husky', 'none']);
});

test('birthdays: real dates up to today, and 29 February on 28 February of other years', () => {
  const today = new Date(2027, 1, 28, 12);
  const valid = [['2000-02-29', true], ['2001-02-29', false], ['1900-01-01', true], ['1899-12-31', false],
    ['2027-02-28', true], ['2027-03-01', false], ['1990-13-01', false], ['1990-04-31', false], ['1990-4-3', false],
    ['', false], [null, false]];
  for (const [text, ok] of valid) assert.equal(bdayOk(text, today), ok, String(text));
  const days = [['2000-02-29', new Date(2027, 1, 28), true], ['2000-02-29', new Date(2028, 1, 28), false],
    ['2000-02-29', new Date(2028, 1, 29), true], ['1990-07-04', new Date(2027, 6, 4), true],
    ['1990-07-04', new Date(2027, 6, 5), false], ['2000-02-28', new Date(2027, 1, 28), true]];
  for (const [bday, on, yes] of days) assert.equal(birthdayOn(bday, on), yes, `${bday} on ${on.toDateString()}`);
});

test('Reset Achievements keeps secret items, character, flag and birthday', () => {
  const store = boot({
    'murloski-slots': '["Ann"]', 'murloski-name': 'Ann',
    'murloski-profiles': JSON.stringify({ ann: { ach: { peak: 1, space: 1, dingo: 1 }, stat: { tricks: 9 }, char: 'fox',
      flag: 'japan', bday: '1990-07-04', codes: { cone: 1 }, scarf: 'blue', hat: 'santa', wp: 'none', ski: 'green' } }),
  });
  profiles.resetAchievements();
  const rec = record(store, 'ann');
  assert.deepEqual(rec.ach, {});
  assert.deepEqual(rec.stat, { tricks: 0, cannon: 0, super: 0 });
  assert.deepEqual([rec.scarf, rec.hat, rec.ski, rec.char, rec.flag, rec.bday, rec.codes],
    ['none', 'none', 'blue', 'fox', 'japan', '1990-07-04', { cone: 1 }]);
  assert.ok(isUnlocked('cone'));
});
