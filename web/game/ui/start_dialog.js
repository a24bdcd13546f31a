// The start dialog's choices: difficulty, world and the custom seed, with
// the texts that describe them.
import { playerRuns, playerCount, isBusyMode } from '../core/state.js';
import { byId, show, hide, group } from '../core/dom.js';
import { selectedDiff, setPendingDiff, DIFF_TEXT } from '../core/difficulty.js';
import { setDiff, dailyBests, saveWorld, playerName } from '../progress/profiles.js';
import { DEFAULT_NAME } from '../core/keys.js';
import { worldSetting, applyWorld, dayKey, customKey, seedDiff, showDate } from '../world/seed.js';
import { hudNow } from './hud.js';

const DIFF_BUTTONS = { normal: 'dB', pro: 'dP' };
const WORLD_BUTTONS = { classic: 'wC', daily: 'wD', custom: 'wU' };

// No run of either player is playing or crashing.
function between() {
  return !isBusyMode(playerRuns[0].mode) && !(playerCount === 2 && isBusyMode(playerRuns[1].mode));
}

// Relabels the dialog after the difficulty changed.
export function showDiff() {
  for (const [diff, id] of Object.entries(DIFF_BUTTONS)) byId(id)?.classList.toggle('sel', diff === selectedDiff);
  const text = byId('dsc');
  if (text) text.textContent = DIFF_TEXT[selectedDiff];
  showWorld();
}

function chooseDiff(diff) {
  setDiff(diff);
  showDiff();
  hudNow();
}

function worldText() {
  const mode = worldSetting.mode;
  if (mode === 'classic') return 'Classic: The original course.';
  if (mode !== 'daily') return '';
  const day = dayKey();
  const best = dailyBests.get(selectedDiff + '|Daily ' + day);
  const name = selectedDiff === 'pro' ? 'Professional' : 'Normal';
  const tail = best && best.dist > 0 ? '. Best ' + group(best.dist) + 'm.' : '.';
  return 'Daily seed: ' + showDate(day) + ' (' + name + ')' + tail;
}

// Shows the world choice and its line, with the daily best the line names.
export function showWorld() {
  const custom = worldSetting.mode === 'custom';
  for (const [mode, id] of Object.entries(WORLD_BUTTONS)) byId(id)?.classList.toggle('sel', mode === worldSetting.mode);
  const seed = byId('wS');
  if (seed) {
    if (custom) show(seed, 'inline-block');
    else hide(seed);
    if (seed.value !== worldSetting.custom) seed.value = worldSetting.custom;
  }
  const text = byId('wsc');
  if (text) {
    if (custom) hide(text);
    else {
      show(text);
      text.textContent = worldText();
    }
  }
}

// What follows any change of the world setting.
function worldChanged() {
  saveWorld();
  const idle = between();
  if (worldSetting.mode === 'custom') {
    const diff = seedDiff(customKey());
    if (idle) {
      setDiff(diff);
      showDiff();
    } else setPendingDiff(diff);
  }
  if (idle) applyWorld();
  showWorld();
}

function chooseWorld(mode) {
  worldSetting.mode = mode;
  worldChanged();
}

function onSeedInput(e) {
  const field = e.currentTarget;
  const digits = field.value.replace(/\D/g, '').slice(0, 24);
  if (digits !== field.value) field.value = digits;
  worldSetting.custom = digits;
  worldChanged();
}

// The hidden name field carries the current profile's name to the run start.
export function showPlayerName() {
  const field = byId('nm');
  if (field) field.value = playerName.trim().slice(0, 24) || DEFAULT_NAME;
}

export function initStartDialog() {
  for (const [diff, id] of Object.entries(DIFF_BUTTONS)) byId(id)?.addEventListener('click', () => chooseDiff(diff));
  for (const [mode, id] of Object.entries(WORLD_BUTTONS)) {
    byId(id)?.addEventListener('click', (e) => {
      e.currentTarget.blur();
      chooseWorld(mode);
    });
  }
  const seed = byId('wS');
  seed?.addEventListener('input', onSeedInput);
  seed?.addEventListener('keyup', (e) => e.stopPropagation());
  showDiff();
}
