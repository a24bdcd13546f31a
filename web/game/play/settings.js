// The stored game settings (`GameSettings`): weather, light, sway, Turbo
// Mode, ski sound, control style and the kind of computer skiers. Each has
// its own key; a stored value outside its few texts reads as the default.
import { storeGet, storeSet } from '../core/storage.js';
import { today } from '../core/calendar.js';
import {
  readOnOnly, readOnUnlessOff, readAurora, readNight, readSmooth, readRobos,
} from '../core/keys.js';

export let FOG = false;
export let RAIN = false;
export let NIGHT = false;
export let auroraMode = 'auto';
export let SWAY = true;
export let TURBO = false;
export let SKISND = true;
export let SMOOTH = false;
export let ROBOS = 'robots';

// The readers of the stored texts are the keys' own.

// Reads every setting from the store, writing nothing.
export function loadGameSettings() {
  FOG = readOnOnly(storeGet('murloski-fog2'));
  RAIN = readOnOnly(storeGet('murloski-rain'));
  auroraMode = readAurora(storeGet('murloski-aurora'));
  SWAY = readOnUnlessOff(storeGet('murloski-sway'));
  NIGHT = readNight(storeGet('murloski-time'));
  TURBO = readOnOnly(storeGet('murloski-turbo'));
  SKISND = readOnUnlessOff(storeGet('murloski-skisnd'));
  SMOOTH = readSmooth(storeGet('murloski-smooth'));
  ROBOS = readRobos(storeGet('murloski-robots'));
}

const onOff = (on) => (on ? 'on' : 'off');

// Setters: the new value takes effect at once and is stored (a store that
// refuses leaves it in memory).
export function setFog(on) { FOG = !!on; storeSet('murloski-fog2', onOff(FOG)); }
export function setRain(on) { RAIN = !!on; storeSet('murloski-rain', onOff(RAIN)); }
export function setNight(night) { NIGHT = !!night; storeSet('murloski-time', NIGHT ? 'night' : 'day'); }
export function setAurora(mode) { auroraMode = readAurora(mode); storeSet('murloski-aurora', auroraMode); }
export function setSway(on) { SWAY = !!on; storeSet('murloski-sway', onOff(SWAY)); }
export function setTurbo(on) { TURBO = !!on; storeSet('murloski-turbo', onOff(TURBO)); }
export function setSkiSnd(on) { SKISND = !!on; storeSet('murloski-skisnd', onOff(SKISND)); }
export function setSmooth(on) { SMOOTH = !!on; storeSet('murloski-smooth', SMOOTH ? '1' : '0'); }
export function setRobos(kind) { ROBOS = readRobos(kind); storeSet('murloski-robots', ROBOS); }

// Tests and the gallery set the scene switches without storing them.
export function setSceneSettings({ fog = FOG, rain = RAIN, night = NIGHT, aurora = auroraMode, sway = SWAY }) {
  FOG = !!fog;
  RAIN = !!rain;
  NIGHT = !!night;
  auroraMode = readAurora(aurora);
  SWAY = !!sway;
}

// The aurora shows at night when it is switched on, or on Sundays when it is
// left to itself.
export function auroraOn() {
  return NIGHT && (auroraMode === 'on' || (auroraMode === 'auto' && today().weekday === 0));
}
