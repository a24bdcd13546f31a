// The things on the slope handed over to the game as main.js does at boot:
// run records get their fields, and play's step and the scene walk them.
import { installUnits } from '../../web/game/units/index.js';

installUnits();
