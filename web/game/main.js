// Boot of the game page: runs once when the page's script is read, in an
// order where each step finds what the earlier ones set.
import { fresh, p2, setPlayerRun, setPlayerCount, setPaused, playerCount } from './state.js';
import { storeGet, storeGetJSON } from './storage.js';
import { attachCanvas, resize } from './grid.js';
import { readTheme } from './colours.js';
import { loadViewSetting } from './view.js';
import { applyWorld } from './world/seed.js';
import { buildLift } from './world/lift.js';
import {
  migrateKeys, loadWorldAndDailyBests, loadBests, loadProfile, playerName, readP2Gear,
} from './profiles.js';
import { loadAudioSettings } from './audio.js';
import { loadAchievementTable } from './achievements.js';
import { loadRunSettings } from './settings.js';
import { thunderInit } from './pickups.js';
import { isFlag } from './flags.js';
import { attachInput } from './input.js';
import { placeCog, makeP2Popups, ovTitle, attachMenuKeys, welcomeShow } from './hud.js';
import { frame, setLastFrameTime } from './loop.js';
import { start, keepTitleTexts } from './run.js';
import { byId, makeEl } from './dom.js';
import { exposeTestHandle } from './testhandle.js';

function boot() {
  // 1. Keys of older versions move to the current prefix.
  migrateKeys();

  // 2. Canvas, player count, the pixel grid and the theme colours.
  const canvas = byId('c');
  setPlayerCount(storeGet('murloski-players') === '2' ? 2 : 1);
  attachCanvas(canvas, () => playerCount);
  resize();
  readTheme();
  placeCog();
  window.addEventListener('resize', () => { resize(); placeCog(); });
  window.addEventListener('load', placeCog);
  setTimeout(placeCog, 300);
  const best = byId('hi');
  if (best && typeof ResizeObserver === 'function') new ResizeObserver(placeCog).observe(best);
  window.matchMedia?.('(prefers-color-scheme: dark)').addEventListener?.('change', readTheme);

  // 3. The world setting, the daily bests and the view setting.
  loadWorldAndDailyBests();
  loadViewSetting();

  // 4. Sounds and achievements.
  loadAudioSettings();
  loadAchievementTable();

  // 5. Best records, player name, difficulty; not paused; run settings.
  loadBests();
  setPaused(false);
  loadRunSettings();

  // 6. Page furniture: the body class and the per-player boxes.
  document.body.classList.toggle('two', playerCount === 2);
  for (const id of ['ind1', 'ind2']) document.body.append(makeEl('div', id, 'win ind'));
  for (const id of ['wp1', 'wp2']) document.body.append(makeEl('div', id, 'win wp'));

  // 7. The run records of both players and player 2's kit.
  loadProfile(playerName);
  setPlayerRun(0, fresh());
  p2.popups = makeP2Popups();
  setPlayerRun(1, fresh());
  p2.gear = readP2Gear(storeGetJSON('murloski-p2gear'));
  const flag = storeGet('murloski-p2flag');
  p2.flag = flag !== null && isFlag(flag) ? flag : 'none';
  const overlay = byId('ov');
  const stack = makeEl('div', 'stk');
  const title = makeEl('div', 'ttl', 'win');
  title.append(byId('ovH'));
  stack.append(title, byId('col'));
  overlay.prepend(stack);
  keepTitleTexts();
  attachInput();
  attachMenuKeys();
  byId('go').addEventListener('click', () => { byId('go').blur(); start(); });

  // 8. The world and the clocks.
  buildLift();
  applyWorld();
  setLastFrameTime(performance.now());
  thunderInit();

  // 9. The first frame, the title and the fade-in.
  requestAnimationFrame(frame);
  ovTitle();
  welcomeShow(false);
  const cover = byId('fadeIn');
  cover?.addEventListener('animationend', () => cover.remove());
  if (__TEST_BUILD__) exposeTestHandle();
}

boot();
