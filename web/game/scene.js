// Composition of the frame: the camera, the slope and everything on it, and
// the split screen of two players.
import { currentRun, playerCount, withP } from './state.js';
import { mctx, drawCtx, fullViewW, viewW, viewH, fillPx } from './grid.js';
import { obs } from './world/obstacles.js';
import { cellW, cellH } from './world/constants.js';

// Share of the view height above the skier.
export let viewFraction = 0.3;
export const VTOP = () => viewFraction;

const OBSTACLE_COLOURS = ['#2f6b3a', '#6b4f3a', '#7d8aa0', '#e8eef8', '#a0703c'];

export function drawOne() {
  const run = currentRun;
  const camX = run.x - viewW / 2;
  const camY = run.y - viewH * VTOP();
  fillPx(0, 0, viewW, viewH, '#f4f8ff');
  for (let cy = Math.floor(camY / cellH) - 1; cy <= Math.floor((camY + viewH) / cellH) + 1; cy++) {
    for (let cx = Math.floor(camX / cellW) - 1; cx <= Math.floor((camX + viewW) / cellW) + 1; cx++) {
      const o = obs(cx, cy);
      if (o) fillPx(Math.round(o.x - camX) - 4, Math.round(o.y - camY) - 8, 8, 8, OBSTACLE_COLOURS[o.obstacleType]);
    }
  }
  fillPx(Math.round(run.x - camX) - 2, Math.round(run.y - camY - run.airHeight) - 6, 4, 6, '#c8281f');
}

export function draw() {
  if (!mctx) return;
  if (playerCount === 1) { drawOne(); return; }
  for (let i = 0; i < 2; i++) {
    mctx.save();
    const left = i === 0 ? 0 : fullViewW - viewW;
    mctx.translate(left, 0);
    mctx.beginPath();
    mctx.rect(0, 0, viewW, viewH);
    mctx.clip();
    withP(i, drawOne);
    mctx.restore();
  }
  void drawCtx;
}

// Reads the stored view position (share of the view above the skier).
export function loadViewSetting() {}
