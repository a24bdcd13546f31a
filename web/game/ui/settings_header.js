// The Settings panel's header: who is playing and the theme's name.
import { byId } from '../core/dom.js';
import { playerName } from '../progress/profiles.js';
import { DEFAULT_NAME } from '../core/keys.js';
import { THEME, themeLabels } from './theme_list.js';

export function stInfo() {
  const theme = byId('thv');
  if (theme) theme.textContent = themeLabels[THEME] ?? '';
  const who = byId('stwho');
  if (who) who.textContent = 'Playing as ' + (playerName.trim() || DEFAULT_NAME);
}
