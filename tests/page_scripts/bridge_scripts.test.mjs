// The injected bridge scripts in Chromium, in their injection order, over a
// stub of the bridge internals object that records every call.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { serve, launchBrowser, openPage } from '../support/browser.mjs';

const script = (name) => readFileSync(new URL(`../../src/inject/${name}`, import.meta.url), 'utf8');
const ORDER = ['native_handle.js', 'inject_style.js', 'toast.js', 'local_alias.js'].map(script);

// The label is read through a getter so a test can change it between calls.
const STUB = `window.__stubLabel = 'norv'; window.__calls = [];
window.__NORV_INTERNALS__ = {
  invoke: (command, args) => { window.__calls.push([command, args]); return Promise.resolve('done'); },
  metadata: { currentWindow: { get label() { return window.__stubLabel; } } },
};`;

const PAGES = {
  '/plain.html': { body: '<!doctype html><html><head></head><body></body></html>' },
  // Style elements are blocked here; constructable sheets are not.
  '/csp.html': { body: '<!doctype html><html><head></head><body></body></html>', csp: "style-src 'none'" },
};

let server, browser;
before(async () => {
  server = await serve([], async (path, res) => {
    const page = PAGES[path];
    if (!page) return false;
    res.writeHead(200, { 'content-type': 'text/html', ...(page.csp ? { 'content-security-policy': page.csp } : {}) });
    res.end(page.body);
    return true;
  });
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await server?.close(); });

async function open(path, { stub = true, clock = false } = {}) {
  const opened = await openPage(browser);
  if (clock) await opened.page.clock.install({ time: 0 });
  if (stub) await opened.page.addInitScript(STUB);
  for (const text of ORDER) await opened.page.addInitScript(text);
  await opened.page.goto(server.origin + path);
  // The installed clock runs on while the page loads; from here the test
  // alone moves it.
  if (clock) await opened.page.clock.pauseAt(60000);
  return opened;
}

test('the native handle is one frozen, fixed property with exactly its members', async () => {
  const { context, page, errors } = await open('/plain.html');
  const shape = await page.evaluate(() => {
    const d = Object.getOwnPropertyDescriptor(window, '__NORV_NATIVE__');
    const h = d.value;
    const win = h.window.getCurrentWindow();
    let strictThrows = false;
    try { (() => { 'use strict'; h.core.invoke = null; })(); } catch { strictThrows = true; }
    window.__NORV_NATIVE__ = null;
    return {
      descriptor: [d.writable, d.enumerable, d.configurable],
      keys: Object.keys(h).sort(),
      windowKeys: Object.keys(win).sort(),
      frozen: [h, h.core, h.window, h.shell, win].every(Object.isFrozen),
      sameWindow: h.window.getCurrentWindow() === win,
      stillThere: window.__NORV_NATIVE__ === h,
      strictThrows,
      // Not on a local-origin page: no alias.
      alias: '__NORV_SHELL__' in window ? 'set' : 'unset',
      absent: [h.process, h.app, win.destroy].map((v) => typeof v),
    };
  });
  assert.deepEqual(shape.descriptor, [false, false, false]);
  assert.deepEqual(shape.keys, ['core', 'shell', 'window']);
  assert.deepEqual(shape.windowKeys, ['close', 'isFullscreen', 'maximize', 'minimize', 'setFullscreen', 'setResizable',
    'startDragging', 'theme', 'toggleMaximize']);
  assert.equal(shape.frozen, true);
  assert.equal(shape.sameWindow, true);
  assert.equal(shape.stillThere, true);
  assert.equal(shape.strictThrows, true);
  assert.equal(shape.alias, 'unset');
  assert.deepEqual(shape.absent, ['undefined', 'undefined', 'undefined']);
  // A second run in the same document changes nothing.
  assert.equal(await page.evaluate((text) => { const before = window.__NORV_NATIVE__; eval(text); return window.__NORV_NATIVE__ === before; },
    ORDER[0]), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('every member sends its command with the label read at call time', async () => {
  const { context, page } = await open('/plain.html');
  const calls = await page.evaluate(async () => {
    const h = window.__NORV_NATIVE__;
    const w = h.window.getCurrentWindow();
    await w.close(); await w.startDragging(); await w.isFullscreen(); await w.setFullscreen();
    await w.setFullscreen(false); await w.toggleMaximize(); await w.maximize(); await w.minimize();
    await w.setResizable(true); await w.theme(); await h.shell.open('https://a.test/', 'firefox');
    window.__stubLabel = 'norv-popup-3';
    await w.close();
    await h.core.invoke('download_file', { params: {} }, { headers: {} });
    return window.__calls;
  });
  const label = { label: 'norv' };
  assert.deepEqual(calls, [
    ['window.close', label], ['window.start_dragging', label], ['window.is_fullscreen', label],
    ['window.set_fullscreen', label], ['window.set_fullscreen', { label: 'norv', value: false }],
    ['window.toggle_maximize', label], ['window.maximize', label], ['window.minimize', label],
    ['window.set_resizable', { label: 'norv', value: true }], ['window.theme', label],
    ['shell.open', { path: 'https://a.test/', with: 'firefox' }],
    ['window.close', { label: 'norv-popup-3' }],
    ['download_file', { params: {} }],
  ]);
  await context.close();
});

test('without the bridge internals every call rejects and nothing throws', async () => {
  const { context, page } = await open('/plain.html', { stub: false });
  const outcome = await page.evaluate(async () => {
    const h = window.__NORV_NATIVE__;
    const results = [];
    for (const call of [() => h.core.invoke('x'), () => h.window.getCurrentWindow().close(), () => h.shell.open('a')]) {
      const promise = call();
      results.push(await promise.then(() => 'resolved', (e) => `${e instanceof Error} ${e.message}`));
    }
    return results;
  });
  assert.deepEqual(outcome, Array(3).fill('true [Norv] native bridge unavailable'));
  await context.close();
});

test('the style injector reuses ids and falls back to adopted sheets under a blocking policy', async () => {
  const plain = await open('/plain.html');
  const reuse = await plain.page.evaluate(() => {
    const inject = window.__NORV_INJECT_STYLE__;
    const first = inject('body { color: red }', 'x');
    const second = inject('body { color: blue }', 'x');
    first.remove();
    const third = inject('body { color: green }', 'x');
    return [first === second, second.textContent, third !== first, third.tagName];
  });
  assert.deepEqual(reuse, [true, 'body { color: red }', true, 'STYLE']);
  await plain.context.close();

  const blocked = await open('/csp.html');
  const kinds = await blocked.page.evaluate(() => {
    const inject = window.__NORV_INJECT_STYLE__;
    const kind = (r) => (r instanceof CSSStyleSheet ? 'sheet' : r.isConnected ? 'element' : 'detached');
    const adopted = inject('body { margin: 3px }', 'a');
    return {
      plain: kind(adopted),
      again: inject('body { margin: 4px }', 'a') === adopted,
      leftover: document.querySelectorAll('style').length,
      imports: [
        '@import url(x.css); body {}', '@IMPORT "x.css";', '@\\69mport "x.css";', '@im\\port "x.css";',
      ].map((css) => kind(inject(css))),
      notImports: ['/* @import "x.css"; */ body {}', 'body::after { content: "@import" }', '@importance {}']
        .map((css) => kind(inject(css))),
    };
  });
  assert.equal(kinds.plain, 'sheet');
  assert.equal(kinds.again, true);
  assert.equal(kinds.leftover, 0);
  assert.deepEqual(kinds.imports, ['element', 'element', 'element', 'element']);
  assert.deepEqual(kinds.notImports, ['sheet', 'sheet', 'sheet']);
  await blocked.context.close();
});

test('toasts fade on their own timers and an action toast sends its command on every click', async () => {
  const { context, page } = await open('/plain.html', { clock: true });
  await page.evaluate(() => { window.norvToast('saved <b>file</b>'); });
  await page.clock.runFor(1000);
  await page.evaluate(() => { window.norvToast('done', 'reveal_download'); });
  const state = () => page.evaluate(() => [...document.body.children].map((d) => [d.textContent, d.style.opacity]));
  assert.deepEqual(await state(), [['saved file', ''], ['done', '']]);
  await page.clock.runFor(2000);  // 3.0 s after the first
  assert.deepEqual(await state(), [['saved file', '0'], ['done', '']]);
  await page.clock.runFor(500);
  assert.deepEqual(await state(), [['done', '']]);
  await page.click('text=done');
  await page.click('text=done');
  await page.clock.runFor(3600);  // 6.1 s after the action toast
  assert.deepEqual(await state(), [['done', '0']]);
  await page.clock.runFor(500);
  assert.deepEqual(await state(), []);
  assert.deepEqual(await page.evaluate(() => window.__calls), [['reveal_download', undefined], ['reveal_download', undefined]]);
  await context.close();
});
