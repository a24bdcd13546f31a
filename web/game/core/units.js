// The kinds of things on the slope, each a unit: its fields of the run
// record, its steps and its painters' entries. units/index.js lists them in
// their step order and main.js hands the list over at boot (`setUnits`); the
// run record (core/state.js `fresh`), play's step (play/step.js) and the
// scene's layers (picture/scene.js) walk this one list.
//
// A unit is a plain object; every entry but `name` may be left out:
//   name             what it is, for people reading the list
//   fields()         its fields of the run record, fresh for each record
//   arm(run)         a run is armed for play (play/run.js `initRun`)
//   ride(dt)         the player's step while skiing (in play, off the lift),
//                    after the move and before the achievement check
//   live(dt)         the player's step in a live run (skiing, on the lift,
//                    crashing and over), after the achievement check
//   step(dt, main)   after the player's step, in every mode; main is true in
//                    player 1's step (the page-wide things step there only)
// and its painters, one per layer of a view, each given the view (`run`
// drawn, the `other` player's run or null, the camera `camX` and `camY`, the
// drawing player `viewer` and the bursts' `batch`); painters only read:
//   snow(view)       flat on the snow, under the moguls and ramps
//   shadows(view)    flat on the snow, over the moguls and ramps
//   depth(view)      upright things: entries of the depth list (picture/depth.js)
//   air(view)        over the slope
//   blast(view)      sparks, smoke and bursts: pixels put into view.batch,
//                    which the scene stamps in one copy
//   sky(view)        the highest: over the player's crash and the avalanche
//   light(view)      over the weather
// Steps and painters run with the unit's player swapped in (`withP`), so
// they read `currentRun` as the player they are for.
export const units = [];

// Counts the lists handed over, so that what is worked out from the list is
// worked out again for a new one.
export let unitsVersion = 0;

const hooked = new Map();

export function setUnits(list) {
  units.length = 0;
  units.push(...list);
  hooked.clear();
  unitsVersion += 1;
}

// The units' entries of one name (a step or a layer), in the list's order;
// the same array until the list changes.
export function unitHooks(name) {
  let found = hooked.get(name);
  if (!found) {
    found = units.filter((unit) => typeof unit[name] === 'function').map((unit) => unit[name]);
    hooked.set(name, found);
  }
  return found;
}

// Every unit's step of that name, in the list's order.
export function stepUnits(name, dt, main) {
  const steps = unitHooks(name);
  for (let i = 0; i < steps.length; i++) steps[i](dt, main);
}
