import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, freshHome, pageErrors } from '../support/shell.mjs';
import { waitFor } from '../support/desktop.mjs';

// Runs on every finished load. On the intro page it reports the page
// globals; on the game page it reports a few bridge calls (as "result {...}"
// console lines) or, when asked to play the game's part, it stores a value,
// fetches the music and closes the window through the alias, as Quit does.
const probe = ({ quit }) => `const quitOnGame = ${quit};` + String.raw`(() => {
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
      order: w.__probeOrder,
    };
  };
  if (location.pathname === '/index.html' && window.top === window) {
    report('top', globalsOf(window));
    report('agent', navigator.userAgent);
  }
  // The calls go from the game page, which stays: the intro hands over by
  // itself, and a page that is left ends the calls it had no answer to.
  if (location.pathname === '/game.html' && window.top === window && !quitOnGame) {
    const native = window.__NORV_NATIVE__;
    settle('destroy', native.core.invoke('window.destroy', { label: 'norv' }));
    settle('unknown', native.core.invoke('no_such_command', {}));
    settle('fullscreen', native.window.getCurrentWindow().isFullscreen());
    const call = (command, query, body) => fetch('norv-ipc://localhost/' + command + query, { method: 'POST', body })
      .then((r) => r.text().then((t) => ({ status: r.status, text: t })));
    settle('malformed', call('window.theme', '?' + encodeURIComponent('{oops')));
    // Whatever body a call carries, the shell answers it and reads none of
    // it: the arguments travel in the address.
    const withFile = new FormData();
    withFile.append('file', new Blob(['x']), 'x.txt');
    const bodies = { text: '{}', bytes: new TextEncoder().encode('{}').buffer, blob: new Blob(['{}']),
      typedBlob: new Blob(['{}'], { type: 'text/plain;charset=UTF-8' }), bigBlob: new Blob([new Uint8Array(8 << 20)]),
      form: new FormData(), formWithFile: withFile, params: new URLSearchParams('a=1') };
    settle('bodies', Promise.all(Object.entries(bodies).map(([kind, body]) =>
      call('window.is_fullscreen', '', body).then((answer) => [kind, answer]))).then(Object.fromEntries));
    settle('download with a body', call('download_file', '', new Blob([JSON.stringify({ params: {} })])));
    settle('missing asset', fetch('norv://localhost/no-such-file.js').then((r) => r.status));
    // A frame of an opaque origin calls the bridge directly: the engine names its origin.
    window.addEventListener('message', (e) => { if (e.data && e.data.foreign) report('foreign', e.data.foreign); });
    const foreign = document.createElement('iframe');
    foreign.sandbox = 'allow-scripts';
    foreign.srcdoc = '<script>fetch("norv-ipc://localhost/window.is_fullscreen", { method: "POST", body: "{}" })'
      + '.then((r) => r.text().then((t) => parent.postMessage({ foreign: { status: r.status, text: t } }, "*")),'
      + ' (e) => parent.postMessage({ foreign: { failed: String(e) } }, "*"));<\/script>';
    document.body.appendChild(foreign);
    const frame = document.createElement('iframe');
    frame.src = 'norv://localhost/index.html?frame';
    let framed = false;
    frame.onload = () => {
      // The framed intro hands over in its turn: its first load only.
      if (framed) return;
      framed = true;
      report('frame', globalsOf(frame.contentWindow));
      settle('frame call', frame.contentWindow.__NORV_NATIVE__.window.getCurrentWindow().isFullscreen());
      // Then a flood of calls the shell cannot read, arguments over the cap,
      // and a name of 100 KB that starts with bytes no UTF-8 text holds.
      settle('flood', Promise.all(Array.from({ length: 300 }, () => call('window.theme', '?%7B')))
        .then((answers) => [...new Set(answers.map((a) => a.text))]));
      settle('too large', call('window.theme', '?' + 'x'.repeat((16 << 20) + 1)));
      settle('long name', call('%FF%0A' + 'x'.repeat(100000), '?{}'));
    };
    document.body.appendChild(frame);
  }
  if (location.pathname === '/game.html' && quitOnGame) {
    const stored = localStorage.getItem('norv-e2e');
    report('stored', stored);
    if (!stored) {
      localStorage.setItem('norv-e2e', 'kept');
      // The music as the game's audio will fetch it, from a secure origin.
      fetch('fresh_powder_avalanche.wav')
        .then((r) => r.arrayBuffer().then((b) => ({ secure: isSecureContext, status: r.status,
          type: r.headers.get('content-type'), bytes: b.byteLength, riff: new TextDecoder().decode(b.slice(0, 4)) })))
        .then((wav) => report('wav', wav), (e) => report('wav', { error: String(e) }))
        .then(() => window.__NORV_SHELL__.window.getCurrentWindow().close());
    }
  }
  return location.href;
})()`;

const results = (shell) => Object.fromEntries(shell.lines
  .map((l) => /CONSOLE LOG result (.*)$/.exec(l.text)).filter(Boolean)
  .map((m) => JSON.parse(m[1])).map(({ name, value }) => [name, value]));

// What the page globals look like after each injected script, in the order
// the scripts run: the same in the top document and in a same-origin subframe.
const EXPECTED_ORDER = (() => {
  const standing = ['__NORV_INTERNALS__'];
  const sets = { 'page_config.js': ['norvConfig', 'norvNativeDownloads'], 'native_handle.js': ['__NORV_NATIVE__'],
    'inject_style.js': ['__NORV_INJECT_STYLE__'], 'local_alias.js': ['__NORV_SHELL__'] };
  return ['page_config.js', 'link_policy.js', 'auth.js', 'frame_links.js', 'native_handle.js', 'inject_style.js',
    'toast.js', 'event.js', 'style.js', 'theme.js', 'local_alias.js']
    .map((name) => { standing.push(...(sets[name] ?? [])); return [name, [...standing]]; });
})();

test('pages get the injected globals and talk to the shell only as the permissions allow', async () => {
  const shell = startShell({ probe: probe({ quit: false }), env: { NORV_PROBE_ORDER: '1' } });
  try {
    // Start-up, the intro and the game page's load on a machine that may be busy.
    await shell.waitForLine(/CONSOLE LOG result \{"name":"frame call"/, 180000);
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
    assert.deepEqual(r.top.order, EXPECTED_ORDER);
    assert.equal(r.agent, JSON.parse(readFileSync('norv.json', 'utf8')).user_agent.windows);
    // Every injected script runs in subframes too: a same-origin frame gets the
    // same globals in the same order, and its calls pass as its top document's.
    assert.deepEqual(r.frame, r.top);
    assert.deepEqual(r['frame call'], { ok: false });

    assert.deepEqual(r.destroy, { error: 'Command window.destroy not allowed by ACL' });
    assert.deepEqual(r.unknown, { error: 'Command no_such_command not allowed by ACL' });
    assert.deepEqual(r.fullscreen, { ok: false });
    assert.deepEqual(r.malformed.ok, { status: 400, text: 'Invalid JSON arguments for command window.theme' });
    await shell.waitForLine(/CONSOLE LOG result \{"name":"bodies"/);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"download with a body"/);
    const answered = { status: 200, text: 'false' };
    assert.deepEqual(results(shell).bodies.ok, { text: answered, bytes: answered, blob: answered, typedBlob: answered,
      bigBlob: answered, form: answered, formWithFile: answered, params: answered });
    const download = results(shell)['download with a body'].ok;
    assert.equal(download.status, 400);
    assert.match(download.text, /^invalid args `params` for command `download_file`/);
    assert.deepEqual(r['missing asset'], { ok: 404 });
    await shell.waitForLine(/CONSOLE LOG result \{"name":"foreign"/);
    assert.deepEqual(results(shell).foreign, { status: 400, text: 'Command window.is_fullscreen not allowed by ACL' });
    await shell.waitForLine(/CONSOLE LOG result \{"name":"long name"/);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"flood"/);
    // An address of 16 MiB is copied a few times on its way: slow on a busy machine.
    await shell.waitForLine(/CONSOLE LOG result \{"name":"too large"/, 120000);
    const after = results(shell);
    assert.deepEqual(after.flood.ok, ['Invalid JSON arguments for command window.theme']);
    assert.deepEqual(after['too large'].ok,
      { status: 400, text: 'Arguments too large for command window.theme: more than 16 MiB' });
    assert.deepEqual(after['long name'].ok,
      { status: 400, text: `Command \ufffd\ufffd${'x'.repeat(98)}\u2026 not allowed by ACL` });
    // The 302 calls the shell could not read are logged a few a second; the
    // rest are counted, a second later. Refused calls are not logged.
    const unreadable = (l) => /^\[Norv\] (Invalid JSON arguments|Arguments too large) for command window\.theme/.test(l.text);
    const leftOut = (l) => Number(/^\[Norv\] (\d+) more calls whose arguments could not be read were not logged$/.exec(l.text)?.[1] ?? 0);
    const logged = () => shell.lines.filter((l) => l.stream === 'stderr' && l.text.startsWith('[Norv] '));
    const told = () => logged().filter(unreadable).length + logged().reduce((sum, l) => sum + leftOut(l), 0);
    await waitFor(() => told() === 302, 'every unreadable call logged or counted', 30000).catch(() => {});
    assert.equal(told(), 302);
    assert.ok(logged().length <= 20, `${logged().length} log lines for 302 calls`);
    assert.deepEqual(logged().filter((l) => !unreadable(l) && !leftOut(l)), []);
  } finally {
    await shell.stop();
  }
});

test('closing through the alias on the game page ends the program with 0, and its storage survives a restart', async () => {
  const home = freshHome();
  const first = startShell({ home, probe: probe({ quit: true }) });
  const { code } = await first.exitedWithin().finally(() => first.stop());
  assert.equal(code, 0);
  assert.equal(results(first).stored, null);
  assert.deepEqual(results(first).wav,
    { secure: true, status: 200, type: 'audio/wav', bytes: 44 + 5530880 * 4, riff: 'RIFF' });
  assert.deepEqual(pageErrors(first), []);
  assert.ok(existsSync(join(home, 'config', 'Murlo Varnek')), "the web view keeps its data in the product's folder");

  const second = startShell({ home, probe: probe({ quit: true }) });
  try {
    await second.waitForLine(/CONSOLE LOG result \{"name":"stored"/);
    assert.equal(results(second).stored, 'kept');
  } finally {
    await second.stop();
  }
});
