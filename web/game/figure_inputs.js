// What the figures read from the rest of the game: the worn gear, the input
// latches, the powers' capability checks and a few world facts, gathered in
// one object so that tests (and the gallery) can swap single entries.
import { latches } from './state.js';
import { scarfCol, SCS, skiCol, hatOn } from './achievements.js';
import { flameOk, sawOk, eyeNo, beerUp } from './fire.js';
import { robotOf } from './npcs.js';
import { isBirthday } from './profiles.js';
import { headingAngle } from './physics.js';
import { themeColors } from './colours.js';

// The drinking can shows only in the drinker's own view, not where the
// other player's view draws it.
let ownFigure = true;
export function drawingOtherPlayer(on) {
  ownFigure = !on;
}

export const figureInputs = {
  // worn gear of the player being drawn
  scarfCol, SCS, skiCol, hatOn,
  // input latches and powers
  firing: () => latches.firing,
  flameOk, eyeNo, sawOk,
  drinking: () => ownFigure && beerUp > 0,
  isBirthday,
  // the world around the figure
  headingAngle,
  trailColour: () => themeColors.trail,
  robotOf,
};
