// The event hub: the one way the simulation reaches the rooms above it.
// Play emits an event where it used to call the interface, the sound or the
// progression; ui, sound and progress subscribe at boot (their connect.js).
// Emitting calls every listener at once, in the order they subscribed, so the
// effects of a step happen in the order the step asks for them. A listener
// that throws stops the emitter, as a direct call would.
//
// The events, their arguments and who listens (the name is the function the
// listener runs, where the game has one by that name):
//   sfx (name)                       sound: a sound effect
//   voice (name)                     sound: a single voice ("invincibility",
//                                    "sawKill", "treeCut")
//   initAudio ()                     sound: a user gesture may wake the audio
//   stopMusic ()                     sound: the run's music ends
//   audioTick ()                     sound: end of player 1's step
//   rumble (avalanche, dt)           sound: an avalanche advanced; rumble in time
//   say (text, seconds, look)        ui: the main pop-up of the current player
//                                    (look "kind": narrow and centred)
//   say2 (text, seconds, placement)  ui: the second pop-up
//   sayCombo (names, value, count, seconds)  ui: the combo pop-up
//   hidePopup (id)                   ui: "msg" or "msg2" of the current player
//   padMenu (player, button)         ui: a gamepad's "options" or "x" outside play
//   runOver (why, tsunami, records)  ui: the current player's run has ended
//   toast (achievementId, title, text)  ui: queue a line on the toast ("" for
//                                    a plain note, else an achievement's)
//   ovTitle ()                       ui: the player's name changed; retitle
//   robotBtn ()                      ui: the robot skiers' unlock may have changed
//   unlock (id)                      progress: an achievement's condition met
//   checkAch (dt)                    progress: the per-step achievement checks
//   saveProfile ()                   progress: the profile's counts changed
//   renderAch ()                     progress: refresh the achievements list
//   keepRecords (run, records)       progress: store a finished run's bests and
//                                    note in records what they made of it
const EVENTS = [
  'sfx', 'voice', 'initAudio', 'stopMusic', 'audioTick', 'rumble',
  'say', 'say2', 'sayCombo', 'hidePopup', 'padMenu', 'runOver', 'toast', 'ovTitle', 'robotBtn',
  'unlock', 'checkAch', 'saveProfile', 'renderAch', 'keepRecords',
];

const listeners = new Map(EVENTS.map((name) => [name, []]));

function listenersOf(name) {
  const list = listeners.get(name);
  if (!list) throw new Error(`Unknown game event: ${name}`);
  return list;
}

// Subscribes fn to an event; returns the call that unsubscribes it.
export function on(name, fn) {
  const list = listenersOf(name);
  list.push(fn);
  return () => {
    const i = list.indexOf(fn);
    if (i >= 0) list.splice(i, 1);
  };
}

// Positional arguments, so that an event costs no allocation.
export function emit(name, a, b, c, d) {
  const list = listenersOf(name);
  for (let i = 0; i < list.length; i++) list[i](a, b, c, d);
}
