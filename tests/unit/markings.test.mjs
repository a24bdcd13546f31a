import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as grid from '../../web/game/picture/grid.js';
import { setViewSize } from '../../web/game/core/view.js';
import { themeColors } from '../../web/game/picture/colours.js';
import { withP } from '../../web/game/core/state.js';
import {
  pixelTarget, paintLanes, paintGrain, inMark, drawGround, groundRing, markSpacing,
} from '../../web/game/picture/slope/ground.js';
import { markBits } from '../../web/game/picture/slope/mark_font.js';
import { laneK } from '../../web/game/world/lanes.js';
import { laneG, laneB } from '../../web/game/world/planner.js';
import {
  greenHalfWidth, blueHalfWidth, liftLaneHalfWidth, laneStart, liftLaneStart,
} from '../../web/game/world/constants.js';
import { RecordingCanvas } from '../support/recording_canvas.mjs';

grid.setCanvasFactory((w, h) => new RecordingCanvas(w, h));

const LANES = [
  ['green', laneG, greenHalfWidth, laneStart, 'edgeG'],
  ['blue', laneB, blueHalfWidth, laneStart, 'edgeB'],
  ['lift', laneK, liftLaneHalfWidth, liftLaneStart, 'edgeK'],
];
const INK = '#44546f';

// Paints the ground of a world rectangle one byte pixel per world pixel and
// returns a reader of world pixels ("#rrggbb", or null where nothing is).
function ground(x0, y0, x1, y1, { grain = true } = {}) {
  const w = x1 - x0;
  const data = new Uint8ClampedArray(w * (y1 - y0) * 4);
  const t = pixelTarget(data, w, 1, 0, 0, x0, y0, x1, y1);
  paintLanes(t);
  if (grain) paintGrain(t);
  return (x, y) => {
    const i = ((y - y0) * w + (x - x0)) * 4;
    if (!data[i + 3]) return null;
    return '#' + [data[i], data[i + 1], data[i + 2]].map((v) => v.toString(16).padStart(2, '0')).join('');
  };
}

test('the mark font: each glyph, and labels joined by one blank column', () => {
  const glyphs = {
    0: '###,#.#,#.#,#.#,###', 1: '.#.,##.,.#.,.#.,###', 2: '###,..#,###,#..,###', 3: '###,..#,###,..#,###',
    4: '#.#,#.#,###,..#,..#', 5: '###,#..,###,..#,###', 6: '###,#..,###,#.#,###', 7: '###,..#,.#.,.#.,.#.',
    8: '###,#.#,###,#.#,###', 9: '###,#.#,###,..#,###', m: '.....,####.,#.#.#,#.#.#,#.#.#',
    W: '#...#,#...#,#.#.#,##.##,#...#', I: '###,.#.,.#.,.#.,###', N: '#..#,##.#,#.##,#..#,#..#',
    E: '###,#..,##.,#..,###', R: '##.,#.#,##.,#.#,#.#',
  };
  for (const [ch, rows] of Object.entries(glyphs)) assert.deepEqual(markBits(ch), rows.split(','), ch);
  assert.deepEqual(markBits('500m'), [
    '###.###.###......',
    '#...#.#.#.#.####.',
    '###.#.#.#.#.#.#.#',
    '..#.#.#.#.#.#.#.#',
    '###.###.###.#.#.#',
  ]);
  assert.equal(markBits('WINNER')[0].length, 27);
  assert.equal(markBits('100000m')[0].length, 29);
  assert.equal(markBits('500m'), markBits('500m'), 'kept once made');
});

// The ink cells of the rows y0..y0+4 between x0 and x1, as text rows.
function inkRows(at, x0, x1, y0) {
  const rows = [];
  for (let y = y0; y < y0 + 5; y++) {
    let row = '';
    for (let x = x0; x < x1; x++) row += at(x, y) === INK ? '#' : '.';
    rows.push(row);
  }
  return rows;
}

test('distance marks: 500m in all three lanes, 100000m in the green and blue lanes only', () => {
  for (const [n, label, shownIn] of [[1, '500m', ['green', 'blue', 'lift']], [200, '100000m', ['green', 'blue']]]) {
    const my = n * markSpacing;
    for (const [name, centre, hw] of LANES) {
      const c = Math.round(centre(my));
      const at = ground(c - hw - 4, my - 6, c + hw + 4, my + 7);
      const width = markBits(label)[0].length;
      const left = Math.floor(centre(my) - width / 2 + 0.5);
      const rows = inkRows(at, c - hw - 4, c + hw + 4, my - 2);
      if (shownIn.includes(name)) {
        const want = markBits(label).map((r) => '.'.repeat(left - (c - hw - 4)) + r + '.'.repeat(c + hw + 4 - left - width));
        assert.deepEqual(rows, want, `${label} in the ${name} lane`);
      } else {
        assert.ok(rows.every((r) => !r.includes('#')), `${label} never in the ${name} lane`);
      }
      // The rules above and below, and clean snow (no grain) on the mark.
      const l = Math.round(centre(my - 4)) - hw;
      assert.equal(at(l + 5, my - 4), '#8497b8', `${name} rule above`);
      assert.equal(at(Math.round(centre(my + 4)) - hw + 5, my + 4), '#8497b8', `${name} rule below`);
      for (let y = my - 3; y <= my + 3; y++) {
        const ly = Math.round(centre(y)) - hw;
        for (let x = ly + 1; x < ly + 2 * hw - 1; x++) {
          assert.ok([themeColors.g1, INK].includes(at(x, y)), `${name} mark row ${y - my} at ${x - ly}: ${at(x, y)}`);
        }
      }
    }
  }
});

test('the first nine rows of each lane are rounded in; dashes begin below them', () => {
  const insets = [9, 5, 3, 2, 2, 1, 1, 0, 0, 0];
  for (const [name, centre, hw, start, edge] of LANES) {
    for (let k = 0; k < insets.length; k++) {
      const y = start + k;
      const l = Math.round(centre(y)) - hw;
      const at = ground(l - 3, y, l + 2 * hw + 3, y + 1, { grain: false });
      const painted = [];
      for (let x = l - 3; x < l + 2 * hw + 3; x++) if (at(x, y)) painted.push(x);
      const i = insets[k];
      const extra = k < 9 ? 1 : 0;
      assert.equal(painted[0], l + i - extra, `${name} row ${k} starts`);
      assert.equal(painted[painted.length - 1], l + 2 * hw - i - 1 + extra, `${name} row ${k} ends`);
      assert.equal(painted.length, 2 * hw - 2 * i + 2 * extra, `${name} row ${k} is whole`);
      assert.equal(at(l + i, y), themeColors[edge], `${name} row ${k} left edge`);
      assert.equal(at(l + 2 * hw - i - 1, y), themeColors[edge], `${name} row ${k} right edge`);
      const dashed = painted.some((x) => at(x, y) === themeColors.dash);
      assert.equal(dashed, k >= 9 && (y & 8) !== 0, `${name} row ${k} dash`);
    }
    assert.equal(ground(-400, start - 1, 800, start, { grain: false })(Math.round(centre(start - 1)), start - 1), null,
      `${name} nothing above the start`);
  }
});

test('inMark: inside a lane on the nine rows of a mark only', () => {
  const my = 7 * markSpacing;
  const cases = [
    [laneG(my), my, true], [laneB(my + 4), my + 4, true], [laneK(my - 4), my - 4, true],
    [laneG(my), my + 5, false], [laneG(my) + greenHalfWidth + 1, my, false],
    [laneG(0), 0, false], [laneK(my) + 40, my, false],
  ];
  for (const [x, y, want] of cases) assert.equal(inMark(Math.round(x), y), want, `${x}, ${y}`);
});

test('grain: at most one fleck per 4 x 4 cell, about 16 % of cells, sand and sea colours past the beach', () => {
  const at = ground(-2000, 100, -1000, 300);
  let flecks = 0;
  for (let y = 100; y < 300; y += 4) {
    for (let x = -2000; x < -1000; x += 4) {
      let n = 0;
      for (let dy = 0; dy < 4; dy++) for (let dx = 0; dx < 4; dx++) if (at(x + dx, y + dy)) n++;
      if (n) flecks++;
    }
  }
  const share = flecks / (50 * 250);
  assert.ok(share > 0.13 && share < 0.19, `share ${share}`);
  const colours = (y0) => {
    const a = ground(-2000, y0, -1800, y0 + 40);
    const seen = new Set();
    for (let y = y0; y < y0 + 40; y++) for (let x = -2000; x < -1800; x++) if (a(x, y)) seen.add(a(x, y));
    return [...seen].sort();
  };
  assert.deepEqual(colours(100), [themeColors.g1, themeColors.g2, themeColors.g3].sort());
  assert.deepEqual(colours(600100), ['#c4ab70', '#d4be84', '#f4e8c0']);
  assert.deepEqual(colours(600400), ['#7fd3ee', '#a6e4f6', '#eafcff']);
});

// Draws the ground of the view at (x, y) for a player into a fresh
// recording of the view and returns it.
function viewOfGround(player, x, y, W, H, s) {
  const view = new RecordingCanvas(W * s, H * s).getContext();
  view.setTransform(s, 0, 0, s, 0, 0);
  view.compositeImages = true;
  const prev = grid.useContext(view);
  try {
    withP(player, () => drawGround(x, y));
  } finally {
    grid.useContext(prev);
  }
  return view;
}

test('the ring keeps what the camera saw: moving and shaking about shows what a fresh paint shows, in both views', () => {
  const W = 60, H = 40, s = 2;
  setViewSize({ DPR: 1, cssPixelScale: 2, backingScale: s, fullViewW: 2 * W + 1, viewW: W, viewH: H });
  // Player 2's camera stays a fixed distance from player 1's: each has its own ring.
  const cams = [[Math.round(laneG(markSpacing)) - 30, markSpacing - 100], [Math.round(laneB(markSpacing)) + 17, markSpacing - 60]];
  // Scrolling, jumps further than the ring, and the camera shaking by up to
  // two pixels each way, back and forth, while still and while moving.
  const moves = [[0, 0], [3, 7], [-5, 12], [0, 39], [60, 0], [-2, -3], [1, 41], [-61, 5], [7, 0], [0, 6],
    [2, 2], [-4, -4], [4, 1], [-3, 2], [1, -4], [0, 0], [2, -2], [-2, 6], [5, -1], [-6, 3], [2, 4]];
  for (const [dx, dy] of moves) {
    for (const player of [0, 1]) {
      const cam = cams[player];
      cam[0] += dx;
      cam[1] += dy;
      const [x, y] = cam;
      const view = viewOfGround(player, x, y, W, H, s);
      const covered = view.images.reduce((a, im) => a + im.args[6] * im.args[7], 0);
      assert.equal(covered, W * H, 'the copies cover the view once');
      const fresh = new Uint8ClampedArray(W * s * H * s * 4);
      const t = pixelTarget(fresh, W * s, s, 0, 0, x, y, x + W, y + H);
      paintLanes(t);
      paintGrain(t);
      for (let py = 0; py < H * s; py++) {
        for (let px = 0; px < W * s; px++) {
          const i = (py * W * s + px) * 4;
          const want = fresh[i + 3] ? '#' + [fresh[i], fresh[i + 1], fresh[i + 2]].map((v) => v.toString(16).padStart(2, '0')).join('') : undefined;
          if (view.at(px, py) !== want) assert.fail(`player ${player + 1} after moving by ${dx}, ${dy}: pixel ${px}, ${py} is ${view.at(px, py)}, not ${want}`);
        }
      }
    }
  }
});

test('a camera shaking by up to two pixels round a point repaints nothing', () => {
  const W = 50, H = 30, s = 1;
  setViewSize({ DPR: 1, cssPixelScale: 1, backingScale: s, fullViewW: W, viewW: W, viewH: H });
  const x = 1234, y = markSpacing + 7;
  viewOfGround(0, x + 500, y, W, H, s); // the ring last held somewhere else
  viewOfGround(0, x, y, W, H, s);
  const ring = groundRing(0);
  let puts = 0;
  const put = ring.c.putImageData;
  ring.c.putImageData = (...args) => { puts++; put.apply(ring.c, args); };
  for (let k = 0; k < 40; k++) viewOfGround(0, x + ((k * 7) % 5) - 2, y + ((k * 3) % 5) - 2, W, H, s);
  assert.equal(puts, 0);
});
