// The things on the slope, in their step order: the list the run record,
// play's step and the scene's layers walk (core/units.js says what a unit
// declares). A new kind of thing is a module of its own in this folder and
// one entry here.
import { setUnits } from '../core/units.js';
import { setPlayerRun, fresh } from '../core/state.js';
import { skiers } from './skiers.js';
import { fox } from './fox.js';
import { fire } from './fire.js';
import { chainsaw } from './chainsaw.js';
import { rocks } from './rocks.js';
import { signFires } from './sign_fires.js';
import { helicopters } from './helicopters.js';
import { pickups } from './pickups.js';
import { frags } from './frags.js';
import { wrecks } from './wrecks.js';
import { explosions } from './explosions.js';
import { storm } from './storm.js';
import { birds } from './birds.js';

export const UNITS = Object.freeze([
  skiers, fox, fire, chainsaw, rocks, signFires, helicopters, pickups, frags, wrecks, explosions, storm, birds,
]);

// Hands the list over and gives both players idle records of the new shape.
export function installUnits() {
  setUnits(UNITS);
  setPlayerRun(0, fresh());
  setPlayerRun(1, fresh());
}
