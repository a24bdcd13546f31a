// The helicopters, the drone, their shadows, winch line, tractor beam and
// searchlight, and the wrecks, read pixel by pixel from a stand-in canvas.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setCanvasFactory } from '../../web/game/picture/grid.js';
import {
  drawHeli, drawHeliShadow, drawSearch, drawWreck,
} from '../../web/game/picture/slope/helicopters.js';
import { currentRun } from '../../web/game/core/state.js';
import { RecordingCanvas, recordDrawing } from '../support/recording_canvas.mjs';
import { setViewSize } from '../../web/game/core/view.js';

setViewSize({ DPR: 1, cssPixelScale: 1, backingScale: 1, fullViewW: 100, viewW: 100, viewH: 100 });
setCanvasFactory((w, h) => new RecordingCanvas(w, h));

// Machines and wrecks are stamped as kept images: their pixels are copied in.
const record = (draw) => recordDrawing(draw);
const heli = (fields = {}) => ({ x: 50, y: 60, facing: 1, dying: false, ...fields });
const colours = (ctx) => new Set(ctx.pixels.values());

test('a machine more than 40 beyond a side or 60 beyond the top or bottom is not drawn, nor its shadow', () => {
  Object.assign(currentRun, { anim: 0, water: [] });
  // Ground point (x, y) with the camera at 0, 0 in a 100 x 100 view.
  const cases = [
    [-40, 50, true], [-41, 50, false], [140, 50, true], [141, 50, false],
    [50, -60, true], [50, -61, false], [50, 160, true], [50, 161, false],
  ];
  for (const [x, y, shown] of cases) {
    for (const isDrone of [false, true]) {
      const h = heli({ x, y, isDrone });
      const drawn = record(() => {
        drawHeliShadow(h, 0, 0);
        drawHeli(h, 0, 0, isDrone ? 1 : 0);
      });
      assert.equal(drawn.pixels.size > 0, shown, `${isDrone ? 'drone' : 'helicopter'} at ${x}, ${y}`);
    }
  }
  assert.equal(record(() => { drawHeli(null, 0, 0, 0); drawHeliShadow(null, 0, 0); }).pixels.size, 0);
});

test('the machines: 38 above the ground point, mirrored by facing, fire red or rescue white, drops below', () => {
  Object.assign(currentRun, { anim: 0, water: [{ x: 20, y: 80, height: 12 }] });
  for (const facing of [1, -1]) {
    const fire = record(() => drawHeli(heli({ facing }), 0, 0, 0));
    // Ground point 50, 60: the body's centre row is 22, the canopy at the front.
    assert.equal(fire.at(50 + 3 * facing, 20), '#9fd0e8', 'canopy at the front');
    assert.equal(fire.at(50 - 3 * facing, 19), '#d8402f', 'red body');
    assert.equal(fire.at(50 - 11 * facing, 19), '#ffd84a', 'mark on the tail boom');
    assert.equal(fire.at(20, 68), '#6fb4f0', 'a water drop at its height');
    const rescue = record(() => drawHeli(heli({ facing }), 0, 0, 1));
    assert.equal(rescue.at(50 - 3 * facing, 19), '#f2f2f2', 'white body');
    assert.equal(rescue.at(50 - 4 * facing, 20), '#d8312b', 'red cross');
    assert.equal(rescue.at(20, 68), undefined, 'the rescue brings no water');
  }
  const falling = record(() => drawHeli(heli({ dying: true, fallHeight: 10 }), 0, 0, 0));
  assert.equal(falling.at(53, 48), '#9fd0e8', 'a falling one at its fall height');
  // The shadow on the snow under the ground point, the rotor disc flickering.
  const shadow = record(() => drawHeliShadow(heli(), 0, 0));
  assert.equal(shadow.at(50, 60), '#b4c0d6');
  assert.equal(shadow.at(38, 60), '#d3dcec', 'rotor disc at its widest');
  currentRun.anim = 1 / 30;
  assert.equal(record(() => drawHeliShadow(heli(), 0, 0)).at(38, 60), undefined, 'narrower on the next frame');
});

// A rescue over a body lying at (50, 64): the winch hangs from four rows
// under the centre row (22) toward six above the body (58).
test('the winch line and the tractor beam grow over the first half second of the lift, then reach the body', () => {
  const body = { x: 50, y: 64, rise: 0 };
  Object.assign(currentRun, { anim: 0, water: [] });
  const lineEnd = (fields) => {
    const c = record(() => drawHeli(heli({ pick: body, ...fields }), 0, 0, 1));
    let y = 26;
    while (c.at(50, y) === '#3a3d44') y++;
    return { end: y, hook: c.at(50, y) === '#2a2a2e' && c.at(50, y + 1) === '#2a2a2e' };
  };
  const cases = [
    [{ rescuePhase: 'go' }, 26, false],
    [{ rescuePhase: 'lift', liftTime: 0 }, 26, true],
    [{ rescuePhase: 'lift', liftTime: 0.25 }, 42, true],
    [{ rescuePhase: 'lift', liftTime: 0.5 }, 58, true],
    [{ rescuePhase: 'lift', liftTime: 1.5 }, 58, true],
    [{ rescuePhase: 'leave' }, 58, true],
  ];
  for (const [fields, end, hook] of cases) {
    assert.deepEqual(lineEnd(fields), { end, hook }, JSON.stringify(fields));
  }
  body.rise = 10;
  assert.equal(lineEnd({ rescuePhase: 'leave' }).end, 48, 'raised with the body');
  body.rise = 0;

  // The drone hovers (its row bobs); its beam runs from one row above its
  // centre row to two below the body, its 3 x 1 end mark where it has got to.
  const anim = 0.3;
  currentRun.anim = anim;
  const hy = 22 + Math.round(Math.sin(3 * anim + 0.05 * 50));
  const beamEnd = (fields) => {
    const c = record(() => drawHeli(heli({ pick: body, isDrone: true, ...fields }), 0, 0, 1));
    for (let y = hy - 1; y < 100; y++) if (c.at(49, y) === 'rgba(200, 230, 255, 0.5)') return y;
    return null;
  };
  const full = 66 - (hy - 1);
  assert.equal(beamEnd({ rescuePhase: 'go' }), null);
  assert.equal(beamEnd({ rescuePhase: 'lift', liftTime: 0.25 }), hy - 1 + Math.round(full / 2));
  assert.equal(beamEnd({ rescuePhase: 'lift', liftTime: 0.75 }), 66);
  assert.equal(beamEnd({ rescuePhase: 'leave' }), 66);
  const drone = record(() => drawHeli(heli({ isDrone: true, pick: body, rescuePhase: 'leave' }), 0, 0, 1));
  assert.ok(colours(drone).has('#ff2a1a'), 'the red eye');
  const outer = (x, y) => (drone.at(x, y) || '').startsWith('rgba(150, 120, 255');
  assert.ok(outer(47, hy) && !outer(46, hy) && outer(42, 64) && !outer(41, 64), 'the beam widens toward the body');
});

test('the searchlight: none below a height of 4, lamp at the front, the spot near the ground, in additive light', () => {
  currentRun.anim = 0;
  const lit = (fields) => record(() => drawSearch(heli(fields), 0, 0));
  assert.equal(lit({ dying: true, fallHeight: 3.9 }).pixels.size, 0);
  assert.ok(lit({ dying: true, fallHeight: 4 }).pixels.size > 0);
  for (const facing of [1, -1]) {
    const c = lit({ facing });
    // Lamp at (hx + 7d, hy + 3) = (50 + 7d, 25).
    assert.equal(c.at(50 + 7 * facing, 25), '#fffbd0');
    assert.equal(c.at(50 + 7 * facing, 26), '#ffe98a');
    // The spot: 22 + 0.6 s ahead, 4 + 3 cos(0) = 7 rows under the ground point.
    const s = 14 * Math.sin(50 % 7);
    const spotX = Math.floor(50 + facing * (22 + 0.6 * s) + 0.5);
    assert.equal(c.at(spotX, 67), 'rgba(255, 240, 170, 0.11)');
    assert.equal(c.at(spotX + 13, 67), 'rgba(255, 240, 170, 0.11)', 'the spot is 27 wide');
    assert.equal(c.at(spotX + 14, 67), undefined);
    assert.equal(c.globalCompositeOperation, 'source-over', 'compositing put back');
  }
  assert.equal(record(() => drawSearch(heli({ x: 181 }), 0, 0)).pixels.size, 0, 'more than 80 beyond the side');
  assert.ok(record(() => drawSearch(heli({ x: 180 }), 0, 0)).pixels.size > 0);
});

test('a wreck burns for 9 s and smokes for ever; its debris lies where it landed', () => {
  currentRun.anim = 0.5;
  const FLAMES = ['#ff9a2a', '#ffe066'];
  const SMOKE = ['#4a4a50', '#7a7a82', '#aaaab2'];
  const wreck = (age, med = false) => record(() => drawWreck({ age, med, facing: 1, deb: [{ dx: 12, dy: 3, colour: '#ffd84a' }] }, 50, 50));
  for (const [age, burning] of [[0, true], [8.99, true], [9, false], [120, false]]) {
    const c = colours(wreck(age));
    assert.equal(FLAMES.some((f) => c.has(f)), burning, `flames at ${age} s`);
    assert.ok(SMOKE.some((s) => c.has(s)), `smoke at ${age} s`);
  }
  const w = wreck(20);
  assert.equal(w.at(62, 53), '#ffd84a', 'debris');
  assert.equal(w.at(50, 47), '#7a2218', 'a burnt-out fire helicopter');
  assert.equal(wreck(20, true).at(49, 47), '#d8312b', 'the rescue wreck keeps its red mark');
});
