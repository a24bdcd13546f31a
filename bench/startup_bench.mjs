// Start-up benchmark of the shell against a bare WebKitGTK window (not a test).
// For each, in alternating runs: milliseconds from the launch to the intro
// page's load finished and to its first contentful paint (the engine's paint
// timing), and the proportional set size of the process and its web
// processes 5 s after the load. Each pair of runs gives a ratio shell/bare;
// the medians of those ratios are what the shell is held to. Run under an X
// display, on a machine that is otherwise quiet:
//   cmake --build build --target bare_window norv_probe_shell
//   xvfb-run -a -s "-screen 0 1600x1000x24" node bench/startup_bench.mjs [pairs]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const pairs = Number(process.argv[2] ?? 11);
const build = process.env.NORV_BINARY_DIR ?? 'build';
const probe = join(mkdtempSync(join(tmpdir(), 'norv-bench-')), 'probe.js');
// Evaluated after the load; the observer also reports a paint that came before.
writeFileSync(probe, `new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) {
    if (entry.name === 'first-contentful-paint') console.log('fcp_epoch_ms ' + (performance.timeOrigin + entry.startTime));
  }
}).observe({ type: 'paint', buffered: true }); 1`);

const subjects = {
  // The shell's start-up path, reporting the intro page's load through its probe.
  shell: { exe: join(build, 'tests/e2e/norv_probe_shell') },
  bare: { exe: join(build, 'bench/bare_window') },
};

function pss(pid) {
  try {
    const m = /Pss:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
    return m ? Number(m[1]) : 0;
  } catch { return 0; }
}
function descendants(pid) {
  let children = [];
  try {
    for (const tid of readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean)) {
      children.push(Number(tid), ...descendants(Number(tid)));
    }
  } catch { /* gone */ }
  return children;
}

function once({ exe }) {
  const home = mkdtempSync(join(tmpdir(), 'norv-bench-home-'));
  const env = { ...process.env, XDG_CONFIG_HOME: join(home, 'c'), XDG_DATA_HOME: join(home, 'd'),
    XDG_CACHE_HOME: join(home, 'k'), XDG_RUNTIME_DIR: home, NORV_PROBE_SCRIPT: probe };
  const launched = Date.now();
  // The engine writes console messages (the paint observer's line) to
  // standard error, the probe its load lines to standard output.
  const child = spawn('stdbuf', ['-oL', '-eL', exe], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let text = '';
    let loadMs = null;
    let paintMs = null;
    const timer = setTimeout(() => { child.kill(); reject(new Error(`${exe}: no load and paint within 60 s`)); }, 60000);
    const take = (chunk) => {
      text += chunk;
      const loaded = /^load_finished_s [\d.]+$/m.exec(text);
      if (loaded && loadMs === null) loadMs = Date.now() - launched;
      const painted = /fcp_epoch_ms ([\d.]+)/.exec(text);
      if (painted && paintMs === null) paintMs = Number(painted[1]) - launched;
      if (loadMs === null || paintMs === null) return;
      for (const stream of [child.stdout, child.stderr]) {
        stream.removeAllListeners('data');
        stream.resume();
      }
      clearTimeout(timer);
      setTimeout(() => {
        // stdbuf execs the program, so the child's pid is the program's.
        const kb = [child.pid, ...descendants(child.pid)].reduce((sum, pid) => sum + pss(pid), 0);
        child.kill('SIGTERM');
        child.on('exit', () => {
          try { rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }); } catch { /* left for tmp cleaning */ }
          resolve({ loadMs, paintMs, kb });
        });
      }, 5000);
    };
    child.stdout.on('data', take);
    child.stderr.on('data', take);
  });
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const range = (xs) => `${Math.min(...xs).toFixed(0)}-${Math.max(...xs).toFixed(0)}`;
const ratios = { load: [], paint: [], memory: [] };
const results = { shell: [], bare: [] };
for (let i = 0; i < pairs; i++) {
  const pair = {};
  for (const name of i % 2 ? ['bare', 'shell'] : ['shell', 'bare']) pair[name] = await once(subjects[name]);
  for (const name of ['shell', 'bare']) results[name].push(pair[name]);
  ratios.load.push(pair.shell.loadMs / pair.bare.loadMs);
  ratios.paint.push(pair.shell.paintMs / pair.bare.paintMs);
  ratios.memory.push(pair.shell.kb / pair.bare.kb);
  console.log(`pair ${i + 1}: load ${pair.shell.loadMs}/${pair.bare.loadMs} ms, first paint `
    + `${pair.shell.paintMs.toFixed(0)}/${pair.bare.paintMs.toFixed(0)} ms, PSS `
    + `${(pair.shell.kb / 1024).toFixed(1)}/${(pair.bare.kb / 1024).toFixed(1)} MB (shell/bare)`);
}
for (const [name, list] of Object.entries(results)) {
  const load = list.map((r) => r.loadMs), paint = list.map((r) => r.paintMs), mb = list.map((r) => r.kb / 1024);
  console.log(`${name.padEnd(5)}  load finished ${median(load).toFixed(0)} ms (${range(load)})   `
    + `first contentful paint ${median(paint).toFixed(0)} ms (${range(paint)})   PSS ${median(mb).toFixed(1)} MB   (medians of ${pairs})`);
}
const fmt = (xs) => `${median(xs).toFixed(3)}x (${Math.min(...xs).toFixed(2)}-${Math.max(...xs).toFixed(2)})`;
console.log(`paired ratios shell/bare, median (range): load ${fmt(ratios.load)}, first paint ${fmt(ratios.paint)}, memory ${fmt(ratios.memory)}`);
