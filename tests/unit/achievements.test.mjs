// Achievements: the table, unlocking with toasts, rewards and equips, the
// per-step checks, the secret words, the worn-item rules and the flags a
// profile has chosen.
import '../support/inert_document.mjs';
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { MemoryStorage } from '../support/memory_storage.mjs';
import { on } from '../../web/game/core/hub.js';
import { kit, currentRun, fresh, setPlayerRun, setPlayerCount, withP } from '../../web/game/core/state.js';
import { ACH, ACHSEC, REWARDS, GOALS } from '../../web/game/progress/achievement_table.js';
import { unlock, checkAch } from '../../web/game/progress/achievements.js';
import { isUnlocked, unlockedAchievements } from '../../web/game/progress/unlocks.js';
import { redeemWord } from '../../web/game/progress/codes.js';
import * as gear from '../../web/game/progress/gear.js';
import { setFlag, FLAG_ORDER } from '../../web/game/progress/flags.js';
import { FLAG_LIST } from '../../web/game/core/flag_list.js';
import * as profiles from '../../web/game/progress/profiles.js';
import { SCARVES, SKIS, HATS, WEAPONS, HATACC } from '../../web/game/core/items.js';

const toasts = [];
const sounds = [];
on('toast', (id, title, text) => toasts.push(id ? `Achievement unlocked: ${title} — ${text}` : `${title} — ${text}`));
on('sfx', (name) => sounds.push(name));

function boot(entries = { 'murloski-slots': '["Ann"]', 'murloski-name': 'Ann' }) {
  const store = new MemoryStorage(entries);
  globalThis.localStorage = store;
  setPlayerCount(1);
  gear.setGearPlayer(0);
  profiles.loadBests();
  profiles.initProfiles();
  profiles.loadProfile(profiles.playerName);
  profiles.loadPlayer2();
  setPlayerRun(0, Object.assign(fresh(), { mode: 'play' }));
  toasts.length = 0;
  sounds.length = 0;
  return store;
}
beforeEach(() => boot());

test('the table: 53 achievements in nine sections, every reward and goal names one of them', () => {
  assert.equal(ACH.length, 53);
  const ids = ACH.map((row) => row[0]);
  assert.equal(new Set(ids).size, 53);
  assert.equal(ACHSEC.size, 9);
  for (const id of [...ACHSEC.keys(), ...REWARDS.keys(), ...GOALS.keys()]) assert.ok(ids.includes(id), id);
  const itemUnlocks = [...SCARVES, ...SKIS, ...HATS, ...WEAPONS].map((item) => item.unlock)
    .filter((id) => id && !['cape', 'bell', 'kippah', 'cone'].includes(id));
  for (const id of itemUnlocks) assert.ok(ids.includes(id), id);
  assert.deepEqual([SCARVES.length, SKIS.length, HATS.length, WEAPONS.length, HATACC.length], [21, 16, 15, 5, 6]);
});

test('10,000 m on Professional: far and legend toast in one step, in that order, with their rewards', () => {
  currentRun.diff = 'pro';
  currentRun.y = 2500 * 6;
  checkAch(1 / 64);
  toasts.length = 0;
  sounds.length = 0;
  currentRun.y = 10000 * 6;
  checkAch(1 / 64);
  assert.deepEqual(toasts, [
    'Achievement unlocked: Avalanche Survivor — Reach 10,000m on Professional (unlocks rocks)',
    'Rocks earned — Click to throw one. Select it under Gear',
    'Achievement unlocked: Silver Medal — Reach 10,000m (unlocks a red scarf & belt)',
    'Red Scarf earned — Select it under Gear',
  ]);
  assert.deepEqual(sounds, ['ach', 'ach']);
  assert.equal(kit.gear[3], 'snow', 'far puts the rocks on');
  assert.equal(kit.gear[0], 'red', 'legend puts the red scarf on an empty body slot');
  assert.deepEqual(currentRun.runAchievements, ['Bronze Medal', 'Avalanche Survivor', 'Silver Medal']);
  const rec = globalThis.localStorage.json('murloski-profiles').ann;
  assert.deepEqual(Object.keys(rec.ach), ['varnek', 'far', 'legend']);
  assert.equal(rec.wp, 'snow');
});

test('rewards put on at once, a red scarf only over an empty body slot; a Normal run never unlocks far', () => {
  kit.gear[0] = 'belt';
  currentRun.y = 100000 * 6;
  checkAch(1 / 64);
  assert.ok(!isUnlocked('far') && !isUnlocked('whitefri'));
  // legend left the belt on; peak and gold then put their scarves on in turn
  assert.equal(kit.gear[0], 'gold');
  assert.equal(kit.gear[1], 'surf');
  assert.equal(kit.gear[2], 'crown');
  assert.ok(toasts.includes('Kings Crown earned — Select it under Gear'));
});

test('two players: only fren, goodboi and summoner unlock', () => {
  setPlayerCount(2);
  try {
    currentRun.y = 20000 * 6;
    checkAch(1 / 64);
    withP(1, () => unlock('ouch'));
    unlock('fren');
    withP(1, () => unlock('goodboi'));
    assert.deepEqual([...unlockedAchievements], ['fren', 'goodboi']);
    assert.deepEqual(currentRun.runAchievements, [], 'fren is never listed with the run');
  } finally {
    setPlayerCount(1);
  }
});

test('unknown and repeated ids change nothing', () => {
  for (const id of ['nope', '__proto__', 'constructor', 'toString']) unlock(id);
  unlock('air');
  unlock('air');
  assert.deepEqual([...unlockedAchievements], ['air']);
  assert.equal(toasts.length, 1);
});

test('the per-step checks: speed hold, style, hops, climbing and the avalanche', () => {
  const run = currentRun;
  const step = 1 / 64;
  const hold = (steps, speed) => { for (let i = 0; i < steps; i++) { run.speed = speed; checkAch(step); } };
  hold(191, 59.95 * 6);
  hold(1, 59.9 * 6);
  assert.equal(run.fastHold, 0, 'one step below 59.95 m/s resets the hold');
  hold(191, 60 * 6);
  assert.ok(!isUnlocked('speed'));
  hold(1, 60 * 6);
  assert.ok(isUnlocked('speed'), '3 s held');
  // the first 3.2 s of a Turbo run do not count
  boot();
  Object.assign(currentRun, { turbo: 1, runTime: 0 });
  for (let i = 0; i < 250; i++) { currentRun.speed = 360; currentRun.runTime += step; checkAch(step); }
  assert.ok(!isUnlocked('speed'));
  Object.assign(currentRun, { style: 20000, hops: 10, climbed: 30 * 6 - 1 });
  checkAch(step);
  assert.deepEqual(['style', 'style2', 'style3', 'style4', 'hop', 'goat'].map(isUnlocked), [true, true, true, false, true, false]);
  // the avalanche: 0 < gap < 40 counts, 40..60 holds, 60 or more resets
  const av = (gap, seconds) => {
    currentRun.avalanche = { y: currentRun.y - gap };
    for (let t = 0; t < seconds * 64; t++) checkAch(step);
  };
  av(20, 4);
  av(50, 2);
  av(30, 0.98);
  assert.ok(!isUnlocked('close'));
  av(70, 1 / 64);
  assert.equal(currentRun.avalancheNear, 0);
  av(39, 5);
  assert.ok(isUnlocked('close'));
});

test('secret words: any case and spacing works once; other texts, inherited names included, unlock nothing', () => {
  const answers = [
    ['', 'Type a word first.', false],
    ['   ', 'Type a word first.', false],
    ['  BRAMBLEQ ', 'Unlocked: Kippah!', true],
    ['brambleq', 'Already unlocked: Kippah.', false],
    ['glimmer  fox', "That word doesn't unlock anything.", false],
    ['constructor', "That word doesn't unlock anything.", false],
    ['__proto__', "That word doesn't unlock anything.", false],
    ['hasOwnProperty', "That word doesn't unlock anything.", false],
    ['\tQzt\n', 'Unlocked: Traffic Cone!', true],
  ];
  for (const [text, message, ok] of answers) assert.deepEqual(redeemWord(text), { text: message, ok }, JSON.stringify(text));
  assert.ok(isUnlocked('kippah') && isUnlocked('cone') && isUnlocked('summoner'));
  assert.equal(toasts.filter((t) => t.includes('Summoner')).length, 1);
  assert.deepEqual(globalThis.localStorage.json('murloski-profiles').ann.codes, { kippah: 1, cone: 1 });
});

test('what is worn: the kippah blocks fire breath, head pieces leave the body slot, hats and head pieces exclude', () => {
  unlock('pyro');
  assert.equal(kit.gear[3], 'flame');
  assert.ok(!gear.kosherBlock());
  redeemWord('brambleq');
  gear.setHatX('kippah');
  assert.ok(gear.kosherBlock());
  const g = kit.gear;
  Object.assign(g, ['prop', 'blue', 'wizard', 'beer', 'murlo', 'none']);
  gear.normaliseWorn();
  assert.deepEqual([...g], ['none', 'blue', 'none', 'beer', 'murlo', 'prop']);
  Object.assign(g, ['camera', 'blue', 'none', 'beer', 'murlo', 'none']);
  gear.normaliseWorn();
  assert.equal(g[3], 'none');
  gear.setWeapon('beer');
  assert.equal(g[0], 'none', 'the beer can takes the camera out');
  gear.setScarf('camera');
  assert.equal(g[3], 'none', 'a camera takes the beer can off');
  gear.setHat('tophat');
  assert.equal(g[5], 'none');
  // locked items are drawn as if absent
  Object.assign(g, ['gold', 'surfcool', 'crown', 'saw', 'murlo', 'snorkel']);
  assert.deepEqual([gear.scarfCol(), gear.hxCol(), gear.hatOn(), gear.skiCol()], [null, null, null, '#2f6fe0']);
  assert.deepEqual(gear.SCS(null), []);
  Object.assign(g, ['belt', 'surf_stripe', 'wizard', 'beer', 'murlo', 'phones']);
  const worn = gear.SCS(gear.scarfCol());
  assert.deepEqual(worn.map((s) => [...s]), [['#111', '#3a3a42'], ['#222', '#d62828'], ['#d9a21c', '#c8281f']]);
  assert.deepEqual([worn[0].belt, worn[1].acc, worn[2].acc], [1, 'phones', 'beer']);
  assert.equal(gear.SCS(gear.scarfCol()), worn, 'the same pieces give the same list');
  assert.equal(gear.hatOn(), 'wizard');
});

test('the character button cycles through the characters the profile has', () => {
  assert.deepEqual([gear.nextCharacter('murlo'), gear.nextCharacter('husky')], ['husky', 'murlo']);
  unlock('wabbit');
  assert.deepEqual([gear.nextCharacter('husky'), gear.nextCharacter('rabbit')], ['rabbit', 'murlo']);
  unlock('dingo');
  assert.deepEqual([gear.nextCharacter('husky'), gear.nextCharacter('fox')], ['fox', 'rabbit']);
});

test('flags: a choice counts once, and the 39th different flag unlocks the collector across days', () => {
  assert.equal(FLAG_ORDER.length, 40);
  assert.deepEqual(FLAG_ORDER.slice(0, 4).map((f) => f[1]), ['No flag', 'USA', 'Argentina', 'Australia']);
  const ids = FLAG_LIST.map(([id]) => id);
  for (const id of ids.slice(0, 20)) setFlag(id);
  setFlag(ids[0]);
  setFlag('narnia');
  assert.equal(kit.flag, 'none');
  setFlag(ids[1]);
  const store = globalThis.localStorage;
  assert.equal(Object.keys(store.json('murloski-profiles').ann.stat.flags).length, 20);
  // another day: the page starts again with the same store
  boot(Object.fromEntries(store.map));
  for (const id of ids.slice(20, 38)) setFlag(id);
  assert.ok(!isUnlocked('flagcollector'));
  boot(Object.fromEntries(globalThis.localStorage.map));
  setFlag(ids[38]);
  assert.ok(isUnlocked('flagcollector'));
  assert.equal(globalThis.localStorage.getItem('murloski-flag'), ids[38]);
  // the Flag panel editing player 2 sets player 2's flag and nothing else
  setPlayerCount(2);
  try {
    gear.setGearPlayer(1);
    setFlag('japan');
    assert.equal(globalThis.localStorage.getItem('murloski-p2flag'), 'japan');
    assert.equal(kit.flag, ids[38]);
  } finally {
    gear.setGearPlayer(0);
    setPlayerCount(1);
  }
});
