// Physics benchmark (run by hand, not a test): the skier's play step in node,
// timed over a long steered run through the obstacle field, printing the
// p50, p95 and max of the time per step.
//   node bench/physics_bench.mjs [--seconds 600]
import { performance } from 'node:perf_hooks';
import '../tests/support/inert_document.mjs';
import '../tests/support/slope_units.mjs';
import { fresh, setCurrentRun, currentRun } from '../web/game/core/state.js';
import { update } from '../web/game/play/step.js';
import { turn } from '../web/game/play/physics.js';

const i = process.argv.indexOf('--seconds');
const seconds = i > 0 ? Number(process.argv[i + 1]) : 600;
const dt = 1 / 64;

// Invincible, so that one run covers the whole distance: every obstacle is
// still tested each step, and ramps and moguls still launch tricks.
const run = fresh();
Object.assign(run, { mode: 'play', diff: 'pro', invincible: Infinity });
setCurrentRun(run);

// The first second warms the engine up and is not counted.
const warmUp = 64;
const times = new Float64Array(Math.round(seconds / dt));
for (let s = -warmUp; s < times.length; s++) {
  // Weave: two steps one way, two back, every second or so.
  const phase = s % 96;
  if (phase === 0 || phase === 8) turn(1);
  if (phase === 48 || phase === 56) turn(-1);
  const t0 = performance.now();
  update(dt);
  if (s >= 0) times[s] = performance.now() - t0;
  if (currentRun.mode !== 'play') {
    // The avalanche caught up: keep skiing, it is the step that is timed.
    currentRun.mode = 'play';
    currentRun.avalanche = null;
  }
}
times.sort();
const at = (q) => times[Math.min(times.length - 1, Math.floor(q * times.length))];
console.log(`steps ${times.length} (${seconds} s of play), ${Math.floor(currentRun.y / 6)} m, ${currentRun.tricks} tricks, trail ${currentRun.trail.length}`);
console.log(`step µs: p50 ${(at(0.5) * 1000).toFixed(1)}  p95 ${(at(0.95) * 1000).toFixed(1)}  max ${(times[times.length - 1] * 1000).toFixed(1)}`);
