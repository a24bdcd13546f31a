// The picture only reads: drawing both players' views of a busy slope
// changes nothing of the runs, the latches, the kit or the page-wide thunder
// and beer. Whatever a painter wrote would show here as a changed field.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../support/inert_document.mjs';
import { VIEW, unlocked, equip, skier } from './slope_life_helpers.mjs';
import { DT, withSeed, standingRun, fireHeliAt, rescueHeliAt } from './traffic_helpers.mjs';
import { RecordingCanvas } from '../support/recording_canvas.mjs';
import { setViewSize } from '../../web/game/core/view.js';
import { progression } from '../../web/game/core/progression.js';
import {
  playerRuns, latches, savedLatches, kit, p2, setPlayerCount, setPlayerRun, withP, currentRun, fresh,
} from '../../web/game/core/state.js';
import { setCanvasFactory, attachCanvas, mainContext } from '../../web/game/picture/grid.js';
import { draw } from '../../web/game/picture/scene.js';
import { placeViews } from '../../web/game/play/camera.js';
import { stepAll } from '../../web/game/play/step.js';
import { setSceneSettings } from '../../web/game/play/settings.js';
import { thunderState } from '../../web/game/play/thunder.js';
import { beer } from '../../web/game/play/beer.js';
import { igniteTree } from '../../web/game/play/fire.js';
import { spawnBoom } from '../../web/game/play/explosions.js';
import { startFall } from '../../web/game/play/helicopters.js';
import { throwSnow } from '../../web/game/play/rocks.js';
import { obs } from '../../web/game/world/obstacles.js';
import { foxX } from '../../web/game/world/lanes.js';
import { foxY, TREE, cellW, cellH } from '../../web/game/world/constants.js';

// What the page has and node lacks, as far as the scene uses it.
globalThis.getComputedStyle ??= () => ({ backgroundColor: '' });
globalThis.Path2D ??= class { rect() {} };

// Every value reachable from v, Maps and Sets included, as text.
function snapshot(v, seen = new Set()) {
  if (v === null || typeof v !== 'object') return typeof v === 'number' && Object.is(v, -0) ? '-0' : JSON.stringify(v) ?? String(v);
  if (seen.has(v)) return '<seen>';
  seen.add(v);
  let text;
  if (v instanceof Map) text = `Map{${[...v].map(([k, x]) => `${snapshot(k, seen)}:${snapshot(x, seen)}`).join(',')}}`;
  else if (v instanceof Set) text = `Set{${[...v].map((x) => snapshot(x, seen)).join(',')}}`;
  else if (Array.isArray(v)) text = `[${v.map((x) => snapshot(x, seen)).join(',')}]`;
  else text = `{${Object.keys(v).map((k) => `${k}:${snapshot(v[k], seen)}`).join(',')}}`;
  seen.delete(v);
  return text;
}

const everything = () => snapshot({ playerRuns, latches, savedLatches, kit, p2, thunderState, beer });

// A run in play at y with the slope's life about it: skiers alive, dead,
// burning, flying and fetched, riders knocked off, both helicopters (one
// falling), a wreck, a burst, frags in flight, burning trees, the chainsaw's
// leavings, rocks, fire breath, the fox awake and the rabbit.
function busy(run) {
  const { x, y } = run;
  run.npcs.push(skier(x + 20, y + 30, { baseSpeed: 60 }), skier(x - 30, y + 50, { dead: true }),
    skier(x + 40, y + 70, { burn: 1 }), skier(x - 10, y + 90, { airHeight: 12, vertSpeed: 20 }),
    skier(x + 60, y + 40, { mixRobot: true, eyeSide: -1 }), skier(x + 5, y + 100, { crash: 3, slideTime: 0.2 }));
  fireHeliAt(run, 30, 20);
  rescueHeliAt(run, -40, 60, run.npcs[1]);
  const falling = fireHeliAt(run, 50, 80);
  run.fireHeli = falling;
  startFall(falling);
  run.wrecks.push({ x: x - 50, y: y + 60, age: 1, med: true, facing: 1, deb: [{ dx: 2, dy: 1, colour: '#7a2218' }] });
  spawnBoom(x + 10, y + 40, 20, 1, null);
  run.fragsInFlight.push({
    startX: x, startY: y, targetX: x + 40, targetY: y + 30, progress: 0.4, flightTime: 1, tgt: null, chairKey: null, blastHeight: 38,
  });
  const cx = Math.floor(x / cellW);
  const cy = Math.floor(y / cellH);
  for (let gy = cy; gy <= cy + 2; gy++) {
    for (let gx = cx - 2; gx <= cx + 2; gx++) {
      const o = obs(gx, gy);
      if (o && o.obstacleType === TREE) igniteTree(run.burningTrees, o);
    }
  }
  run.stumps.push({ x: x - 15, y: y + 20, dead: false });
  run.woodChips.push({ x: x - 14, y: y + 21, height: 2, size: 1, colour: '#6b4423', vx: 0, vy: 0, vh: 0, age: 0 });
  run.gibs.push({ x: x + 6, y: y + 24, height: 1, size: 1, colour: '#e02020', vx: 0, vy: 0, vh: 0, age: 0 });
  run.blood.push({ x: x + 4, y: y + 26, colour: '#b3121a' });
  throwSnow(VIEW.viewW / 2 + 10, VIEW.viewH / 2);
  run.birdTimer = DT / 2;
  run.rabbitCameo = { x: x + 30, y: y + 10, at: run.anim };
  run.pepper = { x: x - 20, y: y + 35 };
  run.invBox = { x: x + 25, y: y + 45 };
  run.fragBox = { x: x - 35, y: y + 55 };
  run.sawBox = { x: x + 35, y: y + 65 };
  run.avalanche = { y: y - 30, age: 1, rumbleTimer: 0, lastBar: 0 };
  run.invincible = 5;
}

test('drawing a busy slope, in one view and in two, changes no state of the game', () => {
  setViewSize({ DPR: 1, cssPixelScale: 2, backingScale: 1, fullViewW: 160, viewW: 80, viewH: 110 });
  setCanvasFactory((w, h) => new RecordingCanvas(w, h));
  attachCanvas(new RecordingCanvas(160, 110), () => 2);
  mainContext.setTransform(1, 0, 0, 1, 0, 0);
  unlocked('pyro', 'robo', 'far', 'tolvar');
  equip('flame');
  progression.scarfCol = () => ['#d62828', '#9c1c1c'];
  setSceneSettings({ fog: true, rain: true, night: true, aurora: 'on' });
  try {
    withSeed(7, () => {
      setPlayerCount(2);
      setPlayerRun(0, fresh());
      setPlayerRun(1, fresh());
      withP(1, () => {
        standingRun({ x: 60, y: 3000 });
        busy(currentRun);
      });
      const run = standingRun({ x: foxX() + 12, y: foxY - 10, foxOn: true, dir: 0 });
      busy(run);
      latches.firing = true;
      for (let t = 0; t < 0.5; t += DT) stepAll(DT);
      // Player 2 tumbles with the chainsaw flying, in player 1's view.
      Object.assign(playerRuns[1], { x: run.x + 10, y: run.y + 20, mode: 'crashing', crashTimer: 1 });
      playerRuns[1].tumble = {
        age: 0.5, vx: 0, vy: 0, rot: 0.4, spin: 0, airHeight: 2, vertSpeed: 0, bits: [], skis: [], wet: false, splashAt: null,
        saw: { x: run.x + 14, y: run.y + 24, h: 3, vh: 0, rot: 0.7, spin: 0, side: 1, restAt: 1 },
      };
      // A rabbit whose time is up (the next step takes it away).
      playerRuns[1].rabbitCameo = { x: run.x - 20, y: run.y + 15, at: playerRuns[1].anim - 3 };
      thunderState.bolt = { x: run.x, y: run.y + 20, seed: 3 };
      thunderState.sinceLast = 0.05;
      assert.ok(run.flames.length > 0 && run.birds.length > 0 && run.fox && run.fox.stage > 0, 'the slope is busy');
      for (const players of [2, 1]) {
        setPlayerCount(players);
        placeViews();
        const before = everything();
        for (let frame = 0; frame < 3; frame++) draw();
        assert.equal(everything(), before, `${players} player(s)`);
      }
    });
    assert.ok(mainContext.pixels.size > 160 * 110 / 2, 'the views were painted');
  } finally {
    setSceneSettings({ fog: false, night: false, aurora: 'off' });
    setPlayerRun(0, fresh());
    setPlayerRun(1, fresh());
  }
});
