// The Flag panel: a grid of every flag with its icon; the player it edits
// (two players) is switched by its player button.
import { byId, makeEl, show, hide } from '../core/dom.js';
import { kit, p2, playerCount } from '../core/state.js';
import { flagIcon } from '../picture/flags/flags.js';
import { FLAG_ORDER, setFlag } from './flags.js';
import { gearPlayer, setGearPlayer, editingPlayer2 } from './gear.js';
import { views } from './views.js';

let grid = null, playerButton = null;
const cards = new Map();

function build() {
  const body = byId('flb');
  if (!body) return false;
  const line = makeEl('p');
  line.textContent = 'Pick a flag to fly next to the cabin.';
  playerButton = makeEl('button', 'gpB2');
  playerButton.addEventListener('click', () => switchPlayer());
  grid = makeEl('div', 'fll', 'fl');
  for (const [id, name] of FLAG_ORDER) {
    const card = makeEl('button');
    card.dataset.flag = id;
    const label = makeEl('span');
    label.textContent = name;
    card.append(flagIcon(id), label);
    card.addEventListener('click', () => {
      setFlag(id);
      renderFlags();
    });
    cards.set(id, card);
    grid.append(card);
  }
  body.replaceChildren(line, playerButton, grid);
  return true;
}

// The player button of the Gear and Flag panels: switches which player they
// edit and refreshes both.
export function switchPlayer() {
  setGearPlayer(gearPlayer === 1 ? 0 : 1);
  views.renderScarves();
  views.renderFlags();
}
export const playerLabel = () => (gearPlayer === 1 ? 'Player 2' : 'Player 1');

// `renderFlags()`.
export function renderFlags() {
  if (!grid && !build()) return;
  if (playerCount !== 2) setGearPlayer(0);
  if (playerCount === 2) show(playerButton, 'inline-block');
  else hide(playerButton);
  playerButton.textContent = playerLabel();
  const worn = editingPlayer2() ? p2.flag : kit.flag;
  for (const [id, card] of cards) card.classList.toggle('sel', id === worn);
}
