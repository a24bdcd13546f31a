// Plugs the interface into the game at boot: it subscribes to what play
// reports.
import { on } from '../core/hub.js';
import { showSay, showSay2, showCombo, hidePopup } from './popups.js';
import { padMenu } from './menu_keys.js';
import { showRunOver } from './results.js';
import { showToast } from './toasts.js';
import { ovTitle } from './overlay.js';
import { robotBtn } from './settings_panel.js';

export function connectUi() {
  on('say', showSay);
  on('say2', showSay2);
  on('sayCombo', showCombo);
  on('hidePopup', hidePopup);
  on('padMenu', padMenu);
  on('runOver', showRunOver);
  on('toast', showToast);
  on('ovTitle', ovTitle);
  on('robotBtn', robotBtn);
}
