// The figures pinned cell by cell through a context that records fills.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { setFur, furOf, setCanvasFactory } from '../../web/game/picture/grid.js';
import { RecordingCanvas, recordDrawing } from '../support/recording_canvas.mjs';
import { currentRun } from '../../web/game/core/state.js';
import { figureInputs } from '../../web/game/picture/figures/figure_inputs.js';
import { murloStand, drawLying, skier } from '../../web/game/picture/figures/characters.js';
import { rabbitRise } from '../../web/game/picture/figures/creatures.js';
import { accPose, setPreview } from '../../web/game/picture/figures/accessories.js';
import { validSki, surfB, surfH, SL } from '../../web/game/picture/figures/boards.js';
import { npcOpacity, npcDraw } from '../../web/game/picture/figures/npcs.js';

setCanvasFactory((w, h) => new RecordingCanvas(w, h));

// Paints into a fresh recording context with one canvas pixel per logical
// pixel and returns it: ctx.at(x, y) is the colour painted there (figures
// kept as images included).
const record = (draw) => recordDrawing(draw);

const defaults = { ...figureInputs };
beforeEach(() => {
  Object.assign(figureInputs, defaults);
  setFur(null);
  Object.assign(currentRun, { mode: 'play', speed: 0, anim: 0, lift: null, crashTimer: 0, airHeight: 0,
    trick: null, tumble: null, eating: false, dir: 0, y: 0 });
});

const SKI = '#d62828';
function skiColumns(vx, vy) {
  const ctx = record(() => murloStand(50, 50, vx, vy, null, SKI, null, []));
  const cols = [];
  for (let x = 40; x < 60; x++) if (ctx.at(x, 50) === SKI) cols.push(x);
  return cols;
}

test('skis are 3 pixels apart heading straight down and 4 apart turning', () => {
  assert.deepEqual(skiColumns(0, 1), [48, 51]);
  const a = 0.18;
  assert.deepEqual(skiColumns(Math.sin(a), Math.cos(a)), [48, 52]);
  assert.deepEqual(skiColumns(-Math.sin(a), Math.cos(a)), [48, 52]);
});

// Snow pixels inside the figure: unpainted, with painted pixels on all four sides.
function holes(ctx) {
  const out = [];
  for (let y = 20; y < 60; y++) {
    for (let x = 30; x < 70; x++) {
      if (!ctx.at(x, y) && ctx.at(x - 1, y) && ctx.at(x + 1, y) && ctx.at(x, y - 1) && ctx.at(x, y + 1)) out.push([x, y]);
    }
  }
  return out;
}

test('the wagging tail stays solid, whichever side it swings to and either heading', () => {
  // speed 90: the wag is 1.1 sin(3.5 anim), so these run times give -1 and 1.
  for (const [sway, anim] of [[-1, (1.5 * Math.PI) / 3.5], [1, (0.5 * Math.PI) / 3.5]]) {
    for (const vx of [-0.5, 0.5]) {
      Object.assign(currentRun, { speed: 90, anim });
      const ctx = record(() => murloStand(50, 50, vx, 1, null, SKI, null, []));
      assert.deepEqual(holes(ctx), [], `sway ${sway}, heading ${vx}`);
    }
  }
});

test('accessories in the lying, ball and Superman poses cover their places', () => {
  // [x0, x1, y0, y1] from the pose's reference point; null: not drawn. The
  // propeller and the cape move, so their extent changes from frame to frame.
  const places = {
    phones: [[2, 8, -9, -6], [-5, 4, -7, -3], [5, 12, -7, -3]],
    earmuffs: [[2, 8, -9, -6], [-5, 4, -7, -3], [5, 12, -7, -3]],
    beer: [[9, 10, -5, -1], [4, 5, -1, 2], [8, 9, -4, -1]],
    moustache: [[6, 8, -3, -3], null, [9, 11, 1, 1]],
    monocle: [[5, 7, -6, -5], null, [7, 9, -4, -2]],
    camera: [[9, 11, -5, -2], [4, 6, -2, 1], [8, 10, -5, -2]],
    wings: [[-7, 1, -8, -5], [-8, 7, -4, 1], [-6, 3, -8, -4]],
    dogtags: [[1, 2, -7, -2], [-3, 2, 1, 4], [3, 4, -5, 1]],
    medal: [[1, 2, -6, -2], [-3, 2, 2, 4], [3, 4, -4, 1]],
    kippah: [[4, 7, -9, -8], [-2, 1, -8, -7], [7, 10, -7, -6]],
    bell: [[1, 2, -6, -3], [-3, 2, 2, 4], [3, 4, -4, 1]],
  };
  for (const [id, byPose] of Object.entries(places)) {
    ['lie', 'ball', 'sup'].forEach((pose, i) => {
      const ctx = record(() => accPose(id, pose, 50, 50));
      const cells = [...ctx.pixels.keys()].map((k) => k.split(',').map(Number));
      const xs = cells.map(([x]) => x - 50), ys = cells.map(([, y]) => y - 50);
      const extent = cells.length ? [Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)] : null;
      assert.deepEqual(extent, byPose[i], `${id} ${pose}`);
    });
  }
});

test('eye colours by character, fire breath and the blocked-fire eyes', () => {
  const cases = [
    // character, breathing, blocked, standing eye, lying eye
    ['husky', false, false, '#3a8fd8', '#3a8fd8'],
    ['husky', true, false, '#ff2a1a', '#3a8fd8'],
    ['husky', false, true, '#3a8fd8', '#3a8fd8'],
    ['murlo', false, false, '#111111', '#111111'],
    ['murlo', true, false, '#ff2a1a', '#111111'],
    ['murlo', false, true, '#ffffff', '#111111'],
    ['fox', true, false, '#ff2a1a', '#111111'],
    ['rabbit', false, true, '#ffffff', '#111111'],
  ];
  for (const [character, fire, blocked, standing, lying] of cases) {
    setFur(character);
    figureInputs.firing = () => fire;
    figureInputs.flameOk = () => fire;
    figureInputs.eyeNo = () => blocked;
    const stand = record(() => murloStand(50, 50, 0, 1, null, SKI, null, []));
    const label = `${character} fire=${fire} blocked=${blocked}`;
    assert.equal(stand.at(48, 37), standing, label);
    assert.equal(stand.at(51, 37), standing, label);
    const lie = record(() => drawLying(50, 50, null, null, false, []));
    assert.equal(lie.at(56, 45), lying, label);
  }
});

test('the propeller beanie sits one row higher on every character but the murlo', () => {
  const prop = Object.assign(['#2f6fe0', '#d62828'], { acc: 'prop' });
  const stemRow = (character) => {
    setFur(character);
    const ctx = record(() => murloStand(50, 50, 0, 1, prop, SKI, null, [prop]));
    for (let y = 20; y < 50; y++) if (ctx.at(50, y) === '#888888') return y;
    return null;
  };
  assert.equal(stemRow('murlo'), 33);
  for (const c of ['husky', 'fox', 'rabbit']) assert.equal(stemRow(c), 32, c);
});

test('unknown gear and character ids from storage draw the defaults and never throw', () => {
  const plain = record(() => murloStand(50, 50, 0, 1, null, '#2f6fe0', null, []));
  const bogusAcc = Object.assign(['#000000', '#000000'], { acc: '__proto__' });
  const odd = record(() => murloStand(50, 50, 0, 1, bogusAcc, 'url(x)', 'toString', [bogusAcc]));
  assert.deepEqual(odd.pixels, plain.pixels);
  assert.deepEqual(record(() => murloStand(50, 50, 0, 1, null, 42, {}, [])).pixels, plain.pixels);
  assert.equal(furOf('constructor'), null);

  figureInputs.skiCol = () => 'surf:javascript';
  figureInputs.hatOn = () => 'nope';
  const crashPoses = [
    { crashTimer: 1, tumble: { age: 0.2, rot: 1 } },
    { crashTimer: 1, tumble: { age: 2 } },
    { crashTimer: 1, tumble: { age: 0.6, wet: true } },
    { trick: { name: 'Unheard Of', trickProgress: 0.5 } },
    { trick: { name: 'Kickflip', trickProgress: 0.5 } },
    { eating: true, eatTime: 16 },
  ];
  for (const pose of crashPoses) {
    Object.assign(currentRun, { crashTimer: 0, tumble: null, trick: null, eating: false }, pose);
    const ctx = record(() => skier(50, 50));
    assert.ok(ctx.pixels.size > 0 || ctx.images.length > 0, JSON.stringify(pose));
  }
});

test('the rabbit rises 11 pixels, stays, sinks back and is gone', () => {
  assert.deepEqual([0, 0.35, 0.7, 1.5, 1.9, 2.25, 2.6].map(rabbitRise), [0, 6, 11, 11, 11, 5, 0]);
});
test('computer skiers fade over the last 90 m before 99,990 m and then vanish', () => {
  assert.equal(npcOpacity(0), 1);
  assert.equal(npcOpacity(99900 * 6), 1);
  assert.equal(npcOpacity(99945 * 6), 0.5);
  assert.equal(npcOpacity(99990 * 6), 0);
  currentRun.y = 99995 * 6;
  assert.equal(record(() => npcDraw({ colorIndex: 2, angle: 0, crash: 0 }, 50, 50)).pixels.size, 0);
});

test('only scarves have a loose tail; belts and accessories have none', () => {
  const tailPixels = (mark) => {
    const piece = Object.assign(['#abcdef', '#fedcba'], mark);
    const ctx = record(() => murloStand(50, 50, 0, 1, piece, SKI, null, [piece]));
    return [...ctx.pixels].filter(([key, c]) => c === '#abcdef' && +key.split(',')[0] > 52).length;
  };
  assert.ok(tailPixels({}) >= 3);
  assert.equal(tailPixels({ belt: 1 }), 0);
  assert.equal(tailPixels({ acc: 'camera' }), 0);
});

test('the sandwich shrinks bite by bite, the second one starts whole at 15 s, each gone after 8 s', () => {
  const breadWidth = (eatTime) => {
    Object.assign(currentRun, { eating: true, eatTime });
    const ctx = record(() => skier(50, 60));
    return [...ctx.pixels.values()].filter((c) => c === '#f0c878').length;
  };
  assert.deepEqual([0.5, 3.3, 7.9, 8, 15.2, 22.9, 23.1].map(breadWidth), [7, 4, 1, 0, 7, 1, 0]);
});

test('ski set-ups: board colours, the ramp of the cool board, and anything else drawn as default skis', () => {
  const boards = [
    ['surf', '#2f6fe0', '#9cc4ff'],
    ['surf:#2fa84f', '#2fa84f', '#a1d8b0'],
    ['surf:stripe', 'stripe', 'stripe'],
    ['surfcool', '#4a6df5', '#fff0a0'],
  ];
  for (const [spec, base, highlight] of boards) assert.deepEqual([surfB(spec), surfH(spec)], [base, highlight], spec);
  for (const spec of ['#d62828', 'stripe', 'surf:#ee7a1f', 'rgba(0, 0, 0, 0)']) assert.equal(validSki(spec), spec);
  for (const spec of ['surf:red', '#D62828', 'red', '', null, 7, 'surf:#12345', 'rgba(0,0,0,1)']) assert.equal(validSki(spec), '#2f6fe0');
  const line = record(() => SL(10, 10, 17, 10, false, 'surfcool'));
  assert.deepEqual([line.at(10, 10), line.at(17, 10)], ['#19d3da', '#ffd23c']);
  const middle = record(() => SL(10, 10, 13, 10, true, 'surfcool'));
  assert.deepEqual([10, 11, 12, 13].map((x) => middle.at(x, 10)), ['#ffffff', '#fff0a0', '#ffffff', '#fff0a0']);
});

// A figure is kept as an image per set of fills and stamped; drawn at an
// opacity it is filled as recorded, which is what the stamp must show.
test('a figure kept as an image shows its fills, in every pose met, met again and past the number kept', () => {
  const drawnAt = (alpha, paint) => {
    const ctx = recordDrawing(paint, { size: 300, scale: 3, alpha });
    return { pixels: [...ctx.pixels].sort().join(' '), images: ctx.images.length };
  };
  const scarf = ['#abcdef', '#fedcba'];
  setPreview(true); // a still scarf: in play it swings on the wall clock
  const poses = [];
  for (const character of ['murlo', 'husky', 'fox', 'rabbit']) {
    for (let a = -1.5; a <= 1.5; a += 0.1) poses.push([character, a, (poses.length % 7) * 0.3]);
  }
  for (const [n, [character, a, anim]] of [...poses, ...poses.slice(0, 30)].entries()) {
    setFur(character);
    Object.assign(currentRun, { anim, speed: 40 });
    const x = 40 + (n % 13), y = 50 + (n % 5);
    const paint = () => {
      murloStand(x, y, Math.sin(a), Math.cos(a), scarf, SKI, n % 3 === 0, [scarf]);
      npcDraw({ colorIndex: n % 5, angle: a, crash: n % 4 === 0 ? 0.5 : 0, slideTime: 0.8 }, x + 20, y);
    };
    const filled = drawnAt(0.5, paint);
    const stamped = drawnAt(1, paint);
    assert.equal(stamped.pixels, filled.pixels, `${character} heading ${a.toFixed(1)} at ${x}, ${y}`);
    assert.equal(stamped.images, 2, 'two copies');
  }
  setPreview(false);
});
