// Harness for the injected page scripts in Chromium: a stub of the bridge
// internals object whose calls reach the test through the console (so they
// survive navigations), the page configuration, a chosen platform, and the
// scripts in their injection order, in every frame as the shell adds them.
//
// A context carries base options for every document; a document whose
// address has the query parameter "norvcase" (see caseUrl) takes its own
// configuration, platform and answers from it, so one page can run many
// cases one after the other.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { serve } from './browser.mjs';

// The scripts as the shell carries them: event.js as the build bundles it
// from its modules, the others as they stand in src/inject.
const bundledEvent = resolve(process.env.NORV_BINARY_DIR ?? 'build', 'inject', 'event.js');
const script = (name) => readFileSync(name === 'event.js' ? bundledEvent : new URL(`../../src/inject/${name}`, import.meta.url), 'utf8');
export const SCRIPT_ORDER = ['link_policy.js', 'auth.js', 'frame_links.js', 'native_handle.js', 'inject_style.js',
  'find.js', 'toast.js', 'event.js', 'style.js', 'theme.js', 'local_alias.js'];
const SCRIPTS = Object.fromEntries(SCRIPT_ORDER.map((name) => [name, script(name)]));

// Test pages are passed in the address: /html/<base64url of the body>.
export const htmlPath = (body) => `/html/${Buffer.from(body).toString('base64url')}`;

// A server for such pages; /files/... answers a few bytes of a file, every
// other path an empty page. `hook` may answer a path first.
export function serveFixtures(hook = async () => false) {
  return serve([], async (path, res) => {
    if (await hook(path, res)) return true;
    if (path.startsWith('/html/')) {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end(Buffer.from(path.slice(6), 'base64url').toString());
    } else if (path.startsWith('/files/')) {
      res.writeHead(200, { 'content-type': 'application/octet-stream' });
      res.end('file');
    } else {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end('<!doctype html><title>app page</title>');
    }
    return true;
  });
}

// The embedded window entry, as the shell hands it to pages.
export const SHIPPED_CONFIG = {
  ...JSON.parse(readFileSync(new URL('../../norv.json', import.meta.url), 'utf8')).windows[0], site_styles: true,
};

// WebKitGTK has no user-agent client hints; the other platforms do.
const PLATFORMS = {
  linux: { platform: 'Linux x86_64', hints: undefined },
  windows: { platform: 'Win32', hints: { platform: 'Windows' } },
  mac: { platform: 'MacIntel', hints: { platform: 'macOS' } },
};

// The address of `url` carrying a case's own options.
export function caseUrl(url, options = {}) {
  const address = new URL(url);
  address.searchParams.set('norvcase', Buffer.from(JSON.stringify(options)).toString('base64url'));
  return address.href;
}

// Everything before the page scripts: the options of this document, the
// platform, the stub bridge and the page configuration. answers: command ->
// { reject: text } or { resolve: value }; anything else resolves with null.
// The page's own window.open is recorded as the command "window.open" and
// opens nothing (window.__realOpen still can); with an answer for
// "window.open" it gives a stand-in for a top-level window instead of null:
// the open one of the name asked for, else a new one (its `closed` the test
// may set).
function preludeScript(base, stub) {
  return `(() => {
  const base = ${JSON.stringify(base)};
  const platforms = ${JSON.stringify(PLATFORMS)};
  let own = {};
  try {
    const text = new URLSearchParams(location.search).get('norvcase');
    if (text) own = JSON.parse(atob(text.replace(/-/g, '+').replace(/_/g, '/')));
  } catch (e) { /* no case of its own */ }
  const platform = platforms[own.platform || base.platform];
  const answers = { ...base.answers, ...own.answers };
  Object.defineProperty(Navigator.prototype, 'platform', { get: () => platform.platform, configurable: true });
  Object.defineProperty(Navigator.prototype, 'userAgentData', { get: () => platform.hints, configurable: true });
  if (${stub}) {
    // Told through the console: answering a binding would give the page a
    // user activation, which the frame-link rules look at.
    const debug = console.debug.bind(console);
    const record = (command, args) => {
      debug('__norv_call ' + JSON.stringify({ command, args: args === undefined ? null : args, top: window.top === window }));
    };
    window.__norvRecord = record;
    window.__NORV_INTERNALS__ = {
      invoke: (command, args) => {
        record(command, args);
        const answer = answers[command] || (command === 'window.is_fullscreen' ? { resolve: false } : { resolve: null });
        return 'reject' in answer ? Promise.reject(answer.reject) : Promise.resolve(answer.resolve);
      },
      metadata: { currentWindow: { label: 'norv' } },
    };
    window.__realOpen = window.open;
    // As the engine does: a name that an open stand-in holds reaches it, and
    // any other call makes a new one, on its empty first page.
    const standIns = new Map();
    window.open = function (url, name, specs) {
      record('window.open', { url: url === undefined ? null : String(url), name: name === undefined ? null : name,
        specs: specs === undefined ? null : specs });
      if (!answers['window.open']) return null;
      const target = name === undefined ? '' : String(name);
      const named = target !== '' && target.toLowerCase() !== '_blank';
      if (named && standIns.has(target) && !standIns.get(target).closed) return standIns.get(target);
      const standIn = { closed: false, location: { href: 'about:blank' }, close() { standIn.closed = true; } };
      standIn.top = standIn;
      if (named) standIns.set(target, standIn);
      return standIn;
    };
  }
  // A new page's first empty document is no test page: it gets no settings,
  // so what its scripts log cannot mix with the test page's lines.
  const initial = window.top === window && location.href === 'about:blank' && !window.opener;
  window.norvConfig = initial ? {} : { ...base.config, ...own.config };
  window.norvNativeDownloads = true;
})();`;
}

// A browser context with the page scripts. Its sessions are pages: each
// keeps the bridge calls of its documents, their console lines and page
// errors, and what the browser did since the last goto (main-frame
// navigations, popups and downloads).
export async function scriptedContext(browser, {
  config = {}, platform = 'linux', answers = {}, stub = true, contextOptions = {}, before = [],
} = {}) {
  const fullConfig = { ...SHIPPED_CONFIG, ...config };
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, acceptDownloads: true,
    ...contextOptions });
  // Sites other than the test servers answer with an empty page.
  await context.route(/^https?:\/\/(?!127\.0\.0\.1|localhost)/, (route) =>
    route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>outside</title>' }));
  // One init script in the shell's order (each page script is its own
  // function scope, so joining them changes nothing but the round trips).
  const texts = [preludeScript({ config: fullConfig, platform, answers }, stub), ...before];
  for (const name of SCRIPT_ORDER) {
    if (name === 'find.js') texts.push(`if (window.norvConfig.enable_find === true) {\n${SCRIPTS[name]}\n}`);
    else if (name === 'local_alias.js') texts.push(`if (window.norvConfig.url_type === 'local') {\n${SCRIPTS[name]}\n}`);
    else texts.push(SCRIPTS[name]);
  }
  await context.addInitScript(texts.join('\n;\n'));

  const sessions = [];
  async function session({ clock = false } = {}) {
    const page = await context.newPage();
    const errors = [];
    const calls = [];
    const consoleLines = [];
    const outcomes = [];
    let loaded = false;
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => {
      const text = m.text();
      if (text.startsWith('__norv_call ')) calls.push(JSON.parse(text.slice(12)));
      else {
        consoleLines.push({ type: m.type(), text });
        if (m.type() === 'error') errors.push(text);
      }
    });
    let navigating = false;
    page.on('request', (r) => {
      if (!r.isNavigationRequest() || r.frame() !== page.mainFrame()) return;
      navigating = true;
      if (loaded) outcomes.push(`navigate ${r.url()}`);
    });
    page.on('framenavigated', (frame) => { if (frame === page.mainFrame()) navigating = false; });
    page.on('requestfailed', (r) => { if (r.isNavigationRequest() && r.frame() === page.mainFrame()) navigating = false; });
    page.on('popup', (p) => outcomes.push(`popup ${p.url()}`));
    page.on('download', (d) => outcomes.push(`native-download ${d.suggestedFilename()}`));
    // 'held': the clock stands still from before the load, so the page's
    // timers run only as the test moves it.
    if (clock) await page.clock.install({ time: 0 });
    if (clock === 'held') await page.clock.pauseAt(1000);
    const s = {
      page, context, errors, calls, consoleLines, outcomes,
      // Closing a context while its page navigates can leave the close
      // waiting for good, so a navigation under way ends first.
      settled: async () => {
        await waitFor(() => !navigating, 15000, 'the last navigation').catch(() => {});
        await page.waitForLoadState('load', { timeout: 15000 }).catch(() => {});
      },
      close: async () => { await s.settled(); await context.close(); },
      // Lines the scripts logged with the shell's prefix.
      norvLines: () => consoleLines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text),
      // Forgets what earlier documents did and opens `url` (with the case's
      // own options, when given).
      async goto(url, options) {
        loaded = false;
        for (const list of [errors, calls, consoleLines, outcomes]) list.length = 0;
        // A navigation the previous document started ends first.
        await s.settled();
        await page.goto(options ? caseUrl(url, options) : url);
        // The installed clock runs on while the page loads; from here the
        // test alone moves it.
        if (clock === true) await page.clock.pauseAt(60000);
        loaded = true;
      },
    };
    sessions.push(s);
    return s;
  }
  async function close() {
    await Promise.all(sessions.map((s) => s.settled()));
    await context.close();
  }
  return { context, session, close };
}

// One context and one page at `url`, for a test of its own.
export async function openScripted(browser, url, { clock = false, ...options } = {}) {
  const scripted = await scriptedContext(browser, options);
  const s = await scripted.session({ clock });
  await s.goto(url);
  return s;
}

// Polls `probe` until it gives a truthy value; generous limits for slow machines.
// A probe that never settles counts as a timeout too.
export async function waitFor(probe, timeoutMs = 20000, what = 'condition') {
  const deadline = Date.now() + timeoutMs;
  const late = () => new Error(`timed out waiting for ${what}`);
  for (;;) {
    let timer;
    const expired = new Promise((_, reject) => { timer = setTimeout(() => reject(late()), Math.max(0, deadline - Date.now())); });
    const value = await Promise.race([probe(), expired]).finally(() => clearTimeout(timer));
    if (value) return value;
    if (Date.now() > deadline) throw late();
    await new Promise((r) => setTimeout(r, 25));
  }
}

// The bridge calls of the test other than the ones every page load makes.
export const commandsOf = (calls, ignored = ['set_zoom']) =>
  calls.filter((c) => !ignored.includes(c.command)).map((c) => [c.command, c.args]);
