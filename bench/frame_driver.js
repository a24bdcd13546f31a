// The scripted run of the frame benchmarks, the same text in every engine: it
// plays the test build of game.html through its handle and times every
// animation-frame callback (its script time, and the gap since the previous
// one began). Defines window.__frameBench(options), which resolves to the
// figures; nothing runs until it is called. A busy run needs the page script
// bench/busy_slope.js (window.__busySlope) loaded beside this one.
//   options: { seconds, players: 1 | 2, busy: boolean }
(() => {
  // What makes the slope busy, applied to every run at its start; the
  // slope's life (skiers, fires, ...) is kept up by window.__busySlope at the
  // start and every turn of the loop.
  const BUSY = [
    // Invincible runs go on through every obstacle, at speed and far down.
    (run) => { run.invincible = 1e9; },
  ];

  const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));
  const key = (type, k) => window.dispatchEvent(new KeyboardEvent(type, { key: k, code: k, bubbles: true }));

  window.__frameBench = async ({ seconds = 60, players = 1, busy = false } = {}) => {
    while (!window.__murloTest) await sleep(50);
    const t = window.__murloTest;
    if (t.players !== players) t.setPlayers(players);
    if (busy && typeof window.__busySlope !== 'function') throw new Error('a busy run needs bench/busy_slope.js');

    const work = [];
    const starts = [];
    // When the runs changed mode, and every gap over 50 ms, in seconds from
    // the start: where a stall comes from.
    const events = [];
    let modes = '';
    const raf = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => raf.call(window, (now) => {
      const began = performance.now();
      starts.push(began);
      try {
        callback(now);
      } finally {
        work.push(performance.now() - began);
        const m = t.runs.map((run) => run.mode).join('/');
        if (m !== modes) events.push([+((began - starts[0]) / 1000).toFixed(2), m]);
        modes = m;
        const gap = starts.length > 1 ? began - starts[starts.length - 2] : 0;
        if (gap > 50) events.push([+((began - starts[0]) / 1000).toFixed(2), `gap ${gap.toFixed(0)} ms`]);
      }
    });

    console.log('frame-bench-start');

    const startRuns = () => {
      t.start();
      if (!busy) return;
      for (const run of t.runs) for (const stir of BUSY) stir(run);
      window.__busySlope();
    };
    // Steer from side to side and start again whenever every run is over.
    startRuns();
    const end = performance.now() + seconds * 1000;
    let restarts = 0;
    let furthest = 0;
    for (let k = 0; performance.now() < end; k++) {
      const arrow = k % 2 ? 'ArrowRight' : 'ArrowLeft';
      key('keydown', arrow);
      await sleep(250);
      key('keyup', arrow);
      await sleep(1250);
      for (const run of t.runs) furthest = Math.max(furthest, run.maxY / 6);
      if (!t.runs.some((run) => run.mode === 'play' || run.mode === 'crashing')) {
        restarts += 1;
        startRuns();
      } else if (busy) {
        window.__busySlope();
      }
    }
    window.requestAnimationFrame = raf;

    const sorted = [...work].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
    let longestGap = 0;
    for (let i = 1; i < starts.length; i++) longestGap = Math.max(longestGap, starts[i] - starts[i - 1]);
    const span = (starts[starts.length - 1] - starts[0]) / 1000;
    return {
      frames: work.length,
      mean: work.reduce((a, b) => a + b, 0) / work.length,
      p50: at(0.5),
      p95: at(0.95),
      p99: at(0.99),
      max: sorted[sorted.length - 1],
      over16: work.filter((w) => w > 1000 / 60).length,
      longestGap,
      fps: (starts.length - 1) / span,
      seconds: span,
      restarts,
      furthest: Math.floor(furthest),
      view: `${innerWidth}x${innerHeight}@${devicePixelRatio}`,
      events,
    };
  };
})();
