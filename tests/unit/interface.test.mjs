// The interface's pure rules: stored settings read back, theme classes,
// player 2's wording and the classic cog.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  readOnOnly, readOnUnlessOff, readAurora, readNight, readSmooth, readRobos, readTheme,
} from '../../web/game/core/keys.js';
import { themeClasses, classicGearPixel } from '../../web/game/ui/themes.js';
import { dogText } from '../../web/game/ui/popups.js';

test('stored settings read as the few texts they may be, anything else as the default', () => {
  const cases = [
    // reader, stored text, value
    [readOnOnly, 'on', true], [readOnOnly, 'off', false], [readOnOnly, 'ON', false], [readOnOnly, null, false],
    [readOnUnlessOff, 'off', false], [readOnUnlessOff, 'on', true], [readOnUnlessOff, 'x', true],
    [readOnUnlessOff, null, true],
    [readAurora, 'on', 'on'], [readAurora, 'off', 'off'], [readAurora, 'auto', 'auto'], [readAurora, 'sunday', 'auto'],
    [readAurora, null, 'auto'],
    [readNight, 'night', true], [readNight, 'day', false], [readNight, '1', false],
    [readSmooth, '1', true], [readSmooth, '0', false], [readSmooth, 'true', false],
    [readRobos, 'humans', 'humans'], [readRobos, '0', 'humans'], [readRobos, 'mix', 'mix'],
    [readRobos, 'robots', 'robots'], [readRobos, 'cyborgs', 'robots'], [readRobos, null, 'robots'],
  ];
  for (const [read, text, value] of cases) assert.equal(read(text), value, `${read.name}(${text})`);
});

test('each theme is its set of body classes; an unknown stored theme is GNOME (Gray)', () => {
  assert.deepEqual(Object.fromEntries(['classic', 'win10', 'win10d', 'gnome', 'gnomed', 'gnomeg']
    .map((id) => [id, themeClasses(id).join(' ')])), {
    classic: '',
    win10: 'modern light w10',
    win10d: 'modern w10 w10d',
    gnome: 'modern light w10 gnome',
    gnomed: 'modern w10 gnomed',
    gnomeg: 'modern light w10 gnomeg',
  });
  for (const stored of ['term', '', null, 'GNOMEG', '__proto__']) assert.equal(readTheme(stored), 'gnomeg');
  assert.equal(readTheme('win10d'), 'win10d');
});

test('player 2 is a dog in every message that names the murlo', () => {
  const cases = [
    ['Slippery murlo!', 'Slippery dog!'],
    ['Evil Murlo', 'Evil Dog'],
    ['MURLO power', 'Dog power'],
    ['What an murlo', 'What a dog'],
    ['An Murlo on skis', 'A Dog on skis'],
    ['an  murlo', 'a  dog'],
    ['Murlo Varnek murlos', 'Dog Varnek murlos'],
    ['Nice dodge +25', 'Nice dodge +25'],
  ];
  for (const [text, shown] of cases) assert.equal(dogText(text), shown, text);
});

test('the classic cog: a bevelled ring with eight teeth and a hole', () => {
  const px = (x, y) => classicGearPixel(x, y);
  assert.equal(px(7, 7), null, 'the hole');
  assert.equal(px(0, 0), null, 'outside the teeth');
  assert.equal(px(7, 0), '#000000', 'the top tooth is outlined');
  assert.equal(px(7, 1), '#ffffff', 'lit from the top left');
  assert.equal(px(7, 14), '#808080', 'shaded at the bottom right');
  let face = 0;
  for (let y = 0; y < 16; y++) for (let x = 0; x < 16; x++) if (px(x, y) === '#c0c0c0') face++;
  assert.ok(face > 10, 'a face of plain grey');
  // Symmetric in shape: a pixel is in the gear exactly when its mirror is.
  for (let y = 0; y < 16; y++) {
    for (let x = 0; x < 16; x++) assert.equal(px(x, y) === null, px(15 - x, y) === null, `${x},${y}`);
  }
});
