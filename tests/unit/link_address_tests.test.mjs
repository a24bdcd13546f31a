// The address tests of link_policy.js and auth.js, run in a bare script
// context with a stand-in window: root domains, sized popups, sign-in
// addresses and the internal-address matcher.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const source = (name) => readFileSync(new URL(`../../src/inject/${name}`, import.meta.url), 'utf8');
const SCRIPTS = ['link_policy.js', 'auth.js'].map((name) => new vm.Script(source(name), { filename: name }));

// A window at `href` with `config` as its norvConfig; console lines are kept.
function scriptWindow({ href = 'https://app.example.com/home', config = {}, platform = 'Linux x86_64' } = {}) {
  const logged = [];
  const record = (level) => (...args) => logged.push([level, ...args.map(String)]);
  const win = vm.createContext({
    URL, location: { href }, navigator: { platform, userAgent: '' }, norvConfig: config, addEventListener() {},
    console: { log: record('log'), warn: record('warn'), error: record('error') },
  });
  vm.runInContext('window = this', win);
  for (const script of SCRIPTS) script.runInContext(win);
  return { win, links: win.__NORV_SHARED__.links, auth: win.__NORV_SHARED__.auth, logged };
}

test('root domains keep three labels under a listed two-label suffix', () => {
  const { links } = scriptWindow();
  const cases = [
    ['a.b.c.shop.co.uk', 'shop.co.uk'],
    ['co.uk', 'co.uk'],
    ['localhost', 'localhost'],
    ['192.168.1.20', '1.20'],
    ['WWW.Example.COM', 'example.com'],
    ['news.example.com.', 'example.com'],
    ['someone.github.io', 'someone.github.io'],
    ['docs.example.com.au', 'example.com.au'],
    ['', ''],
  ];
  for (const [host, root] of cases) assert.equal(links.getRootDomain(host), root, host);
});

test('a window.open call asks for a popup window only with a size or the popup feature and an opener', () => {
  const { links } = scriptWindow();
  const cases = [
    ['', 'width=0', false],
    ['', 'width = 500', true],
    ['', 'popup', true],
    ['', 'popup=no,width=500', false],
    ['', 'noopener,width=500', false],
    ['', 'noopener=0,width=500', true],
    ['', 'noreferrer width=500', false],
    ['_self', 'width=500,popup', false],
    ['_TOP', 'popup', false],
    ['win', 'innerHeight=300px', true],
    ['win', 'height=abc', false],
    ['win', 'width=500,width=0', false],
    ['win', 'scrollbars=yes,resizable', false],
    ['win', undefined, false],
    ['win', 42, false],
  ];
  for (const [name, specs, expected] of cases) {
    assert.equal(links.requestsPopupWindow(name, specs), expected, `${name} ${specs}`);
  }
});

test('an empty popup address becomes about:blank; sign-in popups open on every platform, Linux too', () => {
  const { links } = scriptWindow();
  assert.deepEqual([undefined, '', '   ', 'x', null].map(links.normalizePopupUrl), ['about:blank', 'about:blank',
    'about:blank', 'x', null]);
  for (const platform of ['Linux x86_64', 'Win32', 'MacIntel']) {
    assert.equal(scriptWindow({ platform }).links.opensSignInPopups(), true, platform);
  }
});

test('the internal matcher compares hosts and root domains, or uses a valid pattern', () => {
  const { links, logged } = scriptWindow();
  const bySite = links.createInternalUrlMatcher('');
  const cases = [
    ['https://app.example.com/a', 'https://app.example.com/', true],
    ['https://cdn.example.com/a', 'https://app.example.com/', true],
    ['https://example.org/a', 'https://app.example.com/', false],
    ['https://a.shop.co.uk/', 'https://b.shop.co.uk/', true],
    ['https://a.co.uk/', 'https://b.co.uk/', false],
    ['norv://localhost/game.html', 'norv://localhost/index.html', true],
    // A file name is no base: nothing is internal to it.
    ['https://app.example.com/a', 'index.html', false],
    ['mailto:a@example.com', 'about:blank', false],
    ['not an address', 'https://app.example.com/', false],
  ];
  for (const [url, base, expected] of cases) assert.equal(bySite(url, base), expected, `${url} on ${base}`);
  const byPattern = links.createInternalUrlMatcher('^https://docs\\.');
  assert.equal(byPattern('https://docs.other.org/x', 'https://app.example.com/'), true);
  assert.equal(byPattern('https://app.example.com/x', 'https://app.example.com/'), false);
  assert.deepEqual(logged, []);
});

test('an invalid pattern logs once per matcher and falls back to the site comparison', () => {
  const { links, logged } = scriptWindow();
  const matcher = links.createInternalUrlMatcher('(unclosed');
  assert.equal(matcher('https://cdn.example.com/', 'https://app.example.com/'), true);
  assert.equal(matcher('https://example.org/', 'https://app.example.com/'), false);
  assert.equal(logged.length, 1);
  assert.equal(logged[0][0], 'warn');
  assert.equal(logged[0][1], '[Norv] Invalid internal_url_regex pattern:');
  links.createInternalUrlMatcher('[');
  assert.equal(logged.length, 2);
});

test('sign-in addresses: provider hosts always, sign-in paths only when they sign in to this site', () => {
  const { win, logged } = scriptWindow({ config: { url: 'https://app.example.com/' } });
  const cases = [
    ['https://accounts.google.com/anything', true],
    ['https://accounts.google.de/x', true],
    ['https://accounts.google.co.jp/x', true],
    ['https://accounts.google.company/x', false],
    ['https://login.microsoftonline.com/common', true],
    ['https://appleid.apple.com/auth/authorize', true],
    ['https://appleid.apple.com/account', false],
    ['https://www.facebook.com/v19.0/dialog/oauth?x=1', true],
    ['https://facebook.com/dialog/oauth', true],
    ['https://www.facebook.com/someone', false],
    ['https://acme.okta.com/', true],
    ['https://www.okta.com/', false],
    // Another site's login page is an ordinary link...
    ['https://forum.other.org/login', false],
    // ...unless it carries a sign-in parameter or returns to this site.
    ['https://forum.other.org/login?client_id=abc', true],
    ['https://forum.other.org/login?next=https%3A%2F%2Fapp.example.com%2Fback', true],
    ['https://forum.other.org/login?next=https%253A%252F%252Fapp.example.com%252F', true],
    ['https://forum.other.org/login?next=https%3A%2F%2Felsewhere.net%2F', false],
    ['https://sso.other.org/saml2/acs', false],
    ['https://sso.other.org/saml2/acs?SAMLRequest=x', true],
    ['https://app.example.com/signin', true],
    ['https://id.example.com/oauth2/authorize', true],
    ['https://app.example.com/adfs/ls/', true],
    ['https://app.example.com/loginpage', false],
    // The rules never look at the query or the fragment.
    ['https://forum.other.org/page?path=/login', false],
    ['https://forum.other.org/page#/login', false],
    ['http://[broken', false],
  ];
  for (const [url, expected] of cases) assert.equal(win.matchesAuthUrl(url), expected, url);
  // Logged by origin and path only.
  const detected = logged.filter((l) => l[1] === '[Norv] OAuth URL detected:').map((l) => l[2]);
  assert.ok(detected.includes('https://forum.other.org/login'));
  assert.ok(detected.every((text) => !/[?#]/.test(text)), detected.join('\n'));
  assert.equal(win.isAuthLink('https://forum.other.org/login?client_id=1'), true);
  assert.equal(win.isAuthPopup('https://example.org/', 'oauth'), true);
  assert.equal(win.isAuthPopup('https://example.org/', 'OAuth'), false);
  assert.equal(win.isAuthPopup('https://example.org/', 'popup'), false);
});

test('a given base names the site; the scripts run once per document and the page may replace the globals', () => {
  const { win, auth } = scriptWindow({ href: 'https://other.org/' });
  assert.equal(win.matchesAuthUrl('/login', 'https://shop.example.com/'), true);
  assert.equal(win.matchesAuthUrl('https://x.net/login', 'https://shop.example.com/'), false);
  const before = win.__NORV_SHARED__.links;
  for (const script of SCRIPTS) script.runInContext(win);
  assert.equal(win.__NORV_SHARED__.links, before);
  vm.runInContext('window.matchesAuthUrl = () => "page"; window.__NORV_SHARED__ = null', win);
  assert.equal(win.matchesAuthUrl(), 'page');
  assert.equal(win.__NORV_SHARED__.auth, auth, 'the private namespace stays');
  assert.equal(auth.isAuthLink('https://accounts.google.com/'), true);
});
