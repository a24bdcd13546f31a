// What the figures read from the rest of the game: the worn gear, the input
// latches, the powers' capability checks and a few world facts. Entries
// whose owner exists read it directly; the gear queries give the default
// outfit (no scarf, accessory or hat, the default skis) until the item
// tables install their own through installFigureInputs. Tests swap entries
// the same way.
import { latches } from './state.js';
import { flameOk, sawLive } from './fire.js';
import { isBirthday } from './profiles.js';
import { themeColors } from './colours.js';

const HEADING_ANGLES = [0, 0.18, 0.36, 0.55, 0.78, 1.08, 1.45];

export const figureInputs = {
  // worn gear of the player being drawn
  scarfCol: () => null,
  SCS: (body) => (body ? [body] : []),
  skiCol: () => '#2f6fe0',
  hatOn: () => null,
  // input latches and powers
  firing: () => latches.firing,
  flameOk,
  eyeNo: () => false,
  sawLive,
  drinking: () => false,
  isBirthday,
  // the world around the figure
  headingAngle: (dir) => Math.sign(dir) * (HEADING_ANGLES[Math.min(6, Math.abs(dir | 0))] ?? 0),
  trailColour: () => themeColors.trail,
  robotOf: () => false,
};

export function installFigureInputs(sources) {
  for (const key of Object.keys(sources)) {
    if (Object.hasOwn(figureInputs, key) && typeof sources[key] === 'function') figureInputs[key] = sources[key];
  }
}
