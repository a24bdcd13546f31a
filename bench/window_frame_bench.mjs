// Frame benchmark of the real window (run by hand, not a test): the game in
// the shell's own web view (WebKitGTK) beside headless Chromium, in one run,
// engines alternating, the same scripted play in both (bench/frame_driver.js).
// For each workload and engine: the script time per animation-frame callback
// (mean, p50, p95, p99, max), callbacks over 16.7 ms, the longest gap between
// two callbacks, the frame rate, and the CPU time the engine's processes
// spent per frame; with several runs, medians and ranges. The summary puts
// the real window beside Chromium: CPU per frame, frame rate (under the
// background load given), p95 and callbacks over 16.7 ms a minute.
//   scripts/build.sh && cmake --build build --target norv_frame_shell
//   xvfb-run -a -s "-screen 0 1600x1000x24" node bench/window_frame_bench.mjs \
//     [--seconds 60] [--runs 1] [--workloads one,one-busy,two,two-busy]
//     [--engines webkit,chromium] [--pages name=dir,...] [--load N] [--pss] [--events]
// --engines may name another drawing path of the shell's web view beside its
// own, to compare them in the same run: webkit:composited (the page's layers
// composited through GL: Mesa's software renderer without a GPU) or
// webkit:gpu-canvas (composited, the 2D canvas drawn through GL as well).
// --pages compares test builds of the game page in the same run, paired (say
// a copy of build/web-test from before a change, and build/web-test); the
// default is build/web-test alone. --load N keeps N busy processes (one
// core's worth each) running beside every run of both engines: a player's
// machine is never idle (run as root, the benchmark starts Chromium without
// the right to raise its threads' priority, as a player's Chromium runs and
// as the shell runs). --pss reports the real window's web process's
// proportional memory (PSS) at every minute of each run and at its end: with
// --seconds 600, whether it levels off in long play. --events lists, per run,
// every gap over 50 ms with the script time of the frame before it (the rest
// of the gap is the engine's; the wait for the first frame after the start
// included), every change of the runs' modes, the start's end and the
// music's fetch, arrival and decode, in seconds from the start.
// Without --load the machine should be otherwise quiet, or the figures mean
// little.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve, launchBrowser, openPage, webTestDir, returningPlayer } from '../tests/support/browser.mjs';

function arg(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const seconds = Number(arg('--seconds', 60));
const runs = Number(arg('--runs', 1));
const build = resolve(process.env.NORV_BINARY_DIR ?? 'build');
// The driver and the busy slope's stir, one text evaluated in the page.
const driver = ['./frame_driver.js', './busy_slope.js'].map((f) => readFileSync(new URL(f, import.meta.url), 'utf8')).join('\n');

const WORKLOADS = {
  one: { players: 1, busy: false, label: 'one player, normal play' },
  'one-busy': { players: 1, busy: true, label: 'one player, busy slope' },
  two: { players: 2, busy: false, label: 'two players, normal play' },
  'two-busy': { players: 2, busy: true, label: 'two players, busy slope' },
};
const workloads = arg('--workloads', Object.keys(WORKLOADS).join(',')).split(',');
const engines = arg('--engines', 'webkit,chromium').split(',');
const load = Number(arg('--load', 0));
const withPss = process.argv.includes('--pss');
const pages = arg('--pages', `current=${webTestDir}`).split(',').map((p) => {
  const [name, dir] = p.split('=');
  return { name, dir: resolve(dir) };
});
for (const w of workloads) if (!WORKLOADS[w]) throw new Error(`unknown workload ${w}`);
const DRAWINGS = ['composited', 'gpu-canvas'];
for (const e of engines) {
  const [engine, drawing] = e.split(':');
  if (!['webkit', 'chromium'].includes(engine) || (drawing && (engine !== 'webkit' || !DRAWINGS.includes(drawing)))) {
    throw new Error(`unknown engine ${e}`);
  }
}

// CPU seconds used so far by a process and everything it started, all threads.
function cpuSeconds(pid) {
  let ticks = 0;
  const walk = (p) => {
    try {
      const stat = readFileSync(`/proc/${p}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
      for (const c of readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').trim().split(/\s+/).filter(Boolean)) walk(Number(c));
    } catch { /* gone */ }
  };
  walk(pid);
  return ticks / 100;
}

// The CPU the engine's processes spent per frame, and how many cores that kept busy.
const withCpu = (result, cpu) => ({ ...result, cpuPerFrame: (cpu * 1000) / result.frames, cores: cpu / result.seconds });

// The proportional set size of the shell's web processes, in MB.
function webProcessPss(shellPid) {
  let kb = 0;
  const walk = (p) => {
    try {
      const comm = readFileSync(`/proc/${p}/comm`, 'utf8');
      if (comm.startsWith('WebKitWebProces')) kb += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'))[1]);
      for (const c of readFileSync(`/proc/${p}/task/${p}/children`, 'utf8').trim().split(/\s+/).filter(Boolean)) walk(Number(c));
    } catch { /* gone */ }
  };
  walk(shellPid);
  return Math.round(kb / 1024);
}

// One run in the shell's web view: a fresh data folder each time, the driver
// started by the shell's probe once game.html has loaded (the intro leads there).
function webkitRun(options, page, drawing) {
  const home = mkdtempSync(join(tmpdir(), 'norv-frame-bench-'));
  const probe = join(home, 'probe.js');
  // The intro stores a profile before it leads to the game, so the game opens
  // as for a returning player, without the first start's welcome dialog.
  writeFileSync(probe, `${driver}
(${returningPlayer})();
if (location.pathname.endsWith('/game.html')) {
  window.__frameBench(${JSON.stringify(options)}).then(
    (r) => console.log('frame-bench ' + JSON.stringify(r)),
    (e) => console.log('frame-bench-error ' + e));
}
0;`);
  // The test display has no sound card: the web process gets ALSA's null
  // device, as a player's machine has a working output.
  // A player's machine keeps its GStreamer plug-in registry; in a fresh cache
  // folder the first sound of every run would rebuild it.
  writeFileSync(join(home, '.asoundrc'), 'pcm.!default { type null }\n');
  const env = { ...process.env, HOME: home, GST_REGISTRY: join(build, 'bench', 'gstreamer-registry.bin'), XDG_CONFIG_HOME: join(home, 'c'), XDG_DATA_HOME: join(home, 'd'),
    XDG_CACHE_HOME: join(home, 'k'), XDG_RUNTIME_DIR: home, NORV_PROBE_SCRIPT: probe,
    NORV_BENCH_GAME_PAGE: join(page.dir, 'game.html') };
  if (drawing) env.NORV_FRAME_SHELL_DRAWING = drawing;
  // The engine writes page console messages to standard error.
  const child = spawn('stdbuf', ['-eL', join(build, 'bench/norv_frame_shell')], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((ok, fail) => {
    let text = '';
    let cpuAtStart = 0;
    let settled = false;
    // The web process's memory at every minute of the run, and at its end.
    const pss = [];
    let pssTimer = null;
    const settle = (result, error) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      clearInterval(pssTimer);
      if (result && withPss) result.pss = [...pss, webProcessPss(child.pid)];
      child.stderr.removeAllListeners('data');
      child.stderr.resume();
      child.kill('SIGTERM');
      const clean = () => {
        try { rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }); } catch { /* tmp */ }
        if (error) fail(error); else ok(result);
      };
      if (child.exitCode !== null) clean(); else child.on('exit', clean);
    };
    const timer = setTimeout(() => settle(null, new Error('no result from the shell')), (seconds + 60) * 1000);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      if (!cpuAtStart && text.includes('frame-bench-start')) {
        cpuAtStart = cpuSeconds(child.pid);
        if (withPss) pssTimer = setInterval(() => pss.push(webProcessPss(child.pid)), 60000);
      }
      const error = /frame-bench-error (.*)/.exec(text);
      if (error) settle(null, new Error(error[1]));
      const done = /frame-bench (\{.*\})/.exec(text);
      if (done) settle(withCpu(JSON.parse(done[1]), cpuSeconds(child.pid) - cpuAtStart));
    });
    child.on('exit', (code) => settle(null, new Error(`the shell ended (${code}) without a result`)));
  });
}

// Chromium's processes: the children of this one (the shells are gone by
// then), but for the busy processes of --load.
const chromiumCpu = () => readFileSync(`/proc/${process.pid}/task/${process.pid}/children`, 'utf8').trim().split(/\s+/)
  .filter(Boolean).map(Number).filter((p) => !loadPids.has(p)).reduce((sum, p) => sum + cpuSeconds(p), 0);

// Chromium raises its display threads (compositor, main, I/O) to nice -8
// where it may: run as root, it may, and under a background load it then
// takes the CPU a player's Chromium could not. Run as root, the benchmark
// starts it without that right, as the shell runs.
function chromiumAsAPlayer() {
  if (process.getuid?.() !== 0 || process.env.CHROMIUM_PATH) return null;
  const dir = mkdtempSync(join(tmpdir(), 'norv-frame-bench-chromium-'));
  const wrapper = join(dir, 'chromium');
  writeFileSync(wrapper, '#!/bin/sh\nexec setpriv --bounding-set=-sys_nice /usr/bin/chromium "$@"\n', { mode: 0o755 });
  process.env.CHROMIUM_PATH = wrapper;
  return dir;
}
const chromiumWrapperDir = chromiumAsAPlayer();

const servers = new Map();
let browser = null;
async function chromiumRun(options, page) {
  if (!servers.has(page.dir)) servers.set(page.dir, await serve([page.dir]));
  browser ??= await launchBrowser();
  const { context, page: tab, errors } = await openPage(browser);
  await tab.addInitScript(returningPlayer);
  try {
    await tab.goto(`${servers.get(page.dir).origin}/game.html`);
    await tab.waitForFunction(() => window.__murloTest);
    await tab.evaluate(driver);
    let cpuAtStart = 0;
    tab.on('console', (m) => { if (m.text() === 'frame-bench-start') cpuAtStart = chromiumCpu(); });
    const result = await tab.evaluate((o) => window.__frameBench(o), options);
    if (errors.length) console.error('chromium page errors:', errors);
    return withCpu(result, chromiumCpu() - cpuAtStart);
  } finally {
    await context.close();
  }
}

// N busy processes for the whole benchmark, each a shell spinning on one
// core, in a session of their own as another program's would be: the kernel
// shares the CPU between sessions before it shares it between their
// threads (autogroups), so in the benchmark's own session the N would weigh
// on the engines as their own threads do, harder than any other program.
const loadProcesses = Array.from({ length: load }, () => spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore', detached: true }));
const loadPids = new Set(loadProcesses.map((b) => b.pid));
const stopBusy = () => { for (const b of loadProcesses) b.kill('SIGKILL'); };
process.on('exit', stopBusy);

const RUNNERS = { webkit: webkitRun, chromium: chromiumRun };
const subjects = engines.flatMap((engine) => pages.map((page) => ({ engine, page, name: pages.length > 1 ? `${engine} ${page.name}` : engine })));
const results = {};
const loadAtStart = readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
try {
  for (let r = 0; r < runs; r++) {
    for (const w of workloads) {
      // Alternate the order, so neither side always runs first.
      const order = (r + workloads.indexOf(w)) % 2 ? [...subjects].reverse() : subjects;
      for (const s of order) {
        const { players, busy } = WORKLOADS[w];
        const [engine, drawing] = s.engine.split(':');
        const result = await RUNNERS[engine]({ seconds, players, busy }, s.page, drawing);
        (results[`${w} ${s.name}`] ??= []).push(result);
        const f = (v) => (v ?? NaN).toFixed(2);
        console.error(`  run ${r + 1} ${w} ${s.name}: mean ${f(result.mean)} ms, p95 ${f(result.p95)}, max ${f(result.max)}, over 16.7 ms ${result.over16}, gap ${f(result.longestGap)}, ${f(result.fps)} fps, CPU ${f(result.cpuPerFrame)} ms a frame on ${f(result.cores)} cores, ${result.furthest} m, ${result.view}${result.pss ? `, web process PSS by minute ${result.pss.join(' ')} MB` : ''}`);
        if (process.argv.includes('--events')) console.error(`    ${result.events.map(([at, what]) => `${at}s ${what}`).join(', ')}`);
      }
    }
  }
} finally {
  stopBusy();
  await browser?.close();
  for (const server of servers.values()) await server.close();
  if (chromiumWrapperDir) rmSync(chromiumWrapperDir, { recursive: true, force: true });
}
const loadAtEnd = readFileSync('/proc/loadavg', 'utf8').split(' ')[0];

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const cell = (list, field, digits) => {
  const xs = list.map((r) => r[field]);
  const m = median(xs).toFixed(digits);
  return xs.length > 1 ? `${m} (${Math.min(...xs).toFixed(digits)}-${Math.max(...xs).toFixed(digits)})` : m;
};
console.log(`${seconds} s runs, ${runs} per cell${runs > 1 ? ', medians (ranges)' : ''}; times in ms; ${load} busy processes beside each run; load average ${loadAtStart} at the start, ${loadAtEnd} at the end`);
console.log(['workload', 'subject', 'mean', 'p50', 'p95', 'p99', 'max', 'over 16.7 ms', 'longest gap', 'fps', 'CPU per frame', 'cores', 'furthest m'].join(' | '));
for (const w of workloads) {
  for (const s of subjects) {
    const list = results[`${w} ${s.name}`];
    console.log([WORKLOADS[w].label, s.name, cell(list, 'mean', 2), cell(list, 'p50', 2), cell(list, 'p95', 2), cell(list, 'p99', 2),
      cell(list, 'max', 1), cell(list, 'over16', 0), cell(list, 'longestGap', 0), cell(list, 'fps', 1),
      cell(list, 'cpuPerFrame', 1), cell(list, 'cores', 2), cell(list, 'furthest', 0)].join(' | '));
  }
  // Each real-window subject beside Chromium's (of the same page): what a
  // frame costs first, then whether it keeps its rate under the load, then
  // the script's time.
  for (const page of pages) {
    const name = (engine) => (pages.length > 1 ? `${engine} ${page.name}` : engine);
    const ch = results[`${w} ${name('chromium')}`];
    if (!ch) continue;
    const m = (list, field) => median(list.map((r) => r[field]));
    const perMinute = (list) => median(list.map((r) => (r.over16 * 60) / r.seconds));
    for (const e of engines.filter((e) => e !== 'chromium')) {
      const wk = results[`${w} ${name(e)}`];
      if (!wk) continue;
      console.log(`  ${WORKLOADS[w].label}, ${name(e)} / ${name('chromium')}: CPU per frame ${m(wk, 'cpuPerFrame').toFixed(1)} / ${m(ch, 'cpuPerFrame').toFixed(1)} ms = ${(m(wk, 'cpuPerFrame') / m(ch, 'cpuPerFrame')).toFixed(2)}x; `
        + `fps with ${load} busy processes ${m(wk, 'fps').toFixed(1)} / ${m(ch, 'fps').toFixed(1)} = ${(m(wk, 'fps') / m(ch, 'fps')).toFixed(2)}x; `
        + `p95 ${m(wk, 'p95').toFixed(1)} / ${m(ch, 'p95').toFixed(1)} ms = ${(m(wk, 'p95') / m(ch, 'p95')).toFixed(2)}x; `
        + `over 16.7 ms ${perMinute(wk).toFixed(1)} / ${perMinute(ch).toFixed(1)} a minute`);
    }
  }
}
