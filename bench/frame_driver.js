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
    // When the runs changed mode, every gap over 50 ms, and the music's
    // fetch and decode (the tracks are fetched at the first key of a run), in
    // seconds from the start of the scripted play: where a stall comes from.
    // The wait for the first frame counts as a gap too.
    const events = [];
    const origin = performance.now();
    const since = (t = performance.now()) => +((t - origin) / 1000).toFixed(2);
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
        if (m !== modes) events.push([since(began), m]);
        modes = m;
        const gap = began - (starts.length > 1 ? starts[starts.length - 2] : origin);
        // The script time of the frame before the gap tells the page's own
        // share of it from the engine's (style, layout, paint, sound).
        const before = work.length > 1 ? `, ${work[work.length - 2].toFixed(0)} ms of script before` : '';
        if (gap > 50) events.push([since(began), `gap ${gap.toFixed(0)} ms${before}`]);
      }
    });
    const fetch0 = window.fetch;
    window.fetch = function (what, ...rest) {
      const name = String(what).split('/').pop();
      events.push([since(), `fetch ${name}`]);
      return fetch0.call(this, what, ...rest);
    };
    // The game reads a track's body in a worker when it can: the worker is
    // handed the file's address.
    const post0 = window.Worker?.prototype.postMessage;
    if (post0) {
      window.Worker.prototype.postMessage = function (message, ...rest) {
        if (typeof message === 'string') events.push([since(), `fetch ${message.split('/').pop()} in a worker`]);
        return post0.call(this, message, ...rest);
      };
    }
    // A track's body has arrived when it goes to the decoder.
    const Ctx = window.AudioContext;
    const decode0 = Ctx?.prototype.decodeAudioData;
    if (decode0) {
      Ctx.prototype.decodeAudioData = function (...args) {
        events.push([since(), `decoding ${((args[0]?.byteLength ?? 0) / 1e6).toFixed(0)} MB`]);
        const answer = decode0.apply(this, args);
        answer?.then?.((b) => events.push([since(), `decoded ${b.duration.toFixed(0)} s`]), () => {});
        return answer;
      };
    }

    console.log('frame-bench-start');

    const startRuns = () => {
      t.start();
      if (!busy) return;
      for (const run of t.runs) for (const stir of BUSY) stir(run);
      window.__busySlope();
    };
    // Steer from side to side and start again whenever every run is over.
    startRuns();
    events.push([since(), 'started']);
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
    window.fetch = fetch0;
    if (post0) window.Worker.prototype.postMessage = post0;
    if (decode0) Ctx.prototype.decodeAudioData = decode0;

    const sorted = [...work].sort((a, b) => a - b);
    const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
    let longestGap = starts.length ? starts[0] - origin : 0;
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
