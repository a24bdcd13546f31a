import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startShell, freshHome, pageErrors } from '../support/shell.mjs';

// Runs on every finished load. On the intro page it reports the page globals
// and a few bridge calls (as "result {...}" console lines); on the game page
// it stores a value and closes the window through the alias, as Quit does.
const PROBE = String.raw`(() => {
  const report = (name, value) => console.log('result ' + JSON.stringify({ name, value }));
  const settle = (name, promise) => promise.then((v) => report(name, { ok: v }), (e) => report(name, { error: String(e) }));
  const globalsOf = (w) => {
    const d = Object.getOwnPropertyDescriptor(w, '__NORV_NATIVE__');
    return {
      configKeys: w.norvConfig ? Object.keys(w.norvConfig) : null,
      siteStyles: w.norvConfig && w.norvConfig.site_styles,
      popup: !!w.norvConfig && 'page_popup' in w.norvConfig,
      downloads: w.norvNativeDownloads,
      handle: d ? { writable: d.writable, configurable: d.configurable, enumerable: d.enumerable, frozen: Object.isFrozen(d.value) && Object.isFrozen(d.value.core) } : null,
      alias: w.__NORV_SHELL__ !== undefined && w.__NORV_SHELL__ === w.__NORV_NATIVE__,
      style: typeof w.__NORV_INJECT_STYLE__,
      toast: typeof w.norvToast,
    };
  };
  if (location.pathname === '/index.html' && window.top === window) {
    report('top', globalsOf(window));
    const native = window.__NORV_NATIVE__;
    settle('destroy', native.core.invoke('plugin:window|destroy', { label: 'norv' }));
    settle('unknown', native.core.invoke('no_such_command', {}));
    settle('fullscreen', native.window.getCurrentWindow().isFullscreen());
    settle('malformed', fetch('norv-ipc://localhost/plugin%3Awindow%7Ctheme', { method: 'POST', body: '{oops' })
      .then((r) => r.text().then((t) => { if (!r.ok) throw t; return t; })));
    settle('missing asset', fetch('norv://localhost/no-such-file.js').then((r) => r.status));
    // A frame of an opaque origin calls the bridge directly: the engine names its origin.
    window.addEventListener('message', (e) => { if (e.data && e.data.foreign) report('foreign', e.data.foreign); });
    const foreign = document.createElement('iframe');
    foreign.sandbox = 'allow-scripts';
    foreign.srcdoc = '<script>fetch("norv-ipc://localhost/plugin%3Awindow%7Cis_fullscreen", { method: "POST", body: "{}" })'
      + '.then((r) => r.text().then((t) => parent.postMessage({ foreign: { status: r.status, text: t } }, "*")),'
      + ' (e) => parent.postMessage({ foreign: { failed: String(e) } }, "*"));<\/script>';
    document.body.appendChild(foreign);
    const frame = document.createElement('iframe');
    frame.src = 'norv://localhost/index.html?frame';
    frame.onload = () => report('frame', globalsOf(frame.contentWindow));
    document.body.appendChild(frame);
  }
  if (location.pathname === '/game.html') {
    const stored = localStorage.getItem('norv-e2e');
    report('stored', stored);
    if (!stored) {
      localStorage.setItem('norv-e2e', 'kept');
      setTimeout(() => window.__NORV_SHELL__.window.getCurrentWindow().close(), 200);
    }
  }
  return location.href;
})()`;

const results = (shell) => Object.fromEntries(shell.lines
  .map((l) => /CONSOLE LOG result (.*)$/.exec(l.text)).filter(Boolean)
  .map((m) => JSON.parse(m[1])).map(({ name, value }) => [name, value]));

test('pages get the injected globals and talk to the shell only as the permissions allow', async () => {
  const shell = startShell({ probe: PROBE });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"frame"/);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"missing asset"/);
    const r = results(shell);
    assert.equal(r.top.configKeys.length, 32);
    assert.deepEqual(r.top.configKeys, [...r.top.configKeys].sort());
    assert.equal(r.top.siteStyles, true);
    assert.equal(r.top.popup, false);
    assert.equal(r.top.downloads, true);
    assert.deepEqual(r.top.handle, { writable: false, configurable: false, enumerable: false, frozen: true });
    assert.equal(r.top.alias, true, 'the alias is the native handle on local pages');
    assert.equal(r.top.style, 'function');
    assert.equal(r.top.toast, 'function');
    // Subframes get the configuration; the handle and the rest are the top document's.
    assert.equal(r.frame.configKeys.length, 32);
    assert.equal(r.frame.downloads, true);
    assert.equal(r.frame.handle, null);

    assert.deepEqual(r.destroy, { error: 'Command plugin:window|destroy not allowed by ACL' });
    assert.deepEqual(r.unknown, { error: 'Command no_such_command not allowed by ACL' });
    assert.deepEqual(r.fullscreen, { ok: false });
    assert.match(r.malformed.error, /^Invalid JSON arguments/);
    assert.deepEqual(r['missing asset'], { ok: 404 });
    await shell.waitForLine(/CONSOLE LOG result \{"name":"foreign"/);
    assert.deepEqual(results(shell).foreign, { status: 400, text: 'Command plugin:window|is_fullscreen not allowed by ACL' });
    // The bad calls cost at most one log line (the malformed one).
    const logged = shell.lines.filter((l) => l.stream === 'stderr' && l.text.startsWith('[Norv] ')
      && !l.text.includes('app icon'));
    assert.deepEqual(logged.map((l) => l.text), ['[Norv] Invalid JSON arguments for command plugin:window|theme']);
  } finally {
    await shell.stop();
  }
});

test('closing through the alias on the game page ends the program with 0, and its storage survives a restart', async () => {
  const home = freshHome();
  const first = startShell({ home, probe: PROBE });
  const { code } = await Promise.race([
    first.exited,
    new Promise((_, reject) => setTimeout(() => reject(new Error('the shell did not exit')), 25000)),
  ]).finally(() => first.stop());
  assert.equal(code, 0);
  assert.equal(results(first).stored, null);
  assert.deepEqual(pageErrors(first), []);

  const second = startShell({ home, probe: PROBE });
  try {
    await second.waitForLine(/CONSOLE LOG result \{"name":"stored"/, 25000);
    assert.equal(results(second).stored, 'kept');
  } finally {
    await second.stop();
  }
});
