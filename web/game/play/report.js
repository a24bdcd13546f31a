// What the simulation reports to the rooms above it, under the names the
// game's code calls: each is a synchronous event of core/hub.js, so the call
// sites read as before and the effects keep their order within a step. The
// pop-up timers are the run's own, so they are set here, before the pop-up
// is shown.
import { currentRun } from '../core/state.js';
import { emit } from '../core/hub.js';

// ---- sound ----
export const sfx = (name) => emit('sfx', name);
export const voice = (name) => emit('voice', name);
export const initAudio = () => emit('initAudio');
export const stopMusic = () => emit('stopMusic');
export const audioTick = () => emit('audioTick');
export const rumble = (avalanche, dt) => emit('rumble', avalanche, dt);

// ---- pop-ups of the player being stepped ----
// look: absent, or "kind" for the narrow, centred pop-up of "Be kind.".
export function say(text, seconds, look) {
  currentRun.msgTimer = seconds;
  emit('say', text, seconds, look);
}

export function say2(text, seconds, placement) {
  currentRun.msg2Timer = seconds;
  emit('say2', text, seconds, placement);
}

export function sayCombo(names, value, count, seconds) {
  currentRun.msgTimer = seconds;
  emit('sayCombo', names, value, count, seconds);
}

export const hidePopup = (id) => emit('hidePopup', id);

// ---- the interface ----
export const padMenu = (player, button) => emit('padMenu', player, button);
export const runOver = (why, tsunami, records) => emit('runOver', why, tsunami, records);
export const toast = (achievementId, title, text) => emit('toast', achievementId, title, text);
export const ovTitle = () => emit('ovTitle');
export const robotBtn = () => emit('robotBtn');

// ---- progression ----
export const unlock = (id) => emit('unlock', id);
export const saveProfile = () => emit('saveProfile');
export const renderAch = () => emit('renderAch');
export const keepRecords = (run, records) => emit('keepRecords', run, records);

// Once per play step (also on the lift and in the step that boards it): the
// run's top speed and air time, then the achievement checks.
export function checkAch(dt) {
  const run = currentRun;
  if (run.speed > run.topSpeed) run.topSpeed = run.speed;
  if (run.airHeight > 0) run.airTime += dt;
  emit('checkAch', dt);
}
