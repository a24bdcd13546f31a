// Canvas calls per frame (run by hand, not a test): the scripted play of the
// frame benchmark (bench/frame_driver.js) in headless Chromium, on a test
// build bundled with its functions' names kept, counting every call on a 2D
// canvas context per animation frame: by method, split into the page's canvas
// and the offscreen ones, and by the two game functions that made it. The
// count does not depend on the machine's load, so it shows what a change to
// the drawing saves in any engine, where each call costs a draw.
//   node bench/canvas_calls.mjs [--seconds 20] [--players 1|2] [--busy] [--top 30]
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve, launchBrowser, openPage, returningPlayer, distDir } from '../tests/support/browser.mjs';
import { buildGamePage } from '../web/build.mjs';

function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const seconds = Number(arg('--seconds', 20));
const players = Number(arg('--players', 1));
const busy = process.argv.includes('--busy');
const top = Number(arg('--top', 30));
// The driver and the busy slope's stir, one text evaluated in the page.
const driver = ['./frame_driver.js', './busy_slope.js'].map((f) => readFileSync(new URL(f, import.meta.url), 'utf8')).join('\n');

// Installed before the page's script: counts while window.__countCalls is set.
function counter() {
  const counts = new Map();
  const perFrame = [];
  let frameCalls = 0;
  const bump = (key) => counts.set(key, (counts.get(key) ?? 0) + 1);
  // The game functions on the stack above the canvas call, innermost first.
  const callers = () => {
    const lines = new Error().stack.split('\n').slice(3, 5);
    return lines.map((l) => /at (?:Object\.)?([\w$.]+) /.exec(l)?.[1] ?? '?').join(' < ');
  };
  const proto = CanvasRenderingContext2D.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof d.value !== 'function' || name === 'constructor') continue;
    const original = d.value;
    proto[name] = function (...args) {
      if (window.__countCalls) {
        frameCalls += 1;
        const where = this.canvas.id === 'c' ? 'page' : 'offscreen';
        bump(`method ${name} (${where})`);
        bump(`site ${name} in ${callers()}`);
      }
      return original.apply(this, args);
    };
  }
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = (callback) => raf.call(window, (now) => {
    callback(now);
    if (window.__countCalls) {
      perFrame.push(frameCalls);
      frameCalls = 0;
    }
  });
  window.__callCounts = () => ({ counts: [...counts], perFrame });
}

const dir = mkdtempSync(join(tmpdir(), 'norv-canvas-calls-'));
writeFileSync(join(dir, 'game.html'), await buildGamePage(true, { minify: false }));
const server = await serve([dir, distDir]);
const browser = await launchBrowser();
try {
  const { page, errors } = await openPage(browser);
  await page.addInitScript(returningPlayer);
  await page.addInitScript(counter);
  await page.goto(`${server.origin}/game.html`);
  await page.waitForFunction(() => window.__murloTest);
  await page.evaluate(driver);
  page.on('console', (m) => {
    if (m.text() === 'frame-bench-start') page.evaluate(() => { window.__countCalls = true; });
  });
  const result = await page.evaluate((o) => window.__frameBench(o), { seconds, players, busy });
  const { counts, perFrame } = await page.evaluate(() => { window.__countCalls = false; return window.__callCounts(); });
  const frames = perFrame.length;
  const sorted = [...perFrame].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(frames - 1, Math.floor(q * frames))];
  console.log(`${seconds} s, ${players} player(s)${busy ? ', busy slope' : ''}: ${frames} frames, furthest ${result.furthest} m`);
  console.log(`canvas calls a frame: mean ${(perFrame.reduce((a, b) => a + b, 0) / frames).toFixed(0)}, p50 ${at(0.5)}, p95 ${at(0.95)}, max ${sorted[frames - 1]}`);
  const show = (prefix, n) => counts.filter(([k]) => k.startsWith(prefix)).sort((a, b) => b[1] - a[1]).slice(0, n)
    .forEach(([k, v]) => console.log(`  ${(v / frames).toFixed(1).padStart(8)}  ${k.slice(prefix.length)}`));
  console.log('by method, a frame:');
  show('method ', 100);
  console.log(`by call site, a frame (top ${top}):`);
  show('site ', top);
  if (errors.length) console.log('page errors:', errors);
} finally {
  await browser.close();
  await server.close();
  rmSync(dir, { recursive: true, force: true });
}
