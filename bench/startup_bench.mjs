// Start-up benchmark of the shell against a bare WebKitGTK window (not a test).
// For each, in alternating runs: seconds from process start to the intro
// page's load finished (as each process reports it), and the proportional set
// size of the process and its web processes 5 s later. Run under an X display:
//   cmake --build build --target bare_window norv_probe_shell
//   xvfb-run -a -s "-screen 0 1600x1000x24" node bench/startup_bench.mjs [runs]
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const runs = Number(process.argv[2] ?? 5);
const build = process.env.NORV_BINARY_DIR ?? 'build';
const probe = join(mkdtempSync(join(tmpdir(), 'norv-bench-')), 'probe.js');
writeFileSync(probe, '1');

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
  const child = spawn('stdbuf', ['-oL', exe], { env, stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => { child.kill(); reject(new Error(`${exe}: no load within 30 s`)); }, 30000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const loaded = /^load_finished_s ([\d.]+)$/m.exec(text);
      if (!loaded) return;
      text = '';
      child.stdout.removeAllListeners('data');
      child.stdout.resume();
      clearTimeout(timer);
      const seconds = Number(loaded[1]);
      setTimeout(() => {
        // stdbuf execs the program, so the child's pid is the program's.
        const kb = [child.pid, ...descendants(child.pid)].reduce((sum, pid) => sum + pss(pid), 0);
        child.kill('SIGTERM');
        child.on('exit', () => {
          try { rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }); } catch { /* left for tmp cleaning */ }
          resolve({ seconds, kb });
        });
      }, 5000);
    });
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const min = (xs) => Math.min(...xs);
const results = { shell: [], bare: [] };
for (let i = 0; i < runs; i++) {
  for (const name of i % 2 ? ['bare', 'shell'] : ['shell', 'bare']) results[name].push(await once(subjects[name]));
}
const summary = {};
for (const [name, list] of Object.entries(results)) {
  summary[name] = { load_s: median(list.map((r) => r.seconds)), pss_mb: median(list.map((r) => r.kb)) / 1024,
    load_min: min(list.map((r) => r.seconds)) };
  console.log(`${name.padEnd(5)}  load finished ${summary[name].load_s.toFixed(3)} s   (fastest ${summary[name].load_min.toFixed(3)} s)   PSS after 5 s ${summary[name].pss_mb.toFixed(1)} MB   (medians of ${runs})`);
}
console.log(`ratio shell/bare: load ${(summary.shell.load_s / summary.bare.load_s).toFixed(3)}x, memory ${(summary.shell.pss_mb / summary.bare.pss_mb).toFixed(3)}x`);
