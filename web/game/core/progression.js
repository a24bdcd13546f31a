// What play and the painters ask of progression: which achievements are
// unlocked, what the player wears and whether it is the player's birthday.
// progress/connect.js fills the entries at boot; until then, and in node
// tests of the simulation, nothing is unlocked or worn and the skis are the
// default. The object is sealed: an entry that is not listed here cannot be
// filled in by mistake.
import { DEFAULT_SKI } from './gear.js';

export const progression = Object.seal({
  // achievement id -> unlocked for the current profile
  isUnlocked: () => false,
  // accessory id -> worn (body or head slot) and usable
  accessoryOn: () => false,
  // the worn ski set-up of the player being stepped or drawn
  skiCol: () => DEFAULT_SKI,
  isBirthday: () => false,
  // the kippah is on and keeps fire breath from being used
  kosherBlock: () => false,
  // the worn pieces as the figures draw them (picture/figures/figure_inputs.js)
  scarfCol: () => null,
  hxCol: () => null,
  SCS: (body) => (body ? [body] : []),
  hatOn: () => null,
});
