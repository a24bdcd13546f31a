// What the figures read from the rest of the game: the worn gear, the input
// latches, the powers' capability checks and a few world facts, gathered in
// one object so that tests (and the gallery) can swap single entries. The
// worn gear and the birthday come from progression, through the object it
// fills at boot (core/progression.js).
import { latches } from '../../core/state.js';
import { progression } from '../../core/progression.js';
import { eyeNo } from '../../play/fire.js';
import { flameOk, sawOk } from '../../play/powers.js';
import { beerUp } from '../../play/beer.js';
import { robotOf, robotLift } from '../../play/npcs.js';
import { headingAngle } from '../../play/skier.js';
import { themeColors } from '../colours.js';

// The drinking can shows only in the drinker's own view, not where the
// other player's view draws it.
let ownFigure = true;
export function drawingOtherPlayer(on) {
  ownFigure = !on;
}

export const figureInputs = {
  // worn gear of the player being drawn
  scarfCol: () => progression.scarfCol(),
  SCS: (body) => progression.SCS(body),
  skiCol: () => progression.skiCol(),
  hatOn: () => progression.hatOn(),
  // input latches and powers
  firing: () => latches.firing,
  flameOk, eyeNo, sawOk,
  drinking: () => ownFigure && beerUp > 0,
  isBirthday: () => progression.isBirthday(),
  // the world around the figure
  headingAngle,
  trailColour: () => themeColors.trail,
  robotOf,
  robotLift,
};
