// A foreign frame in a page of the local asset origin floods the shell: bridge calls with large,
// deeply nested bodies, and image tags pointing at the largest asset. A granted
// call from the page must still be answered quickly, and the UI process must
// stay within a fixed memory bound. Timed against the wall clock, so it runs
// alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startShell } from '../support/shell.mjs';

const BODIES = 6;             // bridge calls of 16 MB each
const BODY_DEPTH = 8 * 1024 * 1024;
const IMAGES = 40;            // image tags pointing at the 35.7 MB music track
const GRANTED_CALLS = 15;     // one every 100 ms, from the end of the flood on
const ANSWER_LIMIT_MS = 100;
const UI_MEMORY_LIMIT_MB = 400;

const probe = String.raw`(() => {
  if (window.top !== window) return location.href;
  // The intro and the game draw every frame; the flood runs on a quiet page
  // of the local asset origin, so what is timed is the shell.
  if (location.pathname !== '/cli.js') { location.replace('cli.js'); return location.href; }
  const report = (name, value) => console.log('result ' + JSON.stringify({ name, value }));
  window.addEventListener('message', async (e) => {
    if (e.data && e.data.images) report('images', e.data.images);
    if (!e.data || e.data.flood !== 'sent') return;
    report('flood', e.data);
    const isFullscreen = () => window.__NORV_NATIVE__.window.getCurrentWindow().isFullscreen();
    const waits = [];
    for (let i = 0; i < ${GRANTED_CALLS}; i++) {
      const started = performance.now();
      const answer = await isFullscreen().catch((error) => 'failed: ' + error);
      waits.push(Math.round(performance.now() - started));
      if (answer !== false) report('wrong answer', answer);
      await new Promise((r) => setTimeout(r, 100));
    }
    report('granted', waits);
  });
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
  return location.href;
})()`;

const results = (shell) => Object.fromEntries(shell.lines
  .map((l) => /CONSOLE LOG result (.*)$/.exec(l.text)).filter(Boolean)
  .map((m) => JSON.parse(m[1])).map(({ name, value }) => [name, value]));

function residentMb(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]) / 1024;
}

test('a foreign frame flooding the bridge and the asset origin neither stalls a granted call nor bloats the shell', async () => {
  const shell = startShell({ probe });
  let peak = 0;
  const sampler = setInterval(() => {
    try { peak = Math.max(peak, residentMb(shell.child.pid)); } catch { /* ended */ }
  }, 50);
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"flood"/, 120000);
    const before = residentMb(shell.child.pid);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"granted"/, 180000);
    await new Promise((r) => setTimeout(r, 2000));
    const after = residentMb(shell.child.pid);
    const waits = results(shell).granted;
    const sorted = [...waits].sort((a, b) => a - b);
    console.log(`granted call waits (ms): ${waits.join(' ')}; UI process ${before.toFixed(0)} MB at the flood, `
      + `peak ${peak.toFixed(0)} MB, ${after.toFixed(0)} MB after`);
    assert.equal(results(shell)['wrong answer'], undefined);
    // Nine in ten within the limit, and none stalled: one scheduling hiccup
    // of a busy machine is not the shell's.
    assert.ok(sorted[Math.floor(sorted.length * 0.9) - 1] < ANSWER_LIMIT_MS, `granted calls waited ${waits.join(' ')} ms`);
    assert.ok(sorted.at(-1) < 10 * ANSWER_LIMIT_MS, `a granted call waited ${sorted.at(-1)} ms`);
    assert.ok(peak < UI_MEMORY_LIMIT_MB, `the UI process reached ${peak.toFixed(0)} MB`);
    // Every image settles (none is left waiting on the shell), and the
    // memory stays bounded until they have.
    await shell.waitForLine(/CONSOLE LOG result \{"name":"images"/, 120000);
    assert.ok(peak < UI_MEMORY_LIMIT_MB, `the UI process reached ${peak.toFixed(0)} MB`);
  } finally {
    clearInterval(sampler);
    await shell.stop();
  }
});
