// Weather and light over a view: fog, rain, the night, the aurora, the
// lightning bolt and its flash. Fog, rain and the aurora run on the page
// clock; the bolt follows the thunder state.
import { fillContext, fillPx, linePx, makeCanvas } from './grid.js';
import { nearest } from '../core/numbers.js';
import { viewW, viewH } from '../core/view.js';
import { hash } from '../world/hash.js';

// Seconds of the page clock.
const pageSeconds = () => performance.now() / 1000;

const posMod = (v, m) => ((v % m) + m) % m;

// Soft full-view effects are painted at one canvas pixel per logical pixel
// and stretched over the view once: a fraction of the cost of painting them
// at device resolution, and they have no detail to lose.
function logicalLayer() {
  return { canvas: null, ctx: null, key: '' };
}

// Sizes the layer to the view; returns its context, cleared when asked.
function layerContext(layer, clear) {
  if (!layer.canvas) {
    layer.canvas = makeCanvas(1, 1);
    layer.ctx = layer.canvas.getContext('2d');
  }
  if (layer.canvas.width !== viewW || layer.canvas.height !== viewH) {
    layer.canvas.width = viewW;
    layer.canvas.height = viewH;
    layer.key = '';
  } else if (clear) {
    layer.ctx.clearRect(0, 0, viewW, viewH);
  }
  return layer.ctx;
}

// Stretched without smoothing, like every picture but the swaying trees.
function stampLayer(layer, operation) {
  const c = fillContext;
  c.save();
  c.globalCompositeOperation = operation;
  c.imageSmoothingEnabled = false;
  c.drawImage(layer.canvas, 0, 0, viewW, viewH);
  c.restore();
}

const fogLayer = logicalLayer();
const nightLayer = logicalLayer();
const auroraLayer = logicalLayer();

// ---- fog ----
const FOG_W = 700;
const FOG_H = 500;
const fogGradients = new Map();

function fogGradient(r) {
  let g = fogGradients.get(r);
  if (!g) {
    g = fogLayer.ctx.createRadialGradient(0, 0, 2, 0, 0, r);
    g.addColorStop(0, 'rgba(240,246,255,.82)');
    g.addColorStop(0.6, 'rgba(240,246,255,.68)');
    g.addColorStop(1, 'rgba(240,246,255,0)');
    fogGradients.set(r, g);
  }
  return g;
}

export function drawFog(camX, camY, T = pageSeconds()) {
  const c = layerContext(fogLayer, true);
  for (let i = 0; i < 40; i++) {
    const ax = (263.7 * i) % FOG_W;
    const ay = (157.3 * i + ((41 * i * i) % FOG_H)) % FOG_H;
    const r = 22 + 8 * (i % 3);
    const sx = posMod(ax + T * (6 + 1.5 * (i % 3)) - camX + r, FOG_W) - r;
    const sy = posMod(ay + 6 * Math.sin(0.15 * T + i) - camY + r, FOG_H) - r;
    if (sx > viewW + r || sy > viewH + r) continue;
    c.setTransform(1, 0, 0, 1, sx, sy);
    c.fillStyle = fogGradient(r);
    c.fillRect(-r, -r, 2 * r, 2 * r);
  }
  c.setTransform(1, 0, 0, 1, 0, 0);
  stampLayer(fogLayer, 'source-over');
}

// ---- rain ----
export function drawRain(T = pageSeconds()) {
  fillPx(0, 0, viewW, viewH, 'rgba(70,90,120,.10)');
  const c = fillContext;
  // Grouped by colour: one style change per group.
  for (let pass = 0; pass < 3; pass++) {
    c.fillStyle = pass === 0 ? 'rgba(210,225,250,.7)' : pass === 1 ? 'rgba(170,200,240,.55)' : 'rgba(170,200,240,.3)';
    for (let i = 0; i < 150; i++) {
      const bright = i % 3 === 0;
      if ((pass === 0 && !bright) || (pass === 1 && bright)) continue;
      const sp = 150 + 22 * (i % 5);
      const x = nearest(posMod(37.7 * i + 0.28 * T * sp, viewW + 30) - 10);
      const y = nearest(posMod(91.3 * i + T * sp + 13 * (i % 7), viewH + 12) - 6);
      if (pass === 2) c.fillRect(x - 1, y - 2, 1, 2);
      else c.fillRect(x, y, 1, 3);
    }
  }
}

// ---- night ----
// The view is multiplied by a lit circle round the skier's head.
export function drawNight(sx, sy) {
  const c = layerContext(nightLayer, false);
  const key = sx + ',' + sy;
  if (nightLayer.key !== key) {
    nightLayer.key = key;
    const g = c.createRadialGradient(sx, sy - 6, 8, sx, sy - 6, Math.max(viewW, viewH) * 0.62);
    g.addColorStop(0, '#ffffff');
    g.addColorStop(0.25, '#aab6dc');
    g.addColorStop(1, '#1c2650');
    c.fillStyle = g;
    c.fillRect(0, 0, viewW, viewH);
  }
  stampLayer(nightLayer, 'multiply');
}

// ---- aurora ----
// The two curtain gradients over a strip 64 units tall, made once.
let auroraStrips = null;

function makeStrip(c, colours) {
  const g = c.createLinearGradient(0, 0, 0, 64);
  g.addColorStop(0, 'rgba(0,0,0,0)');
  g.addColorStop(0.55, colours[0] + '66');
  g.addColorStop(0.88, colours[1] + 'cc');
  g.addColorStop(1, colours[2]);
  return g;
}

export function drawAurora(T = pageSeconds()) {
  const c = layerContext(auroraLayer, true);
  if (!auroraStrips) {
    auroraStrips = [makeStrip(c, ['#1fff7a', '#7dffc0', '#5ae8ff']), makeStrip(c, ['#b46bff', '#e6a8ff', '#ff8ad8'])];
  }
  c.imageSmoothingEnabled = false;
  c.globalAlpha = 0.08 + 0.03 * Math.sin(0.6 * T);
  c.fillStyle = '#46ffb4';
  c.fillRect(0, 0, viewW, viewH);
  c.globalCompositeOperation = 'screen';
  for (let L = 0; L < 2; L++) {
    const sp = L === 0 ? T * 0.38 : -T * 0.28;
    const base = viewH * (L === 0 ? 0.108 : 0.15);
    const strength = L === 0 ? 0.75 : 0.5;
    c.fillStyle = auroraStrips[L];
    for (let x = 0; x < viewW; x++) {
      const cy = base + 22 * Math.sin(0.012 * x + sp) + 12 * Math.sin(0.029 * x - 0.5 * T + 2 * L);
      const h = nearest(105 + 60 * Math.sin(0.017 * x + 0.4 * T + 3 * L) + 22 * Math.sin(0.07 * x + 1.3 * T));
      if (h < 8) continue;
      c.globalAlpha = strength * (0.5 + 0.5 * Math.sin(0.045 * x + 0.9 * T + L))
        * (0.6 + 0.4 * Math.sin(0.31 * x + 0.7 * T + 5 * L));
      // The strip stretched to 1 x h with its bottom at cy.
      c.setTransform(1, 0, 0, h / 64, x, nearest(cy) - h);
      c.fillRect(0, 0, 1, 64);
    }
  }
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.globalAlpha = 1;
  c.globalCompositeOperation = 'source-over';
  stampLayer(auroraLayer, 'screen');
}

// ---- lightning ----
// thunder: {sinceLast, bolt {x, y, seed} or null}; camX, camY the camera.
export function drawBolt(thunder, camX, camY) {
  const bolt = thunder && thunder.bolt;
  if (!bolt) return;
  const l = thunder.sinceLast;
  if (l > 0.3 || (l >= 0.12 && l <= 0.18)) return;
  const sx = nearest(bolt.x - camX);
  const sy = nearest(bolt.y - camY);
  const seed = Math.trunc(bolt.seed);
  const n = Math.max(4, nearest((sy + 4) / 9));
  let px = sx + nearest((hash(1, 1, seed) - 0.5) * 30);
  let py = -4;
  for (let i = 1; i <= n; i++) {
    const last = i === n;
    const nx = last ? sx : sx + nearest((hash(i, 2, seed) - 0.5) * 24 * (1 - i / n));
    const ny = last ? sy : nearest(-4 + ((sy + 4) * i) / n);
    linePx(px - 1, py, nx - 1, ny, 'rgba(150,170,255,.55)');
    linePx(px + 1, py, nx + 1, ny, 'rgba(150,170,255,.55)');
    linePx(px, py, nx, ny, '#ffffff');
    px = nx;
    py = ny;
  }
  fillPx(sx - 2, sy - 1, 5, 3, '#ffffff');
}

export function drawFlash(thunder) {
  if (!thunder) return;
  const l = thunder.sinceLast;
  if (l > 0.5) return;
  const a = l < 0.07 ? 0.6 : l < 0.13 ? 0.12 : l < 0.2 ? 0.5 : Math.max(0, ((0.5 - l) / 0.3) * 0.28);
  fillPx(0, 0, viewW, viewH, 'rgba(235,240,255,' + a.toFixed(3) + ')');
}
