import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as grid from '../../web/game/picture/grid.js';
import { setViewSize } from '../../web/game/core/view.js';
import { currentRun } from '../../web/game/core/state.js';
import { progression } from '../../web/game/core/progression.js';
import { setRobos } from '../../web/game/play/settings.js';
import { drawLiftCables, liftTowers, liftSprite } from '../../web/game/picture/slope/chairlift.js';
import { LIFT, liftX, liftP, rider, riderOn, chairSeed } from '../../web/game/world/lift.js';
import { RecordingCanvas } from '../support/recording_canvas.mjs';

grid.setCanvasFactory((w, h) => new RecordingCanvas(w, h));
const S = 2;
const W = 200, H = 150;
setViewSize({ DPR: 1, cssPixelScale: 2, backingScale: S, fullViewW: W, viewW: W, viewH: H });
const LOOP = LIFT.y1 - LIFT.y0;

// Chair i's place on the screen at time t for a camera that puts the chair
// in the middle of the view, and the look of its rider on this pass.
function chairView(i, t) {
  const p = liftP(i, t);
  const down = p < LOOP;
  const y = down ? LIFT.y0 + p : LIFT.y1 - (p - LOOP);
  const camX = Math.round(liftX(y)) - 100;
  const camY = Math.round(y) - 75;
  const lap = Math.floor((i * LIFT.ch + LIFT.spd * t) / (2 * LOOP));
  return {
    camX, camY, lap, look: rider(chairSeed(i, lap)),
    x: Math.round(liftX(y)) - camX + (down ? 6 : -6),
    row: Math.round(y - camY - 6),
  };
}

// Draws the lift for chair i's view and returns a reader of logical pixels,
// those of stamped images (chairs, riders, fires) included.
function drawn(i, t, hits = new Map()) {
  const view = new RecordingCanvas(W * S, H * S).getContext();
  view.compositeImages = true;
  view.setTransform(S, 0, 0, S, 0, 0);
  const prev = grid.useContext(view);
  Object.assign(currentRun, { anim: t, chairHits: hits, lift: null });
  try {
    drawLiftCables(chairView(i, t).camX, chairView(i, t).camY);
  } finally {
    grid.useContext(prev);
  }
  return (x, y) => view.at(x * S, y * S);
}

// A time at which chair i (away from the stations) carries a rider whose
// robot roll satisfies want.
function timeWithRider(i, want) {
  for (let t = 5; t < 20000; t += 37) {
    const v = chairView(i, t);
    const p = liftP(i, t);
    if (p > 400 && Math.abs(p - LOOP) > 400 && p < 2 * LOOP - 400 && riderOn(v.look) && want(v.look)) return t;
  }
  throw new Error('no such pass');
}

test('a chair whose rider fell comes round empty until its lap changes', () => {
  const i = 40;
  const t = timeWithRider(i, () => true);
  const v = chairView(i, t);
  const jacket = (at) => at(v.x, v.row - 4);
  assert.equal(jacket(drawn(i, t)), v.look.jacketTones[3], 'the rider sits on the chair');
  const key = i + '_' + v.lap;
  assert.notEqual(jacket(drawn(i, t, new Map([[key, { fallTimer: 0, fell: true }]]))), v.look.jacketTones[3], 'fell: empty chair');
  // On its next pass the chair carries whoever that pass's seed gives.
  const later = t + (2 * LOOP) / LIFT.spd;
  const next = chairView(i, later);
  assert.equal(next.lap, v.lap + 1);
  const at = drawn(i, later, new Map([[key, { fallTimer: 0, fell: true }]]));
  const nextJacket = jacket((x, y) => at(x - v.x + next.x, y - v.row + next.row));
  if (riderOn(next.look)) assert.equal(nextJacket, next.look.jacketTones[3]);
  else assert.notEqual(nextJacket, next.look.jacketTones[3]);
});

test('a rider hit by fire burns until it drops; one hit by a rock does not', () => {
  const i = 77;
  const t = timeWithRider(i, () => true);
  const v = chairView(i, t);
  const key = i + '_' + v.lap;
  const fireColours = new Set(['#fcf4a8', '#f8b800', '#f87800', '#c83008', '#a81000']);
  const flames = (at) => {
    let n = 0;
    for (let y = v.row - 20; y <= v.row + 8; y++) for (let x = v.x - 6; x <= v.x + 6; x++) if (fireColours.has(at(x, y))) n++;
    return n;
  };
  for (const [hit, burns] of [
    [{ fallTimer: 0.4, fell: false, snow: false }, true],
    [{ fallTimer: 0.1, fell: false, snow: true }, false],
    [undefined, false],
  ]) {
    const hits = new Map(hit ? [[key, hit]] : []);
    assert.equal(flames(drawn(i, t, hits)) > 0, burns, JSON.stringify(hit));
  }
});

test('robot riders: under "mix" those with robotRoll below 0.3, once robots are unlocked', () => {
  const i = 12;
  const robotT = timeWithRider(i, (look) => look.robotRoll < 0.3);
  const humanT = timeWithRider(i, (look) => look.robotRoll >= 0.3);
  const plate = (t) => {
    const v = chairView(i, t);
    const at = drawn(i, t);
    let plated = false;
    for (let x = v.x - 2; x <= v.x + 2; x++) if (at(x, v.row - 11) === '#7a8591') plated = true;
    return plated;
  };
  const unlocked = progression.isUnlocked;
  try {
    for (const [robo, kind, robotShown, humanShown] of [
      [true, 'mix', true, false],
      [true, 'robots', true, true],
      [true, 'humans', false, false],
      [false, 'mix', false, false],
    ]) {
      progression.isUnlocked = (id) => robo && id === 'robo';
      setRobos(kind);
      assert.equal(plate(robotT), robotShown, `${kind}, unlocked ${robo}: roll below 0.3`);
      assert.equal(plate(humanT), humanShown, `${kind}, unlocked ${robo}: roll from 0.3`);
    }
  } finally {
    progression.isUnlocked = unlocked;
    setRobos('robots');
  }
});

test('towers: the stations at both ends, one tower per span between', () => {
  const towers = liftTowers();
  assert.equal(towers.length, LIFT.n + 1);
  assert.deepEqual(towers.map((t) => t.station), towers.map((_, k) => k === 0 || k === LIFT.n));
  assert.equal(towers[0].y, LIFT.y0);
  assert.equal(towers[LIFT.n].y, LIFT.y1);
  for (const t of towers) assert.ok(Math.abs(t.x - liftX(t.y)) < 0.01);
  assert.ok(liftSprite(true) !== liftSprite(false));
});
