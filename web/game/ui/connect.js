// Plugs the interface into the game at boot: it subscribes to what play
// reports.
import { on } from '../core/hub.js';
import { showSay, showSay2, showCombo, hidePopup } from './popups.js';
import { padMenu } from './runs.js';
import { showRunOver } from './results.js';

export function connectUi() {
  on('say', showSay);
  on('say2', showSay2);
  on('sayCombo', showCombo);
  on('hidePopup', hidePopup);
  on('padMenu', padMenu);
  on('runOver', showRunOver);
}
