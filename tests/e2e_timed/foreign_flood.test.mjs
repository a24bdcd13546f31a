// A foreign frame in a page of the local asset origin floods the shell: bridge calls with large,
// deeply nested bodies, and image tags pointing at the largest asset. A granted
// call from the page must still be answered quickly, and the UI process must
// stay within a fixed memory bound. Timed against the wall clock, so it runs
// alone.
//
// The same page first makes the same granted calls with no flood, so what the
// machine itself costs (a slow or busy CI host) is measured in the same run
// and allowed for; what is held to the limit is what the flood adds. On a
// two-core host the flood's own work (the engine moving the bodies and the
// music between its processes, the one decode of the music) keeps both cores
// busy for a few seconds, so some calls wait for a core: four in five are
// held to the limit, and none may be held for seconds, as a read or parse on
// the event loop would hold it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startShell } from '../support/shell.mjs';

const BODIES = 6;             // bridge calls of 16 MB each
const BODY_DEPTH = 8 * 1024 * 1024;
const IMAGES = 40;            // image tags pointing at the 35.7 MB music track
const WARM_UP_CALLS = 3;      // not counted: the first calls start the bridge's threads
const GRANTED_CALLS = 30;     // one every 100 ms, first with no flood, then from the flood on
const ANSWER_LIMIT_MS = 100;  // what the flood may add to four in five answers
const STALL_LIMIT_MS = 2000;  // what it may add to the slowest quiet answer
const UI_MEMORY_LIMIT_MB = 400;

const probe = String.raw`(() => {
  if (window.top !== window) return location.href;
  // The intro and the game draw every frame; the flood runs on a quiet page
  // of the local asset origin, so what is timed is the shell.
  if (location.pathname !== '/cli.js') { location.replace('cli.js'); return location.href; }
  const report = (name, value) => console.log('result ' + JSON.stringify({ name, value }));
  const isFullscreen = () => window.__NORV_NATIVE__.window.getCurrentWindow().isFullscreen();
  const timeCalls = async (count) => {
    const waits = [];
    for (let i = 0; i < count; i++) {
      const started = performance.now();
      const answer = await isFullscreen().catch((error) => 'failed: ' + error);
      waits.push(Math.round(performance.now() - started));
      if (answer !== false) report('wrong answer', answer);
      await new Promise((r) => setTimeout(r, 100));
    }
    return waits;
  };
  window.addEventListener('message', async (e) => {
    if (e.data && e.data.images) report('images', e.data.images);
    if (!e.data || e.data.flood !== 'sent') return;
    report('flood', e.data);
    report('flooded', await timeCalls(${GRANTED_CALLS}));
  });
  (async () => {
    await timeCalls(${WARM_UP_CALLS});
    report('quiet', await timeCalls(${GRANTED_CALLS}));
    const frame = document.createElement('iframe');
    frame.sandbox = 'allow-scripts';
    frame.srcdoc = '<body><script>'
      + 'const body = new Blob(["[".repeat(${BODY_DEPTH}) + "]".repeat(${BODY_DEPTH})]);'
      + 'for (let i = 0; i < ${BODIES}; i++) fetch("norv-ipc://localhost/window.is_fullscreen", { method: "POST", body }).catch(() => {});'
      + 'let settled = 0;'
      + 'const tally = () => { if (++settled === ${IMAGES}) parent.postMessage({ images: settled }, "*"); };'
      + 'for (let i = 0; i < ${IMAGES}; i++) { const img = new Image(); img.onload = tally;'
      + ' img.onerror = tally; img.src = "norv://localhost/fresh_powder_loop_3min.wav?" + i; document.body.appendChild(img); }'
      + 'parent.postMessage({ flood: "sent" }, "*");'
      + '<\/script></body>';
    document.body.appendChild(frame);
  })();
  return location.href;
})()`;

const results = (shell) => Object.fromEntries(shell.lines
  .map((l) => /CONSOLE LOG result (.*)$/.exec(l.text)).filter(Boolean)
  .map((m) => JSON.parse(m[1])).map(({ name, value }) => [name, value]));

function residentMb(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const resident = /VmRSS:\s+(\d+)/.exec(status);
  if (!resident) throw new Error('the UI process has ended');
  return Number(resident[1]) / 1024;
}

// The wait that four in five calls stay within.
const fourInFive = (waits) => [...waits].sort((a, b) => a - b)[Math.ceil(waits.length * 0.8) - 1];

test('a foreign frame flooding the bridge and the asset origin neither stalls a granted call nor bloats the shell', async () => {
  const shell = startShell({ probe });
  let peak = 0;
  const sampler = setInterval(() => {
    try { peak = Math.max(peak, residentMb(shell.child.pid)); } catch { /* ended */ }
  }, 50);
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"flood"/, 180000);
    const before = residentMb(shell.child.pid);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"flooded"/, 300000);
    const { quiet, flooded, 'wrong answer': wrong } = results(shell);
    console.log(`granted call waits (ms) with no flood: ${quiet.join(' ')}; during the flood: ${flooded.join(' ')}; `
      + `UI process ${before.toFixed(0)} MB at the flood, peak ${peak.toFixed(0)} MB`);
    assert.equal(wrong, undefined);
    assert.ok(fourInFive(flooded) < fourInFive(quiet) + ANSWER_LIMIT_MS,
      `granted calls waited ${flooded.join(' ')} ms during the flood, ${quiet.join(' ')} ms without`);
    assert.ok(Math.max(...flooded) < Math.max(...quiet) + STALL_LIMIT_MS,
      `a granted call waited ${Math.max(...flooded)} ms during the flood`);
    // Every image settles (none is left waiting on the shell), and the
    // memory stays bounded until they have.
    await shell.waitForLine(/CONSOLE LOG result \{"name":"images"/, 180000);
    await new Promise((r) => setTimeout(r, 2000));
    console.log(`UI process peak ${peak.toFixed(0)} MB, ${residentMb(shell.child.pid).toFixed(0)} MB after`);
    assert.ok(peak < UI_MEMORY_LIMIT_MB, `the UI process reached ${peak.toFixed(0)} MB`);
  } finally {
    clearInterval(sampler);
    await shell.stop();
  }
});
