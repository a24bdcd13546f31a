// Plugs progression into the game at boot: fills what play and the painters
// ask of it (core/progression.js) and subscribes to what play reports.
import { on } from '../core/hub.js';
import { progression } from '../core/progression.js';
import {
  unlock, isUnlocked, checkAch, renderAch, skiCol, scarfCol, hxCol, SCS, hatOn, accessoryOn,
} from './achievements.js';
import { saveProfile, isBirthday, keepRecords } from './profiles.js';

export function connectProgress() {
  Object.assign(progression, {
    isUnlocked, accessoryOn, skiCol, isBirthday, scarfCol, hxCol, SCS, hatOn,
  });
  on('unlock', unlock);
  on('checkAch', checkAch);
  on('saveProfile', saveProfile);
  on('renderAch', renderAch);
  on('keepRecords', keepRecords);
}
