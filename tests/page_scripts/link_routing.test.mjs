// Link, popup and sign-in routing of the page scripts in Chromium over a stub
// bridge: what a click or a window.open call turns into (a shell command, a
// navigation, a popup, the web view's own download, or nothing).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/browser.mjs';
import { scriptedContext, openScripted, waitFor, commandsOf, htmlPath, serveFixtures } from '../support/page_scripts.mjs';

let app, other, browser;
before(async () => {
  // Two origins: the application's and a foreign one for frames.
  [app, other] = await Promise.all([serveFixtures(), serveFixtures()]);
  other.origin = other.origin.replace('127.0.0.1', 'localhost');
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await app?.close(); await other?.close(); });

const webConfig = () => ({ url: `${app.origin}/`, url_type: 'web' });
const STAMP = /image-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z\./;

// One line per outcome: bridge commands first, then what the browser did.
function describe(calls, outcomes) {
  const lines = commandsOf(calls).map(([command, args]) => {
    if (command === 'shell.open') return `shell ${args.path}`;
    if (command === 'download_file') return `download ${args.params.url} ${args.params.filename.replace(STAMP, 'image-STAMP.')}`;
    if (command === 'window.open') return `open ${args.url} ${args.name}${args.specs ? ` ${args.specs}` : ''}`;
    return [command, JSON.stringify(args)].join(' ');
  });
  return [...lines, ...outcomes.map((o) => o.replace(/^popup .*/, 'popup'))];
}

// Waits for as many outcomes as expected (or, expecting none, a quiet second
// and a half), then a little longer so that one more would show too.
async function settle(session, expected) {
  const seen = () => commandsOf(session.calls).length + session.outcomes.length;
  if (expected > 0) await waitFor(() => seen() >= expected, 15000).catch(() => {});
  else await new Promise((r) => setTimeout(r, 1500));
  await new Promise((r) => setTimeout(r, 300));
  return describe(session.calls, session.outcomes);
}

// Runs `check(session, case)` over the cases on a few pages of one context;
// gives the cases whose outcome or page errors differ from what they expect.
async function runCases(cases, check, pages = 4) {
  const scripted = await scriptedContext(browser, { config: webConfig() });
  const queue = [...cases];
  const wrong = [];
  await Promise.all(Array.from({ length: pages }, async () => {
    const session = await scripted.session();
    session.page.on('popup', (popup) => popup.close().catch(() => {}));
    for (let c = queue.shift(); c; c = queue.shift()) {
      const got = await check(session, c);
      const { expect, extra, ...name } = c;
      if (JSON.stringify(got) !== JSON.stringify(expect) || session.errors.length) {
        wrong.push({ case: name, got, expect, errors: [...session.errors] });
      }
    }
  }));
  await scripted.close();
  return wrong;
}

const options = ({ config, platform, answers }) => ({ config, platform, answers });

const anchorPage = ({ href, target, download, extra = '' }) => `<!doctype html><body>
<a id="link" ${href === undefined ? '' : `href="${href}"`} ${target ? `target="${target}"` : ''}
 ${download === undefined ? '' : `download="${download}"`}>the link</a>${extra}</body>`;

test('link clicks by address, target, modifiers, configuration and platform', async () => {
  const APP = app.origin;
  const pageHandler = `<script>document.getElementById('link').addEventListener('click', () => window.__norvRecord('page-click', null));</script>`;
  const cases = [
    { href: 'https://example.org/page', expect: ['shell https://example.org/page'] },
    { href: `${APP}/next.html`, expect: [`navigate ${APP}/next.html`] },
    { href: '/next.html', expect: [`navigate ${APP}/next.html`] },
    { href: 'https://example.org/page', target: '_blank', expect: ['shell https://example.org/page'] },
    { href: 'https://example.org/page', target: '_blank', extra: pageHandler, expect: ['shell https://example.org/page'] },
    // _new lets the page's own handlers run.
    { href: 'https://example.org/page', target: '_new', extra: pageHandler, expect: ['shell https://example.org/page', 'page-click null'] },
    { href: `${APP}/next.html`, target: '_blank', extra: pageHandler, expect: ['page-click null', `navigate ${APP}/next.html`] },
    { href: `${APP}/next.html`, target: '_blank', config: { new_window: true }, expect: [`open ${APP}/next.html _blank`] },
    { href: 'https://example.org/page', config: { force_internal_navigation: true }, expect: ['navigate https://example.org/page'] },
    { href: 'https://example.org/page', target: '_blank', config: { force_internal_navigation: true },
      expect: ['navigate https://example.org/page'] },
    { href: 'https://docs.example.org/x', config: { internal_url_regex: '^https://docs\\.example\\.org/' },
      expect: ['navigate https://docs.example.org/x'] },
    { href: 'mailto:team@example.org', expect: ['shell mailto:team@example.org'] },
    { href: 'tel:+15550100', target: '_blank', expect: ['shell tel:+15550100'] },
    { href: 'mailto:team@example.org', config: { force_internal_navigation: true }, expect: ['navigate mailto:team@example.org'] },
    { href: 'mailto:team@example.org', extra: `<script>document.getElementById('link').onclick = (e) => e.preventDefault();</script>`,
      expect: [] },
    { href: `${APP}/next.html`, modifiers: ['Control'], expect: [`shell ${APP}/next.html`] },
    { href: `${APP}/next.html`, button: 'middle', expect: [`shell ${APP}/next.html`] },
    { href: `${APP}/next.html`, modifiers: ['Meta'], platform: 'mac', expect: [`shell ${APP}/next.html`] },
    { href: 'javascript:void 0', expect: [] },
    // Only web, mail and telephone addresses go to the system's handler.
    { href: 'ftp://example.org/f', expect: [] },
    { href: '#section', expect: [] },
    // Sign-in addresses stay in the window.
    { href: 'https://accounts.google.com/o/oauth2/auth?client_id=1', expect: ['navigate https://accounts.google.com/o/oauth2/auth?client_id=1'] },
    // With new_window a sign-in address opens in a sized popup, or in place when the popup is refused, and
    // in place on macOS.
    { href: 'https://accounts.google.com/x', target: '_blank', config: { new_window: true }, answers: { 'window.open': {} },
      expect: ['open https://accounts.google.com/x _blank width=1200,height=800,scrollbars=yes,resizable=yes'] },
    { href: 'https://accounts.google.com/x', config: { new_window: true },
      expect: ['open https://accounts.google.com/x _blank width=1200,height=800,scrollbars=yes,resizable=yes',
        'navigate https://accounts.google.com/x'] },
    { href: 'https://accounts.google.com/x', config: { new_window: true }, platform: 'mac',
      expect: ['navigate https://accounts.google.com/x'] },
    // The address is given during the click by the page itself.
    { href: undefined, target: '_blank', extra: `<script>document.getElementById('link').addEventListener('click',
      (e) => { e.currentTarget.href = 'https://example.org/late'; });</script>`, expect: ['shell https://example.org/late'] },
    { href: 'https://example.org/page', target: 'side', expect: ['popup'] },
    // Files and media.
    { href: 'https://example.org/report.pdf?x=1', expect: ['download https://example.org/report.pdf?x=1 report.pdf'] },
    { href: 'https://example.org/download/latest', expect: ['download https://example.org/download/latest image-STAMP.png'] },
    { href: 'https://example.org/a.b/page', expect: ['shell https://example.org/a.b/page'] },
    { href: 'https://example.org/photo.png', expect: ['navigate https://example.org/photo.png'] },
    { href: 'https://example.org/photo.png?download', expect: ['navigate https://example.org/photo.png?download'] },
    { href: 'https://example.org/file.bin', download: 'f.bin', expect: ['download https://example.org/file.bin f.bin'] },
    { href: `${APP}/files/a.zip`, expect: ['native-download a.zip'] },
    { href: `${APP}/files/page.html`, download: 'p.html', expect: ['native-download p.html'] },
    // A relative path that starts with "data" is an ordinary address.
    { href: 'data/x.pdf', expect: ['native-download x.pdf'] },
  ];
  assert.deepEqual(await runCases(cases, async (s, c) => {
    await s.goto(app.origin + htmlPath(anchorPage(c)), options(c));
    await s.page.click('#link', { modifiers: c.modifiers, button: c.button });
    return settle(s, c.expect.length);
  }), []);
});

test('window.open by address, name, features, configuration and platform', async () => {
  const APP = app.origin;
  // "open ..." is a call that reached the engine's window.open; the shell
  // opens a new window only with new_window, for a width and a height, or
  // for about:blank. Any other call without a name or with "_blank" gets no
  // window and does not reach the engine; one under another name does, and
  // gets the window of that name, or none when the engine made a new one.
  const cases = [
    { args: [], expect: ['null', 'open about:blank null'] },
    { args: ['   '], expect: ['null', 'open about:blank null'] },
    { args: ['about:blank#x', 'w'], expect: ['null', 'open about:blank#x w'] },
    { args: ['javascript:void 0'], expect: ['null'] },
    { args: ['#part'], expect: ['self #part'] },
    { args: [`${APP}/next.html`], expect: ['self', `navigate ${APP}/next.html`] },
    { args: ['/next.html'], expect: ['self', `navigate ${APP}/next.html`] },
    // A sized popup of the own site is a real popup; a width alone is no size.
    { args: [`${APP}/next.html`, 'x', 'width=500,height=400'], answers: { 'window.open': {} },
      expect: ['window', `open ${APP}/next.html x width=500,height=400`] },
    { args: [`${APP}/next.html`, '', 'width=500'], answers: { 'window.open': {} },
      expect: ['self', `navigate ${APP}/next.html`] },
    { args: [`${APP}/next.html`, 'x', 'width=500'], answers: { 'window.open': {} },
      expect: ['self', `open ${APP}/next.html x width=500`, `navigate ${APP}/next.html`] },
    { args: [`${APP}/next.html`], config: { new_window: true }, expect: ['null', `open ${APP}/next.html null`] },
    { args: ['https://example.org/'], expect: ['null', 'shell https://example.org/'] },
    { args: ['https://example.org/'], config: { force_internal_navigation: true }, expect: ['null'] },
    { args: ['https://example.org/', '_BLANK', ' innerWidth = 300\tINNERHEIGHT=200px '],
      config: { force_internal_navigation: true }, expect: ['null', 'open https://example.org/ _BLANK  innerWidth = 300\tINNERHEIGHT=200px '] },
    { args: ['https://example.org/', '', 'width=0,height=300'], config: { force_internal_navigation: true }, expect: ['null'] },
    { args: ['https://example.org/', '', 'width=1e3,height=+2'], config: { force_internal_navigation: true },
      expect: ['null', 'open https://example.org/  width=1e3,height=+2'] },
    { args: ['https://example.org/'], config: { force_internal_navigation: true, new_window: true },
      expect: ['null', 'open https://example.org/ null'] },
    // A name that a frame of the page holds goes to that frame; the window's own name to itself; a name
    // no window holds makes a new window.
    { args: ['https://example.org/', 'side'], frame: 'side', config: { force_internal_navigation: true },
      expect: ['null', 'open https://example.org/ side'] },
    { args: ['https://example.org/', 'other'], frame: 'side', config: { force_internal_navigation: true },
      expect: ['null', 'open https://example.org/ other'] },
    { args: ['https://example.org/', 'me'], name: 'me', config: { force_internal_navigation: true },
      expect: ['null', 'open https://example.org/ me'] },
    // Sign-in popups open as popups; a refused one falls back to the current window, and on macOS a sign-in
    // address opens in the current window.
    { args: ['https://accounts.google.com/x', 'g', 'width=500,height=600'],
      answers: { 'window.open': {} }, expect: ['window', 'open https://accounts.google.com/x g width=500,height=600'] },
    { args: ['https://example.org/cb', 'oauth'], answers: { 'window.open': {} },
      expect: ['self', 'open https://example.org/cb oauth', 'navigate https://example.org/cb'] },
    { args: ['https://accounts.google.com/x', 'g'], expect: ['self', 'open https://accounts.google.com/x g', 'navigate https://accounts.google.com/x'] },
    { args: ['https://accounts.google.com/x', 'g'], config: { force_internal_navigation: true },
      expect: ['self', 'open https://accounts.google.com/x g', 'navigate https://accounts.google.com/x'] },
    // A name this document gave a window reaches it again while it stands.
    { args: ['https://accounts.google.com/x', 'signin'], before: ['https://accounts.google.com/x', 'signin', 'width=500,height=600'],
      answers: { 'window.open': {} },
      expect: ['window', 'open https://accounts.google.com/x signin width=500,height=600', 'open https://accounts.google.com/x signin'] },
    { args: ['https://accounts.google.com/x', 'signin'], before: ['https://accounts.google.com/x', 'signin', 'width=500,height=600'],
      closeBefore: true, answers: { 'window.open': {} },
      expect: ['self', 'open https://accounts.google.com/x signin width=500,height=600', 'open https://accounts.google.com/x signin',
        'navigate https://accounts.google.com/x'] },
    // A session store that fails changes nothing.
    { args: ['https://accounts.google.com/x', 'signin', 'scrollbars=yes'], failingStore: true,
      expect: ['self', 'open https://accounts.google.com/x signin scrollbars=yes', 'navigate https://accounts.google.com/x'] },
    { args: ['https://accounts.google.com/x', 'signin', 'width=500,height=600'], failingStore: true, answers: { 'window.open': {} },
      expect: ['window', 'open https://accounts.google.com/x signin width=500,height=600'] },
    { args: ['https://accounts.google.com/x', '_blank'], expect: ['self', 'navigate https://accounts.google.com/x'] },
    { args: ['https://accounts.google.com/signin'], platform: 'mac', expect: ['self', 'navigate https://accounts.google.com/signin'] },
    { args: ['http://[broken'], expect: ['null', 'open http://[broken null'] },
  ];
  assert.deepEqual(await runCases(cases, async (s, c) => {
    await s.goto(`${APP}/start.html`, options(c));
    const result = await s.page.evaluate(({ args, frame, name, before, closeBefore, failingStore }) => {
      // The tab's session store outlives the cases' documents.
      sessionStorage.clear();
      if (failingStore) {
        for (const method of ['getItem', 'setItem']) {
          Storage.prototype[method] = () => { throw new DOMException('The operation is insecure.', 'SecurityError'); };
        }
      }
      if (before) {
        const first = window.open(...before);
        if (closeBefore) first.closed = true;
      }
      if (frame) {
        const f = document.createElement('iframe');
        f.name = frame;
        document.body.appendChild(f);
      }
      if (name) window.name = name;
      const opened = window.open(...args);
      if (opened === window) return location.hash ? `self ${location.hash}` : 'self';
      return opened === null ? 'null' : 'window';
    }, c);
    return [result, ...(await settle(s, c.expect.length - 1))];
  }), []);
});

// A page with a frame of another origin; the frame's page is given.
const framedPage = (frameBody) => `<!doctype html><body><p>top</p>
<iframe id="f" src="${other.origin}${htmlPath(frameBody)}" style="width:600px;height:300px"></iframe></body>`;

test('a frame hands external links to the top window only while the user acts in it', async () => {
  const frameBody = `<!doctype html><body>
<a id="tel" href="tel:+15550100">call</a>
<a id="ext" href="https://example.org/from-frame">external</a>
<a id="own" href="${app.origin}/next.html" target="_blank">own site</a>
<button id="js" onclick="parent.postMessage({ type: 'norv:frame-external-link', url: 'javascript:alert(1)' }, '*')">js</button>
<button id="spam" onclick="for (let i = 0; i < 10; i++) parent.postMessage({ type: 'norv:frame-external-link', url: 'https://example.org/' + i }, '*')">spam</button>
<button id="signin" onclick="parent.postMessage({ type: 'norv:frame-external-link', url: 'https://accounts.google.com/x' }, '*')">sign in</button>
<script>
  // Unasked, at load: no user is acting.
  parent.postMessage({ type: 'norv:frame-external-link', url: 'https://example.org/unasked' }, '*');
</script></body>`;
  const s = await openScripted(browser, app.origin + htmlPath(framedPage(frameBody)), { config: webConfig() });
  const frame = s.page.frameLocator('#f');
  const shellCalls = () => commandsOf(s.calls).filter(([c]) => c === 'shell.open').map(([, a]) => a.path);
  // Waits for the count of opened addresses to reach `count`; when the click
  // should open nothing, a quiet second and a half.
  const clickAndSettle = async (selector, count) => {
    const before = shellCalls().length;
    await frame.locator(selector).click();
    if (count > before) await waitFor(() => shellCalls().length >= count, 15000).catch(() => {});
    else await new Promise((r) => setTimeout(r, 1500));
    await new Promise((r) => setTimeout(r, 300));
  };
  await clickAndSettle('#tel', 1);
  await clickAndSettle('#ext', 2);
  await clickAndSettle('#js', 2);
  await clickAndSettle('#signin', 2);
  // The own site's address is external to a frame of another origin, but
  // the top window never opens its own site outside.
  await clickAndSettle('#own', 2);
  await new Promise((r) => setTimeout(r, 1000));
  await clickAndSettle('#spam', 5);
  assert.deepEqual(shellCalls(), ['tel:+15550100', 'https://example.org/from-frame', 'https://example.org/0',
    'https://example.org/1', 'https://example.org/2']);
  assert.ok(s.calls.filter((c) => c.command === 'shell.open').every((c) => c.top), 'only the top window opens');
  assert.deepEqual(s.outcomes, []);
  assert.deepEqual(s.errors, []);
  await s.close();
});

test('frame messages from a window that is not a nested frame are ignored', async () => {
  const s = await openScripted(browser, `${app.origin}/start.html`, { config: webConfig() });
  // A popup of the page posts to its opener while the user clicks in it.
  const popupBody = `<!doctype html><button id="b" onclick="opener.postMessage({ type: 'norv:frame-external-link',
    url: 'https://example.org/from-popup' }, '*')">send</button>`;
  const [popup] = await Promise.all([
    s.context.waitForEvent('page'),
    s.page.evaluate((path) => { window.__realOpen(path, 'p', 'width=400,height=300'); }, htmlPath(popupBody)),
  ]);
  await popup.waitForLoadState();
  await popup.click('#b');
  // The page itself posting the message is no frame either.
  await s.page.mouse.click(10, 10);
  await s.page.evaluate(() => window.postMessage({ type: 'norv:frame-external-link', url: 'https://example.org/self' }, '*'));
  await new Promise((r) => setTimeout(r, 800));
  assert.deepEqual(commandsOf(s.calls), []);
  await s.close();
});
