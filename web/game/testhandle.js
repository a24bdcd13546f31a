// The test build's handle on the game (window.__murloTest): the run state to
// read and the few entry points a test drives. The shipped page has none.
import * as state from './core/state.js';
import * as constants from './world/constants.js';
import * as hash from './world/hash.js';
import * as seed from './world/seed.js';
import * as planner from './world/planner.js';
import * as lanes from './world/lanes.js';
import * as lift from './world/lift.js';
import * as signs from './world/signs.js';
import * as obstacles from './world/obstacles.js';
import { over } from './play/run.js';
import * as runs from './ui/runs.js';
import * as score from './play/score.js';
import { pauseGame, resumeGame } from './ui/overlay.js';
import { frame } from './frame.js';
import { FrameRing } from './core/testbuild.js';
import { selectedDiff } from './core/difficulty.js';
import { takePhoto } from './play/photo.js';
import * as grid from './picture/grid.js';
import * as scene from './picture/scene.js';
import { placeViews } from './play/camera.js';
import * as ground from './picture/slope/ground.js';
import * as markFont from './picture/slope/mark_font.js';
import * as settings from './play/settings.js';
import * as report from './play/report.js';
import * as npcs from './play/npcs.js';
import * as fire from './play/fire.js';
import * as pickups from './play/pickups.js';
import * as helicopters from './play/helicopters.js';
import * as explosions from './play/explosions.js';
import { setTheme, drawGear } from './ui/themes.js';
import { welcomeShow } from './ui/overlay.js';
import { hudNow } from './ui/hud.js';
import { toastQueue } from './ui/toasts.js';
import * as view from './core/view.js';
import { themeColors } from './picture/colours.js';
import * as audio from './sound/audio.js';
import * as soundEngine from './sound/engine.js';
import { musicTracks, music } from './sound/tracks.js';
import { chaseState } from './sound/music.js';

// The work time of each frame of the game's loop, timed from outside it: the
// loop asks for its next frame through the page's requestAnimationFrame,
// which the test build wraps, so the shipped loop carries no timing.
const frameWork = new FrameRing(4096);
function timeFrames() {
  const request = window.requestAnimationFrame.bind(window);
  const timed = (now) => {
    if (state.QUIT) return frame(now); // the loop ends: no frame's work
    const began = performance.now();
    frame(now);
    frameWork.push(performance.now() - began);
  };
  window.requestAnimationFrame = (callback) => request(callback === frame ? timed : callback);
}

export function exposeTestHandle() {
  timeFrames();
  window.__murloTest = Object.freeze({
    get run() { return state.currentRun; },
    get runs() { return state.playerRuns; },
    get player() { return state.currentPlayer; },
    get players() { return state.playerCount; },
    get paused() { return state.PAUSED; },
    get diff() { return selectedDiff; },
    // the view's size and the View setting
    view,
    get viewFraction() { return view.viewFraction; },
    get latches() { return { ...state.latches }; },
    get kit() { return state.kit; },
    takePhoto: () => takePhoto(document.getElementById('c')),
    frameWork,
    grid,
    // a frame's picture as the frame loop makes it (the views placed, then
    // drawn), the current player's camera and the other player's boxes
    scene: Object.freeze({
      draw() {
        placeViews();
        scene.draw();
      },
      get camera() { return state.currentRun.camera; },
      indicators: scene.indicators,
    }),
    ground,
    markFont,
    settings,
    // the seeded slope, from the modules that make it
    world: Object.freeze({ ...constants, ...hash, ...seed, ...planner, ...lanes, ...lift, ...signs, ...obstacles }),
    // what play reports (say, say2, sayCombo, toast...), as play would
    report,
    // the slope's life: computer skiers, lift riders, fire and the powers
    npcs,
    fire,
    // the pickups, the helicopters and the explosions
    pickups,
    helicopters,
    explosions,
    setTheme,
    drawGear,
    welcomeShow,
    hudNow,
    toastQueue,
    setViewFraction: view.setViewFraction,
    themeColors,
    withP: state.withP,
    start: runs.start,
    goP: runs.goP,
    restartP: runs.restartP,
    over,
    setPlayers: runs.setPlayers,
    runScore: score.runScore,
    formatTime: score.formatTime,
    pauseGame,
    resumeGame,
    // The sound: its entry points and what it is doing.
    audio,
    sound: Object.freeze({
      get ctx() { return soundEngine.graph.ctx; },
      graph: soundEngine.graph,
      tracks: musicTracks,
      music,
      chase: chaseState,
      get muted() { return soundEngine.muted; },
    }),
  });
}
