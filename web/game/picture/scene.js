// Composition of the frame: each view from its run's camera (placed by
// play/camera.js): the ground, the ski tracks, the depth-sorted upright
// things, what is drawn on top, the weather and light, with the things on the
// slope painted by their layers (core/units.js); the split screen of two
// players and the marker of the other player.
import { currentRun, playerRuns, playerCount, currentPlayer, withP, kit } from '../core/state.js';
import { mainContext, fillContext, fillPx, blit, setFur, fur } from './grid.js';
import { put, drawDepthList } from './depth.js';
import { unitHooks } from '../core/units.js';
import { nearest } from '../core/numbers.js';
import { drawObs, mogul, ramp, prepareSlopeSprites } from './slope/scenery.js';
import { drawBackdrop, drawEdge } from './walls.js';
import { drawFog, drawRain, drawNight, drawAurora } from './weather.js';
import { pole, winnerFlag, trailSign, prepareCourseSprites } from './slope/course.js';
import {
  liftTowers, liftSprite, spinWheel, chairSprite, drawLiftCables, prepareLiftSprites,
} from './slope/chairlift.js';
import { drawGround, inMark } from './slope/ground.js';
import { cabin, drawPicnic, drawCake, drawFlag, bldgShadow, prepareCabinSprites } from './slope/cabin.js';
import { drawFlames, drawIvSpark } from './slope/effects.js';
import { PixelBatch } from './pixel_sheet.js';
import { drawAv } from './slope/avalanche.js';
import { skier, skierFaded, murloStand } from './figures/characters.js';
import { rabbitPop } from './figures/creatures.js';
import { drawFx } from './figures/crash_debris.js';
import { drawCrashSaw } from './figures/chainsaw.js';
import { figureInputs, drawingOtherPlayer } from './figures/figure_inputs.js';
import { obs } from '../world/obstacles.js';
import { obOk } from '../world/raw.js';
import { laneK, laneEnd } from '../world/lanes.js';
import { laneG, laneB } from '../world/planner.js';
import { signsRange } from '../world/signs.js';
import {
  CABIN, beachStart, seaStart, treelineEnd, cellW, cellH, greenHalfWidth, blueHalfWidth,
  liftLaneHalfWidth, laneStart, liftLaneStart,
} from '../world/constants.js';
import { themeColors } from './colours.js';
import { FOG, RAIN, NIGHT, auroraOn } from '../play/settings.js';
import { RABBIT_CAMEO_TIME } from '../play/physics.js';
import { progression } from '../core/progression.js';
import { fullViewW, viewW, viewH } from '../core/view.js';
import { byId, show, hide } from '../core/dom.js';

// ---- the other player's indicator ----
export const indicators = [null, null];
export const indicatorColours = { fill: '#ffffff', outline: '#333' };
let frameCount = 0;

function refreshIndicatorColours() {
  const el = byId('ind1');
  if (!el) return;
  const bg = getComputedStyle(el).backgroundColor;
  if (bg) indicatorColours.fill = bg;
}

function triangle(x, y, down) {
  const c = fillContext;
  const tip = down ? 3 : -3;
  c.beginPath();
  c.moveTo(x - 2.5, y - tip);
  c.lineTo(x + 2.5, y - tip);
  c.lineTo(x, y);
  c.closePath();
  c.fillStyle = indicatorColours.fill;
  c.fill();
  c.strokeStyle = indicatorColours.outline;
  c.lineWidth = 0.5;
  c.stroke();
}

// Places the indicator box of player i; the page is written only when
// something changed.
function placeIndicator(i) {
  const el = byId('ind' + (i + 1));
  if (!el) return;
  const ind = indicators[i];
  if (!ind) {
    if (el.style.display !== 'none') hide(el);
    return;
  }
  if (el.textContent !== ind.text) el.textContent = ind.text;
  const share = i === 0 ? 25 : 75;
  const top = ind.up ? 'calc(env(safe-area-inset-top, 0px) + 10px)' : '';
  const bottom = ind.up ? '' : '56px';
  const left = ind.up ? `calc(${share}% + 40px)` : share + '%';
  const st = el.style;
  if (st.top !== top || st.bottom !== bottom || st.left !== left) {
    st.top = top;
    st.bottom = bottom;
    st.left = left;
  }
  if (st.display !== 'block') show(el);
}

const inBox = (sx, sy, left, right, top, bottom) => sx >= left && sx <= viewW + right && sy >= top && sy <= viewH + bottom;

// ---- painters of things the scene places itself ----
// The drawn player's character, for the recolouring.
const characterOf = () => kit.gear[4];

// A figure riding the chair: its shadow, the chair and the standing figure.
export function drawRider(sx, sy) {
  fillPx(sx - 3, sy + 18, 7, 2, 'rgba(70,90,130,.22)');
  fillPx(sx - 2, sy + 17, 5, 1, 'rgba(70,90,130,.14)');
  const chair = chairSprite();
  if (chair) blit(chair, sx, sy - 6);
  const f = figureInputs;
  murloStand(sx, sy - 3, 0, 1, f.scarfCol(), f.skiCol(), f.hatOn());
}

function drawPlayer(run, sx, sy) {
  if (run.lift) {
    drawRider(sx, sy);
    return;
  }
  const inv = run.invincible > 0;
  if (inv && Math.floor(run.anim * (run.invincible <= 1.5 ? 14 : 8)) % 2 === 0) skierFaded(sx, sy, 0.45);
  else skier(sx, sy);
  if (inv) drawIvSpark(sx, sy);
}

// The other player in this view, drawn as itself: its run, latches, gear
// and character swapped in for the moment.
function drawOther(other, sx, sy, viewer) {
  const camX = viewer.camera.x;
  const camY = viewer.camera.y;
  const ownFur = fur;
  withP(other, () => {
    const run = currentRun;
    setFur(characterOf());
    drawingOtherPlayer(true);
    try {
      if (run.lift) {
        drawRider(sx, sy);
      } else {
        skierFaded(sx, sy, 0.7);
        if (run.tumble) drawFx(camX, camY);
        drawFlames(camX, camY);
      }
    } finally {
      drawingOtherPlayer(false);
      setFur(ownFur);
    }
  });
  triangle(Math.min(viewW - 3, Math.max(3, sx)), Math.max(3 + 3, sy - 25), true);
}

function drawStation(sx, sy) {
  bldgShadow(sx, sy, 17, 7, 3);
  const s = liftSprite(true);
  if (s) blit(s, sx, sy);
  spinWheel(sx, sy - 31);
}

function drawTower(sx, sy) {
  const s = liftSprite(false);
  if (s) blit(s, sx, sy);
}

const LANES = [
  { centre: laneG, half: greenHalfWidth, colour: '#9fd0ad', start: laneStart },
  { centre: laneB, half: blueHalfWidth, colour: '#9fbbe8', start: laneStart },
  { centre: laneK, half: liftLaneHalfWidth, colour: '#6b7686', start: liftLaneStart },
];

const SIDES = [-1, 1];

// Paints every sprite of the slope, the course, the lift and the cabin that
// is not painted yet at this scale, so that none is painted at its first
// sight on the way down.
export function prepareSceneSprites() {
  prepareSlopeSprites();
  prepareCourseSprites(LANES.map((lane) => lane.colour));
  prepareLiftSprites();
  prepareCabinSprites();
}

function putPolesAt(y, lane, camX, camY, margin) {
  const cxw = lane.centre(y);
  const sy = nearest(y - camY);
  for (const side of SIDES) {
    const sx = nearest(cxw + side * lane.half - camX);
    if (inBox(sx, sy, -margin, margin, -margin, margin)) put(y, pole, sx, sy, lane.colour);
  }
}

function putCourse(camX, camY) {
  const end = laneEnd();
  const last = Math.min(camY + viewH + 20, end);
  for (let y = Math.max(0, Math.ceil((camY - 40) / 180) * 180); y <= last; y += 180) {
    if (y >= treelineEnd) break;
    for (const lane of LANES) if (y >= lane.start) putPolesAt(y, lane, camX, camY, 8);
  }
  if (end >= beachStart) {
    const sy = nearest(beachStart - camY);
    if (sy >= -40 && sy <= viewH + 40) {
      for (const lane of LANES) {
        const cxw = lane.centre(beachStart);
        for (const side of SIDES) {
          const sx = nearest(cxw + side * lane.half - camX);
          if (inBox(sx, sy, -40, 40, -40, 40)) put(beachStart, winnerFlag, sx, sy, side, lane.colour);
        }
      }
    }
  }
  for (const lane of LANES) {
    putPolesAt(lane.start + 8, lane, camX, camY, 8);
    if (end < beachStart) putPolesAt(end, lane, camX, camY, 8);
  }
}

function putCabinArea(camX, camY) {
  const near = (x, y, m) => inBox(nearest(x - camX), nearest(y - camY), -m, m, -m, m);
  if (near(CABIN.x, CABIN.y, 70)) put(CABIN.y, cabin, nearest(CABIN.x - camX), nearest(CABIN.y - camY));
  const px = CABIN.x - 54;
  const py = CABIN.y + 23;
  if (near(px, py, 40)) {
    put(py, drawPicnicArea, nearest(px - camX), nearest(py - camY));
  }
  const flag = kit.flag;
  if (flag && flag !== 'none' && near(CABIN.x - 44, CABIN.y + 4, 30)) {
    put(CABIN.y + 4, drawFlag, nearest(CABIN.x - 44 - camX), nearest(CABIN.y + 4 - camY));
  }
}

function drawPicnicArea(sx, sy) {
  drawPicnic(sx, sy);
  if (progression.isBirthday()) drawCake(sx + 3, sy - 11);
}

// ---- one view ----
// The view being drawn, as the units' painters read it: the run drawn, the
// other player's run (or null), the camera, the drawing player and the batch
// the bursts put their pixels into.
const blastBatch = new PixelBatch();
const view = { run: null, other: null, camX: 0, camY: 0, viewer: 0, batch: blastBatch };

function paintLayer(name) {
  const painters = unitHooks(name);
  for (let i = 0; i < painters.length; i++) painters[i](view);
}

// The visible trail as one filled path per colour: hundreds of one-row
// rectangles in one draw. The colours are opaque and the rectangles on whole
// pixels, so the picture is the same as a rectangle each.
function drawTracks(run, camX, camY) {
  const trail = run.trail;
  let snow = null;
  let sand = null;
  for (let i = 0; i < trail.length; i++) {
    const p = trail[i];
    const sy = nearest(p[1] - camY);
    if (sy < -2 || sy > viewH + 2 || p[1] >= seaStart || inMark(p[0], p[1])) continue;
    let path;
    if (p[1] >= beachStart) path = sand ??= new Path2D();
    else path = snow ??= new Path2D();
    path.rect(nearest(p[0] - camX), sy, p[2] || 1, 1);
  }
  const c = fillContext;
  if (snow) {
    c.fillStyle = themeColors.trail;
    c.fill(snow);
  }
  if (sand) {
    c.fillStyle = '#b89a5e';
    c.fill(sand);
  }
}

export function drawOne() {
  const run = currentRun;
  const two = playerCount === 2;
  const other = two ? playerRuns[1 - currentPlayer] : null;
  fillPx(0, 0, viewW, viewH, themeColors.snow);
  const camX = run.camera.x;
  const camY = run.camera.y;
  view.run = run;
  view.other = other;
  view.camX = camX;
  view.camY = camY;
  view.viewer = currentPlayer;
  if (camY + viewH >= beachStart) drawBackdrop(camX, camY);
  drawGround(camX, camY);
  drawEdge(camX, camY);
  drawTracks(run, camX, camY);
  if (other) drawTracks(other, camX, camY);
  paintLayer('snow');

  // Grid obstacles of the visible cells plus one.
  const cx0 = Math.floor(camX / cellW) - 1;
  const cx1 = Math.floor((camX + viewW) / cellW) + 1;
  const cy0 = Math.floor(camY / cellH) - 1;
  const cy1 = Math.floor((camY + viewH + 40) / cellH) + 1;
  for (let cy = cy0; cy <= cy1; cy++) {
    for (let cx = cx0; cx <= cx1; cx++) {
      const o = obs(cx, cy);
      if (!o) continue;
      const sx = nearest(o.x - camX);
      const sy = nearest(o.y - camY);
      if (o.obstacleType === 3) mogul(sx, sy, Math.trunc(o.x * 7) & 1);
      else if (o.obstacleType === 4) ramp(sx, sy);
      else put(o.y, drawObs, o, sx, sy);
    }
  }
  const path = run.pathObstacles;
  for (let i = 0; i < path.length; i++) {
    const o = path[i];
    if (!obOk(o) || run.cutTrees.has(o.obstacleKey)) continue;
    const sx = nearest(o.x - camX);
    const sy = nearest(o.y - camY);
    if (!inBox(sx, sy, -30, 30, -30, 60)) continue;
    if (o.obstacleType === 4) ramp(sx, sy);
    else put(o.y, drawObs, o, sx, sy);
  }
  paintLayer('shadows');

  // Upright things, from the top down: the players, the buildings, the lift
  // and the course, then the things on the slope.
  const cameo = run.rabbitCameo;
  if (cameo && run.anim - cameo.at <= RABBIT_CAMEO_TIME) {
    put(cameo.y + 1, rabbitPop, nearest(cameo.x - camX), nearest(cameo.y - camY) - 2, run.anim - cameo.at);
  }
  const psx = nearest(run.x) - camX;
  const psy = nearest(run.y) - camY;
  put(run.y, drawPlayer, run, psx, psy);
  let otherIn = false;
  if (other && other.mode !== 'idle') {
    const osx = nearest(other.x - camX);
    const osy = nearest(other.y - camY);
    otherIn = inBox(osx, osy, -6, 6, -14, 30);
    if (otherIn) put(other.y, drawOther, 1 - currentPlayer, osx, osy, run);
  }
  putCabinArea(camX, camY);
  for (const t of liftTowers()) {
    const sx = nearest(t.x - camX);
    const sy = nearest(t.y - camY);
    if (inBox(sx, sy, -40, 40, -10, 70)) put(t.y, t.station ? drawStation : drawTower, sx, sy);
  }
  putCourse(camX, camY);
  for (const s of signsRange(camY - 40, camY + viewH + 30)) {
    const sx = nearest(s.x - camX);
    const sy = nearest(s.y - camY);
    if (inBox(sx, sy, -12, 12, -6, 30)) put(s.y, trailSign, sx, sy, s.kind, run.burningSigns.get(s.key) || null);
  }
  const saw = run.tumble && run.tumble.saw;
  if (saw) put(saw.y, drawCrashSaw, saw, camX, camY);
  paintLayer('depth');
  drawDepthList();

  // Over the slope: the lift's cables, what flies, the bursts (stamped in
  // one copy), the player's crash, the avalanche, then the highest.
  drawLiftCables(camX, camY);
  paintLayer('air');
  paintLayer('blast');
  blastBatch.flush();
  if (run.tumble) drawFx(camX, camY);
  drawAv(camX, camY);
  paintLayer('sky');

  // Weather and light.
  if (FOG) drawFog(camX, camY);
  if (RAIN) drawRain();
  if (NIGHT) drawNight(psx, psy);
  if (auroraOn()) drawAurora();
  paintLayer('light');

  // Where the other player is when it is out of view.
  indicators[currentPlayer] = null;
  if (other && other.mode !== 'idle' && !otherIn) {
    const up = other.y < camY;
    indicators[currentPlayer] = { text: Math.abs(nearest((other.y - run.y) / 6)) + 'm', up };
    const ax = Math.min(viewW - 8, Math.max(8, nearest(other.x - camX)));
    triangle(ax, up ? 6 : viewH - 7, !up);
  }
}

// Draws a view with the drawn player's colours; the recolouring is off
// again afterwards, also when a painter throws.
function drawView() {
  setFur(characterOf());
  try {
    drawOne();
  } finally {
    setFur(null);
  }
}

export function draw() {
  if (!mainContext) return;
  if (playerCount !== 2) {
    drawView();
    return;
  }
  if (frameCount++ % 21 === 0) refreshIndicatorColours();
  // Each player's view straight into its part of the canvas: player 1 from
  // the left edge, player 2 from fullViewW - viewW (with an odd width it
  // covers the middle column, drawn last).
  for (let i = 0; i < 2; i++) {
    const left = i === 0 ? 0 : fullViewW - viewW;
    mainContext.save();
    mainContext.beginPath();
    mainContext.rect(left, 0, viewW, viewH);
    mainContext.clip();
    mainContext.translate(left, 0);
    try {
      withP(i, drawView);
    } finally {
      mainContext.restore();
    }
  }
  placeIndicator(0);
  placeIndicator(1);
}
