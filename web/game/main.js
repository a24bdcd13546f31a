// Boot of the game page: runs once when the page's script is read, in an
// order where each step finds what the earlier ones set. The rooms above play
// (interface, sound, progression) are plugged in first, so that they hear
// everything play reports from then on.
import { fresh, p2, setPlayerRun, setPlayerCount, setPaused, playerCount } from './core/state.js';
import { storeGet } from './core/storage.js';
import { attachCanvas, resize } from './picture/grid.js';
import { readSlopeColours } from './picture/colours.js';
import { prepareSceneSprites } from './picture/scene.js';
import { loadViewSetting } from './core/view.js';
import { applyWorld } from './world/seed.js';
import { buildLift } from './world/lift.js';
import {
  migrateKeys, loadWorldAndDailyBests, loadBests, initProfiles, loadProfile, playerName, loadPlayer2, FIRSTRUN,
} from './progress/profiles.js';
import { loadAudioSettings } from './sound/engine.js';
import { loadGameSettings } from './play/settings.js';
import { thunderInit } from './play/thunder.js';
import { attachInput } from './play/input.js';
import { connectProgress } from './progress/connect.js';
import { connectSound } from './sound/connect.js';
import { connectUi } from './ui/connect.js';
import { placeCog, attachHudButtons } from './ui/hud.js';
import { makeP2Popups } from './ui/popups.js';
import { ovTitle, welcomeShow, buildTitleStack, initOverlay } from './ui/overlay.js';
import { start, keepTitleTexts } from './ui/runs.js';
import { attachMenuKeys } from './ui/menu_keys.js';
import { initStartDialog, showPlayerName } from './ui/start_dialog.js';
import { startToastWatch } from './ui/toasts.js';
import { loadTheme } from './ui/themes.js';
import { initSettingsPanel } from './ui/settings_panel.js';
import { frame, setLastFrameTime } from './frame.js';
import { byId, makeEl } from './core/dom.js';
import { exposeTestHandle } from './testhandle.js';
import { installUnits } from './units/index.js';

function boot() {
  // 0. The things on the slope make the run records; progression fills what
  // play asks of it; the rooms above play listen.
  installUnits();
  connectProgress();
  connectSound();
  connectUi();

  // 1. Keys of older versions move to the current prefix.
  migrateKeys();

  // 2. Canvas, player count, the pixel grid and the theme colours.
  const canvas = byId('c');
  setPlayerCount(storeGet('murloski-players') === '2' ? 2 : 1);
  attachCanvas(canvas, () => playerCount);
  resize();
  readSlopeColours();
  placeCog();
  // A new scale repaints the slope's sprites at once, not one by one on the way down.
  window.addEventListener('resize', () => { resize(); placeCog(); prepareSceneSprites(); });
  window.addEventListener('load', placeCog);
  setTimeout(placeCog, 300);
  const best = byId('hi');
  if (best && typeof ResizeObserver === 'function') new ResizeObserver(placeCog).observe(best);
  window.matchMedia?.('(prefers-color-scheme: dark)').addEventListener?.('change', readSlopeColours);

  // 3. The world setting, the daily bests and the view setting.
  loadWorldAndDailyBests();
  loadViewSetting();

  // 4. Sounds (the achievement table is data).
  loadAudioSettings();

  // 5. Best records, player name, difficulty; not paused; run settings.
  loadBests();
  showPlayerName();
  setPaused(false);
  loadGameSettings();

  // 6. The profiles and their slots; page furniture: the theme, the start
  // dialog, the body class and the per-player boxes.
  initProfiles();
  loadTheme();
  initStartDialog();
  initSettingsPanel();
  document.body.classList.toggle('two', playerCount === 2);
  for (const id of ['ind1', 'ind2']) document.body.append(makeEl('div', id, 'win ind'));
  for (const id of ['wp1', 'wp2']) document.body.append(makeEl('div', id, 'win wp'));

  // 7. The run records of both players and player 2's kit.
  loadProfile(playerName);
  setPlayerRun(0, fresh());
  p2.popups = makeP2Popups();
  setPlayerRun(1, fresh());
  loadPlayer2();
  buildTitleStack();
  keepTitleTexts();
  attachInput();
  attachHudButtons();
  attachMenuKeys();
  initOverlay({ start });
  byId('go').addEventListener('click', () => { byId('go').blur(); start(); });

  // 8. The world, the slope's sprites and the clocks.
  buildLift();
  applyWorld();
  prepareSceneSprites();
  setLastFrameTime(performance.now());
  thunderInit();

  // 9. The first frame, the title and the fade-in.
  requestAnimationFrame(frame);
  ovTitle();
  welcomeShow(FIRSTRUN);
  startToastWatch();
  const cover = byId('fadeIn');
  cover?.addEventListener('animationend', () => cover.remove());
  if (__TEST_BUILD__) exposeTestHandle();
}

boot();
