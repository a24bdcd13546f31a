// Plugs progression into the game at boot: fills what play and the painters
// ask of it (core/progression.js) and subscribes to what play reports.
import { on } from '../core/hub.js';
import { progression } from '../core/progression.js';
import { setGearEquipper } from '../core/state.js';
import { unlock, checkAch } from './achievements.js';
import { isUnlocked } from './unlocks.js';
import {
  skiCol, scarfCol, hxCol, SCS, hatOn, accessoryOn, kosherBlock, equipGear,
} from './gear.js';
import { keepRecords } from './profiles.js';
import { isBirthday } from './birthday.js';
import { saveProfile } from './record.js';
import { views } from './views.js';
import { renderAch } from './achievements_panel.js';
import { renderScarves, gearSubTabForSki } from './gear_panel.js';
import { renderFlags } from './flag_panel.js';
import { renderProf, profMsg } from './profiles_panel.js';
import { renderHS } from './scores_panel.js';

export function connectProgress() {
  Object.assign(progression, {
    isUnlocked, accessoryOn, skiCol, isBirthday, scarfCol, hxCol, SCS, hatOn, kosherBlock,
  });
  setGearEquipper(equipGear);
  Object.assign(views, { renderAch, renderScarves, gearSubTabForSki, renderFlags, renderProf, renderHS, profMsg });
  on('unlock', unlock);
  on('checkAch', checkAch);
  on('saveProfile', saveProfile);
  on('renderAch', () => views.renderAch());
  on('keepRecords', keepRecords);
}
