// Keyboard shortcuts, zoom per origin, the clipboard fixes, the context menu
// and theme following of the page scripts, in Chromium over a stub bridge.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/browser.mjs';
import { scriptedContext, openScripted, waitFor, commandsOf, htmlPath, serveFixtures } from '../support/page_scripts.mjs';

let app, other, browser;
before(async () => {
  [app, other] = await Promise.all([serveFixtures(), serveFixtures()]);
  other.origin = other.origin.replace('127.0.0.1', 'localhost');
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await app?.close(); await other?.close(); });

const quiet = (ms = 400) => new Promise((r) => setTimeout(r, ms));
const label = { label: 'norv' };

test('shortcuts send their commands unless disabled; the clipboard fixes stay', async () => {
  const scripted = await scriptedContext(browser, { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
  const s = await scripted.session();
  const page = `${app.origin}${htmlPath('<!doctype html><body><input id="field" value="some text"></body>')}`;
  const cases = [
    ['Control+w', [['window.close', label]]],
    ['F11', [['window.is_fullscreen', label], ['window.set_fullscreen', { label: 'norv', value: true }]]],
    ['Control+Equal', [['set_zoom', { percent: 110 }]]],
    ['Control+Minus', [['set_zoom', { percent: 100 }]]],
    ['Control+BracketLeft', [['webview_navigate', { action: 'back' }]]],
    ['Control+r', [['webview_navigate', { action: 'reload' }]]],
    ['Alt+ArrowLeft', [['webview_navigate', { action: 'back' }]]],
    ['Alt+ArrowRight', [['webview_navigate', { action: 'forward' }]]],
    ['Control+Shift+H', [['webview_navigate', { action: 'home' }]]],
    ['Control+q', [['quit_app', null]]],
    // Only Alt: Alt with Shift is no shortcut.
    ['Alt+Shift+ArrowLeft', []],
  ];
  const pressed = async (key) => {
    const before = s.calls.length;
    await s.page.keyboard.press(key);
    await quiet();
    return commandsOf(s.calls.slice(before), []);
  };
  const wrong = [];
  for (const disabled of [false, true]) {
    await s.goto(page, { config: { disabled_web_shortcuts: disabled } });
    await s.page.evaluate(() => localStorage.clear());
    for (const [key, expected] of cases) {
      const got = await pressed(key);
      const want = disabled ? [] : expected;
      if (JSON.stringify(got) !== JSON.stringify(want)) wrong.push({ key, disabled, got, want });
    }
    // Still there with shortcuts off: select all and copy in a text field.
    await s.page.focus('#field');
    await s.page.keyboard.press('Control+a');
    await s.page.keyboard.press('Control+c');
    const copied = await s.page.evaluate(() => navigator.clipboard.readText());
    if (copied !== 'some text') wrong.push({ disabled, copied });
  }
  // A page popup has no home; a page that takes Ctrl+W itself keeps it.
  await s.goto(page, { config: { page_popup: true } });
  if ((await pressed('Control+Shift+H')).length) wrong.push('home in a popup');
  await s.goto(`${app.origin}${htmlPath(`<!doctype html><script>
    addEventListener('keydown', (e) => { if (e.ctrlKey && e.key === 'w') e.preventDefault(); });</script>`)}`);
  if ((await pressed('Control+w')).length) wrong.push('close taken by the page');
  assert.deepEqual(wrong, []);
  assert.deepEqual(s.errors, []);
  await scripted.close();
});

test('a refused navigation command falls back to the page; Ctrl+L copies the address', async () => {
  const s = await openScripted(browser, `${app.origin}/first.html`, {
    answers: { webview_navigate: { reject: 'Command webview_navigate not allowed by ACL' } },
    contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] },
  });
  await s.page.keyboard.press('Control+l');
  await waitFor(() => s.page.evaluate(() => navigator.clipboard.readText().then((t) => t === location.href)));
  await s.page.keyboard.press('Control+r');
  await waitFor(() => s.outcomes.length, 15000, 'the reload');
  assert.deepEqual(s.outcomes, [`navigate ${app.origin}/first.html`]);
  await s.close();
});

test('zoom is kept per origin and sent as stored', async () => {
  const scripted = await scriptedContext(browser);
  const s = await scripted.session();
  const zooms = () => s.calls.filter((c) => c.command === 'set_zoom').map((c) => c.args.percent);
  const stored = () => s.page.evaluate(() => localStorage.getItem('htmlZoom'));
  const press = async (key, count = 1) => {
    for (let i = 0; i < count; i += 1) await s.page.keyboard.press(key);
    await quiet();
  };

  // Nothing stored: the default zoom applies, and nothing is stored for it.
  await s.goto(`${app.origin}/a.html`);
  await waitFor(() => zooms().length);
  assert.deepEqual(zooms(), [100]);
  assert.equal(await stored(), null);
  await press('Control+Equal', 3);
  assert.deepEqual(zooms(), [100, 110, 120, 130]);
  assert.equal(await stored(), '130%');
  await press('Control+Digit0');
  assert.equal(await stored(), '100%');

  await s.page.evaluate(() => localStorage.setItem('htmlZoom', '30%'));
  await press('Control+Minus');
  assert.equal(await stored(), '30%');
  assert.equal(zooms().at(-1), 30);

  // Stored beyond the shell's range: sent as stored, kept as stored.
  await s.page.evaluate(() => localStorage.setItem('htmlZoom', '250%'));
  await s.goto(`${app.origin}/a.html`);
  await waitFor(() => zooms().length);
  assert.deepEqual(zooms(), [250]);
  assert.equal(await stored(), '250%');
  await press('Control+Equal');
  assert.deepEqual(zooms(), [250, 200]);

  // Another origin without a stored zoom resets the web view to the default
  // (the configured one is stored for it); a frame never sets the zoom.
  const framed = `<!doctype html><iframe src="${app.origin}/a.html"></iframe>`;
  await s.goto(`${other.origin}${htmlPath(framed)}`, { config: { zoom: 150 } });
  await waitFor(() => zooms().length);
  await quiet();
  assert.deepEqual(s.calls.filter((c) => c.command === 'set_zoom'), [{ command: 'set_zoom', args: { percent: 150 }, top: true }]);
  assert.equal(await stored(), '150%');
  assert.deepEqual(s.errors, []);
  await scripted.close();
});

test('a window without decorations gets a drag strip at the top only', async () => {
  const framed = `<!doctype html><body><iframe id="f" src="${app.origin}/inner.html"></iframe></body>`;
  const s = await openScripted(browser, `${app.origin}${htmlPath(framed)}`, { config: { hide_window_decorations: true } });
  const strip = await s.page.$('#norv-top-dom');
  assert.ok(strip, 'the top document has the strip');
  assert.equal(await s.page.frameLocator('#f').locator('#norv-top-dom').count(), 0);
  // The style rule comes with the site styles; here the strip is given a size.
  await s.page.evaluate(() => { document.getElementById('norv-top-dom').style.cssText = 'position:fixed;top:0;left:0;width:100%;height:20px'; });
  await s.page.mouse.move(300, 10);
  await s.page.mouse.down();
  await s.page.mouse.up();
  await s.page.mouse.dblclick(300, 10);
  await waitFor(() => commandsOf(s.calls).some(([c]) => c === 'window.set_fullscreen'));
  assert.deepEqual(commandsOf(s.calls).map(([c]) => c), ['window.start_dragging', 'window.start_dragging',
    'window.is_fullscreen', 'window.set_fullscreen']);
  assert.deepEqual(s.errors, []);
  await s.close();
});

test('a paste is never doubled: the key-up pastes only when the web view did not', async () => {
  const scripted = await scriptedContext(browser, { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
  const s = await scripted.session();
  const fields = `<!doctype html><body><input id="plain"><textarea id="area"></textarea>
    <input id="blocked"><input id="box" type="checkbox">
    <script>document.getElementById('blocked').addEventListener('keydown', (e) => e.preventDefault());</script></body>`;
  await s.goto(`${app.origin}${htmlPath(fields)}`);
  await s.page.evaluate(() => navigator.clipboard.writeText('hello'));
  for (const id of ['plain', 'area', 'blocked']) {
    await s.page.focus(`#${id}`);
    await s.page.keyboard.press('Control+v');
  }
  await waitFor(() => s.page.inputValue('#blocked'));
  await quiet();
  assert.deepEqual(await s.page.evaluate(() => ['plain', 'area', 'blocked'].map((id) => document.getElementById(id).value)),
    ['hello', 'hello', 'hello']);
  assert.deepEqual(s.errors, []);
  await scripted.close();
});

test('the context menu offers its items on links and media only', async () => {
  const scripted = await scriptedContext(browser, { contextOptions: { permissions: ['clipboard-read', 'clipboard-write'] } });
  const s = await scripted.session();
  const body = `<!doctype html><body style="margin:0">
    <p id="para">Plain words.</p>
    <a id="page" href="https://example.org/about">about</a>
    <a id="archive" href="https://example.org/files/pack.zip">pack</a>
    <img id="pic" src="/files/pic.png" width="40" height="40">
    <div id="tile" style="width:40px;height:40px;background-image:url('/files/tile.png')"><span id="inner">x</span></div>
    <a id="corner" href="https://example.org/corner" style="position:fixed;right:0;bottom:0">corner</a></body>`;
  await s.goto(`${app.origin}${htmlPath(body)}`);
  const menuAt = async (selector) => {
    await s.page.keyboard.press('Escape');
    await s.page.click(selector, { button: 'right' });
    return s.page.evaluate(() => {
      const menu = document.getElementById('norv-context-menu');
      if (!menu) return null;
      const r = menu.getBoundingClientRect();
      return { items: [...menu.children].map((c) => c.textContent), inside: r.right <= innerWidth && r.bottom <= innerHeight };
    });
  };
  assert.equal(await menuAt('#para'), null);
  assert.deepEqual((await menuAt('#page')).items, ['Copy Address', 'Open in Browser']);
  assert.deepEqual((await menuAt('#archive')).items, ['Download File', 'Copy Address', 'Open in Browser']);
  assert.deepEqual((await menuAt('#pic')).items, ['Download Image', 'Copy Address', 'Open in Browser']);
  assert.deepEqual((await menuAt('#inner')).items, ['Download Image', 'Copy Address', 'Open in Browser']);
  assert.deepEqual(await menuAt('#corner'), { items: ['Copy Address', 'Open in Browser'], inside: true });

  // The items act; Escape and a click elsewhere hide the menu.
  await menuAt('#page');
  await s.page.click('#norv-context-menu >> text=Open in Browser');
  await menuAt('#archive');
  await s.page.click('#norv-context-menu >> text=Download File');
  await menuAt('#tile');
  await s.page.click('#norv-context-menu >> text=Copy Address');
  await waitFor(() => commandsOf(s.calls).length >= 2);
  assert.deepEqual(commandsOf(s.calls).map(([c, a]) => [c, a.path ?? a.params.url]), [
    ['shell.open', 'https://example.org/about'], ['download_file', 'https://example.org/files/pack.zip']]);
  assert.equal(await s.page.evaluate(() => navigator.clipboard.readText()), '/files/tile.png');
  await menuAt('#page');
  await s.page.keyboard.press('Escape');
  assert.equal(await s.page.$('#norv-context-menu'), null);
  assert.deepEqual(s.errors, []);
  await scripted.close();

  const chinese = await openScripted(browser, `${app.origin}${htmlPath(body)}`, { contextOptions: { locale: 'zh-CN' } });
  await chinese.page.click('#archive', { button: 'right' });
  assert.deepEqual(await chinese.page.$$eval('#norv-context-menu > div', (items) => items.map((i) => i.textContent)),
    ['下载文件', '复制地址', '浏览器打开']);
  await chinese.close();
});

test('theme markers of the top document reach the shell; a theme without one sends nothing', async () => {
  const themes = (s) => s.calls.filter((c) => c.command === 'update_theme_mode').map((c) => c.args.mode);
  // The game page's light theme: body classes, no data-theme.
  const game = `<!doctype html><html><body class="modern light w10 gnome gnomeg"><canvas id="c"></canvas></body></html>`;
  const s = await openScripted(browser, `${app.origin}${htmlPath(game)}`, { clock: 'held' });
  await s.page.clock.runFor(499);
  assert.deepEqual(themes(s), []);
  await s.page.clock.runFor(1);
  await waitFor(() => themes(s).length);
  assert.deepEqual(themes(s), ['light']);
  // To a dark theme without a marker: nothing; then to a marked dark theme.
  await s.page.evaluate(() => { document.body.className = 'modern w10 gnomed'; });
  await s.page.clock.runFor(1000);
  await quiet();
  assert.deepEqual(themes(s), ['light']);
  await s.page.evaluate(() => { document.documentElement.dataset.theme = 'dark'; });
  await s.page.clock.runFor(199);
  await quiet();
  assert.deepEqual(themes(s), ['light']);
  await s.page.clock.runFor(1);
  await waitFor(() => themes(s).length === 2);
  // A change inside the page is no theme change.
  await s.page.evaluate(() => { document.getElementById('c').className = 'light'; });
  await s.page.clock.runFor(1000);
  await quiet();
  assert.deepEqual(themes(s), ['light', 'dark']);
  await s.close();

  const cases = [
    ['<html class="light dark">', 'dark'],
    ['<html style="color-scheme: dark">', 'dark'],
    ['<html data-theme="light">', 'light'],
    ['<html class="Light">', null],
    // A frame's marker says nothing about the window.
    [`<html><body><iframe src="${other.origin}${htmlPath('<body class="dark">')}"></iframe>`, null],
  ];
  const scripted = await scriptedContext(browser);
  const page = await scripted.session({ clock: 'held' });
  for (const [markup, expected] of cases) {
    await page.goto(`${app.origin}${htmlPath(`<!doctype html>${markup}<p>x</p>`)}`);
    await page.page.clock.runFor(600);
    await quiet();
    assert.deepEqual(page.calls.filter((c) => c.command === 'update_theme_mode').map((c) => c.args.mode),
      expected ? [expected] : [], markup);
  }
  await scripted.close();
});

test('pages with the same global names, their own window.open, bad addresses and a bad pattern', async () => {
  const body = `<!doctype html><head><script>
    let matchesAuthUrl = 1; const isAuthLink = 2; function isAuthPopup() { return 'page'; }
    var getRootDomain = 3; let hasImmersiveHeader = 4; const setZoom = 5; function handleExternalLink() {}
    let __norvNotificationClick = 6; var norvFind = 7; let routeFrameLink = 8;
    window.open = function (url) { window.__norvRecord('page-open', String(url)); return null; };
  </script></head><body>
    <a id="bad" href="http://[::1">bad</a><a id="ext" href="https://example.org/">ext</a>
    <a id="mail" href="mailto:a@example.org">mail</a></body>`;
  const s = await openScripted(browser, `${app.origin}${htmlPath(body)}`,
    { config: { url: `${app.origin}/`, url_type: 'web', internal_url_regex: '(' } });
  await s.page.click('#ext');
  const opened = await s.page.evaluate(() => window.open('https://example.org/x'));
  await s.page.evaluate(() => window.open('about:blank'));
  await waitFor(() => commandsOf(s.calls).length >= 3);
  await quiet();
  assert.equal(opened, null);
  assert.deepEqual(commandsOf(s.calls), [['shell.open', { path: 'https://example.org/' }],
    ['shell.open', { path: 'https://example.org/x' }], ['page-open', 'about:blank']]);
  assert.equal(s.norvLines().length, 1);
  assert.match(s.norvLines()[0], /^\[Norv\] Invalid internal_url_regex pattern: SyntaxError: Invalid regular expression/);
  // The mailto route makes its own matcher: one more line for that click.
  await s.page.click('#mail');
  await waitFor(() => commandsOf(s.calls).length >= 4);
  assert.equal(s.norvLines().length, 2);
  // An address that does not parse is left to the browser.
  await s.page.click('#bad');
  await quiet();
  assert.equal(commandsOf(s.calls).length, 4);
  assert.deepEqual(s.errors, []);
  await s.close();
});
