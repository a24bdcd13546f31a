// The test build's handle on the game (window.__murloTest): the run state to
// read and the few entry points a test drives. The shipped page has none.
import * as state from './state.js';
import * as world from './world/index.js';
import * as run from './run.js';
import * as score from './score.js';
import * as hud from './hud.js';
import { frameWork } from './loop.js';
import { selectedDiff } from './difficulty.js';
import { viewW, viewH } from './grid.js';
import { takePhoto } from './photo.js';
import * as grid from './grid.js';
import * as scene from './scene.js';
import * as settings from './settings.js';

export function exposeTestHandle() {
  window.__murloTest = Object.freeze({
    get run() { return state.currentRun; },
    get runs() { return state.playerRuns; },
    get player() { return state.currentPlayer; },
    get players() { return state.playerCount; },
    get paused() { return state.PAUSED; },
    get diff() { return selectedDiff; },
    get view() { return { viewW, viewH }; },
    get latches() { return { ...state.latches }; },
    takePhoto: () => takePhoto(document.getElementById('c')),
    frameWork,
    grid,
    scene,
    settings,
    world,
    withP: state.withP,
    start: run.start,
    goP: run.goP,
    restartP: run.restartP,
    over: run.over,
    setPlayers: run.setPlayers,
    runScore: score.runScore,
    formatTime: score.formatTime,
    pauseGame: hud.pauseGame,
    resumeGame: hud.resumeGame,
  });
}
