// The wearable items: body and head accessories, skis and snowboards, hats,
// powers and characters. Plain data that the stored-key readers check ids
// against and that progression builds on; an item is usable when it has no
// unlock id or that id is unlocked.
//
// Body and head accessories: kind "scarf", "belt", "mask", "snork" or "acc"
// (drawn by the accessory painter); head ones are worn in the head slot.
const acc = (id, name, unlock, colours, kind, hint = '', flags = {}) => ({
  id, name, unlock, colours, kind, hint, head: !!flags.head, secret: !!flags.secret,
});
const HEAD = { head: true };

export const SCARVES = Object.freeze([
  acc('red', 'Red Scarf', 'legend', ['#d62828', '#9c1c1c'], 'scarf', 'Reach 10,000m'),
  acc('blue', 'Blue Scarf', 'peak', ['#2f6fe0', '#1b3f9c'], 'scarf', 'Reach 15,000m'),
  acc('gold', 'Black and Gold Scarf', 'gold', ['#1a1a1a', '#e0b020'], 'scarf', 'Reach 25,000m'),
  acc('belt', 'Black Belt', '', ['#111', '#3a3a42'], 'belt'),
  acc('redbelt', 'Red Belt', 'legend', ['#c8281f', '#f07a6a'], 'belt', 'Reach 10,000m'),
  acc('bluebelt', 'Blue Belt', 'peak', ['#2a5fd0', '#7fa8f0'], 'belt', 'Reach 15,000m'),
  acc('bgbelt', 'Black and Gold Belt', 'gold', ['#111', '#f2c230'], 'belt', 'Reach 25,000m'),
  acc('snorkel', 'Snorkel', 'torpedo', ['#1d6fb8', '#f2a81d'], 'snork', 'Crash into a boat', HEAD),
  acc('skimask', 'Ski Mask', 'hundred', ['#222', '#ff9a2a'], 'mask', 'Land a Triple Backflip', HEAD),
  acc('prop', 'Propeller Beanie', '', ['#2f6fe0', '#d62828'], 'acc', '', HEAD),
  acc('cape', 'Cape', 'cape', ['#c8281f', '#f2c230'], 'acc', '', { secret: true }),
  acc('phones', 'Headphones', '', ['#222', '#d62828'], 'acc', '', HEAD),
  acc('bell', 'Bell Collar', 'bell', ['#d62828', '#f2c230'], 'acc', '', { secret: true }),
  acc('kippah', 'Kippah', 'kippah', ['#1b3f9c', '#f2f2f4'], 'acc', '', { head: true, secret: true }),
  acc('moustache', 'Fake Moustache', 'varnek', ['#2b1b12', '#5a3a20'], 'acc', 'Reach 2,500m'),
  acc('camera', 'Camera', '', ['#2d323c', '#9ad0f0'], 'acc'),
  acc('monocle', 'Monocle', 'liftup', ['#e0b020', '#fff3a0'], 'acc', 'Take the lift back up'),
  acc('medal', 'Gold Medal', 'far', ['#f2c230', '#c8281f'], 'acc', 'Reach 10,000m on Professional'),
  acc('dogtags', 'Dog Tags', '', ['#c9ccd4', '#888'], 'acc'),
  acc('earmuffs', 'Earmuffs', '', ['#f0a0c0', '#444'], 'acc', '', HEAD),
  acc('wings', 'Angel Wings', 'buried', ['#e4eaf6', '#aab8d8'], 'acc', 'Get caught by the avalanche'),
]);
// The six worn on the head.
export const HATACC = Object.freeze(SCARVES.filter((s) => s.head).map((s) => s.id));

const ski = (id, name, spec, unlock = '', hint = '') => ({ id, name, spec, unlock, hint });
const BOARD_HINT = 'Reach 35,000m';
export const SKIS = Object.freeze([
  ski('blue', 'Blue Skis', '#2f6fe0'),
  ski('green', 'Green Skis', '#2fa84f'),
  ski('orange', 'Orange Skis', '#ee7a1f'),
  ski('black', 'Black Skis', '#1c1c28'),
  ski('red', 'Red Skis', '#d62828'),
  ski('purple', 'Purple Skis', '#8a43c9'),
  ski('yellow', 'Yellow Skis', '#f2c91d'),
  ski('stripe', 'Striped Skis', 'stripe'),
  ski('surf', 'Blue Snowboard', 'surf', 'boarders', BOARD_HINT),
  ski('surf_green', 'Green Snowboard', 'surf:#2fa84f', 'boarders', BOARD_HINT),
  ski('surf_orange', 'Orange Snowboard', 'surf:#ee7a1f', 'boarders', BOARD_HINT),
  ski('surf_red', 'Red Snowboard', 'surf:#d62828', 'boarders', BOARD_HINT),
  ski('surf_purple', 'Purple Snowboard', 'surf:#8a43c9', 'boarders', BOARD_HINT),
  ski('surf_yellow', 'Yellow Snowboard', 'surf:#f2c91d', 'boarders', BOARD_HINT),
  ski('surf_stripe', 'Striped Snowboard', 'surf:stripe', 'boarders', BOARD_HINT),
  ski('surfcool', 'Cool Snowboard', 'surfcool', 'whitefri', 'Reach 100,000m on Professional'),
]);
export const DEFAULT_SKI_ID = 'blue';

// The names of four hats keep a no-break space before "Hat", so the Gear
// list does not shorten them to "Wizard" or "Top".
const NB = '\u00a0';
const hat = (id, name, unlock = '', hint = '', secret = false) => ({ id, name, unlock, hint, secret });
export const HATS = Object.freeze([
  hat('none', 'No Hat'),
  hat('santa', 'Santa Hat', 'space', 'Reach 50,000m'),
  hat('struto', 'Struto Hat', 'style4', 'Earn 50,000 points in one run'),
  hat('cyborg', 'Cyborg Hat', 'scrapmaker', 'Kill 10 robots with a Chainsaw in one run'),
  hat('crown', 'Kings Crown', 'mlegend', 'Reach 100,000m'),
  hat('beanieb', 'Blue Beanie', 'varnek', 'Reach 2,500m'),
  hat('beanier', 'Red Beanie', 'varnek', 'Reach 2,500m'),
  hat('beanieg', 'Green Beanie', 'varnek', 'Reach 2,500m'),
  hat('wizard', `Wizard${NB}Hat`),
  hat('tophat', `Top${NB}Hat`),
  hat('halo', 'Halo', 'buried', 'Get caught by the avalanche'),
  hat('cowboy', `Cowboy${NB}Hat`, 'maxdrunk', 'Reach max Drunkenness'),
  hat('cone', 'Traffic Cone', 'cone', 'Find the secret word', true),
  hat('bucket', 'Bucket', 'ouch', 'Crash for the first time'),
  hat('chef', `Chef${NB}Hat`, 'second', 'Finish a second sandwich'),
]);

const power = (id, name, unlock = '', hint = '') => ({ id, name, unlock, hint });
export const WEAPONS = Object.freeze([
  power('none', 'No Power'),
  power('beer', 'Beer Can'),
  power('flame', 'Fire Breath', 'pyro', 'Find the Ghost Pepper!'),
  power('snow', 'Rocks', 'far', 'Reach 10,000m on Professional'),
  power('saw', 'Chainsaw', 'tolvar', 'Burn 500 trees in one run'),
]);

// Characters and the achievement that unlocks each.
export const CHARACTERS = Object.freeze([
  { id: 'murlo', unlock: '' },
  { id: 'husky', unlock: '' },
  { id: 'fox', unlock: 'dingo' },
  { id: 'rabbit', unlock: 'wabbit' },
]);

const byId = (list) => new Map(list.map((item) => [item.id, item]));
export const SCARF_BY_ID = byId(SCARVES);
export const SKI_BY_ID = byId(SKIS);
export const HAT_BY_ID = byId(HATS);
const WEAPON_BY_ID = byId(WEAPONS);
export const CHARACTER_BY_ID = byId(CHARACTERS);

// Lookups that only see the tables' own entries, whatever the id is.
const known = (map) => (id) => typeof id === 'string' && map.has(id);
export const isHeadItem = (id) => id === 'none' || (known(SCARF_BY_ID)(id) && SCARF_BY_ID.get(id).head);
export const isAccessory = known(SCARF_BY_ID);
export const isSki = known(SKI_BY_ID);
export const isHat = known(HAT_BY_ID);
export const isPower = known(WEAPON_BY_ID);
export const isCharacter = known(CHARACTER_BY_ID);

// Ski ids of older versions, and any id the table does not know, read as
// the nearest ski that exists today.
const OLD_SKIS = new Map([
  ['dark', 'blue'],
  ['surfred', 'surfcool'], ['surfgold', 'surfcool'], ['surfnavy', 'surfcool'],
  ['surfblack', 'surfcool'], ['surfgray', 'surfcool'],
  ['surf_black', 'surf'],
]);
export function mapSkiId(id) {
  if (typeof id !== 'string') return DEFAULT_SKI_ID;
  if (OLD_SKIS.has(id)) return OLD_SKIS.get(id);
  return isSki(id) ? id : DEFAULT_SKI_ID;
}

// `GearSet` slots: [body accessory, ski, hat, power, character, head accessory].
export const BODY = 0, SKI = 1, HAT = 2, POWER = 3, CHAR = 4, HEAD_ACC = 5;
