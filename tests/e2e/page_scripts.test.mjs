// The page scripts in the real window: links to the system's handler (a
// stand-in registered for mailto: and tel: in the test's own XDG folders),
// sign-in popups that answer their opener and are reached again by name (also
// once sent back to about:blank; once closed, they are not sought again),
// popups drawn white unless their page says otherwise, a popup flood held to
// its bound, Ctrl+= zooming the web view, the game's light theme reaching the
// window, and page notifications and download links reaching a private
// session bus and a loopback server.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import http from 'node:http';
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, freshHome, downloadHome, findWindow, windowGeometry, pageErrors, pageResults as results, reportScript as report } from '../support/shell.mjs';
import { startHttpServer } from '../support/http_server.mjs';
import { startSessionBus } from '../support/session_bus.mjs';
import { configFile } from '../support/desktop.mjs';
import { until } from '../support/wait.mjs';
import { regionOnceShown, colourAt, sameColour } from '../support/screen.mjs';

// A home whose default handler for mailto: and tel: writes the address it is
// given to opened.txt.
function homeWithHandlerStandIn() {
  const home = freshHome();
  const opened = join(home, 'opened.txt');
  const handler = join(home, 'handler.sh');
  mkdirSync(join(home, 'data', 'applications'), { recursive: true });
  mkdirSync(join(home, 'config'), { recursive: true });
  writeFileSync(handler, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(handler, 0o755);
  writeFileSync(join(home, 'data', 'applications', 'norv-stand-in.desktop'), ['[Desktop Entry]', 'Type=Application',
    'Name=Stand-in', `Exec=${handler} %u`, 'MimeType=x-scheme-handler/mailto;x-scheme-handler/tel;', 'NoDisplay=true', ''].join('\n'));
  writeFileSync(join(home, 'config', 'mimeapps.list'), ['[Default Applications]',
    'x-scheme-handler/mailto=norv-stand-in.desktop', 'x-scheme-handler/tel=norv-stand-in.desktop', ''].join('\n'));
  return { home, opened: () => (existsSync(opened) ? readFileSync(opened, 'utf8').trim().split('\n') : []) };
}

const click = (x, y) => execFileSync('xdotool', ['mousemove', String(x), String(y), 'click', '1'], { timeout: 15000 });

// The application's site on loopback, each path answered with the page
// `pageFor(path)` gives.
async function appSite(pageFor) {
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html' });
    res.end(pageFor(req.url));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const port = server.address().port;
  return { server, port, app: `http://127.0.0.1:${port}/app.html` };
}

// The application's site with a sign-in page of its own, and the address of
// that page's step `n`.
async function signInSite() {
  const site = await appSite((url) => (url.startsWith('/oauth/') ? '<!doctype html><title>Sign in</title><p>sign in</p>'
    : '<!doctype html><title>App</title><p>app</p>'));
  return { ...site, step: (n) => `http://127.0.0.1:${site.port}/oauth/authorize?step=${n}` };
}

// Probe helpers for sign-in popups, after `report`: `what(got, popup)`
// names what a window.open call gave; `whenLoaded(popup, address, then)`
// calls `then` once the popup has loaded `address` (resolved against the
// page's).
const popupProbe = report + String.raw`
const what = (got, popup) => (got === null ? 'none' : got === window ? 'this window' : got === popup ? 'the popup' : 'a window');
const whenLoaded = (popup, address, then) => {
  const href = new URL(address, location.href).href;
  const wait = setInterval(() => {
    try {
      if (popup.location.href !== href || popup.document.readyState !== 'complete') return;
    } catch (e) {
      return;
    }
    clearInterval(wait);
    then();
  }, 50);
};
`;

// A fresh home whose configuration opens the shell on `app`.
function appHome(app) {
  const home = freshHome();
  return { home, config: configFile(home, (doc, entry) => { entry.url = app; entry.url_type = 'web'; }) };
}

test('a mailto link and a tel link in a subframe reach the system handler', async () => {
  const { home, opened } = homeWithHandlerStandIn();
  // On the game page: a mail link at the top left and, below it, a frame
  // whose only content is a telephone link.
  const probe = report + String.raw`(() => {
    if (location.pathname !== '/game.html') return location.href;
    const mail = document.createElement('a');
    mail.href = 'mailto:team@example.org?subject=Hi';
    mail.textContent = 'mail';
    mail.style.cssText = 'position:fixed;left:0;top:0;width:200px;height:100px;z-index:2147483647;display:block;background:#fc0';
    document.body.appendChild(mail);
    const frame = document.createElement('iframe');
    frame.srcdoc = '<a href="tel:+15550100" style="display:block;width:200px;height:100px;background:#0cf">call</a>';
    frame.style.cssText = 'position:fixed;left:0;top:150px;width:300px;height:150px;z-index:2147483647;border:0';
    frame.onload = () => report('ready', true);
    document.body.appendChild(frame);
    return location.href;
  })()`;
  const shell = startShell({ home, probe });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"ready"/);
    const { X, Y } = windowGeometry(findWindow('Murlo Varnek'));
    click(X + 100, Y + 50);
    await until(() => opened().length === 1, 'the mail address');
    click(X + 100, Y + 200);
    await until(() => opened().length === 2, 'the telephone address');
    assert.deepEqual(opened(), ['mailto:team@example.org?subject=Hi', 'tel:+15550100']);
    assert.deepEqual(pageErrors(shell), []);
    assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
  } finally {
    await shell.stop();
  }
});

test('a sign-in popup answers its opener and closes itself; a sized window.open of the own site opens a popup', async () => {
  // The application's site, and a sign-in page of another site, as a
  // provider's would be: it hands its answer to the page that opened it
  // and closes.
  const { server, port, app } = await appSite((url) => url.startsWith('/oauth/') ? '<!doctype html><title>Sign in</title><script>'
    + 'window.opener.postMessage({ signedIn: location.href }, "*"); window.close();</script>'
    : '<!doctype html><title>App</title><p>app</p>');
  const signIn = `http://localhost:${port}/oauth/authorize?client_id=murlo`;
  const { home, config } = appHome(app);
  const probe = report + String.raw`(() => {
    if (location.href !== '${app}' || window.opener || window.__opened) return location.href;
    window.__opened = true;
    window.addEventListener('message', (e) => {
      report('answer', { origin: e.origin, data: e.data });
      const wait = setInterval(() => {
        if (!signIn.closed) return;
        clearInterval(wait);
        report('sign-in closed', true);
        const own = window.open('${app}?own', 'x', 'width=500,height=400');
        report('own site', own !== null && own !== window);
      }, 50);
    });
    const signIn = window.open('${signIn}', 'signin', 'width=500,height=600');
    report('sign-in', signIn !== null && signIn !== window);
    return location.href;
  })()`;
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"own site"/);
    await shell.waitForLine(new RegExp(`^load finished norv-popup-2 ${app.replace(/[.?]/g, '\\$&')}\\?own `));
    const r = results(shell);
    assert.equal(r['sign-in'], true, 'the sign-in address opened a popup');
    assert.deepEqual(r.answer, { origin: new URL(signIn).origin, data: { signedIn: signIn } });
    assert.equal(r['sign-in closed'], true);
    assert.equal(r['own site'], true);
    assert.ok(shell.lines.some((l) => l.text.startsWith(`load finished norv-popup-1 ${signIn} `)));
    assert.deepEqual(shell.lines.filter((l) => /^load finished norv /.test(l.text)).map((l) => l.text.split(' ')[3]),
      ['about:blank', app], 'the main window stays on its page');
  } finally {
    await shell.stop();
    server.close();
  }
});

test('popups are white unless their page says otherwise: one its opener writes into shows its text, an empty one and one whose page never ends are white, a faint see-through tint shows over white, a dark one leaves its opener white, also one on its opener\'s address', async () => {
  // A dark page, a page that never finishes (its start arrives, its end
  // never does), a page tinted faintly grey by a see-through background, and
  // the application's page, which turns itself black in a popup.
  const stalled = [];
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    if (req.url === '/dark') res.end('<!doctype html><title>Dark</title><body style="background:#000;color:#fff"><p>dark page</p>');
    else if (req.url === '/stalled') {
      // Past the engine's content sniffing, which waits for 512 bytes.
      res.write(`<!doctype html><title>Stalled</title><p>still loading</p><!--${' '.repeat(2048)}-->`);
      stalled.push(res);
    }
    else if (req.url === '/tint') res.end('<!doctype html><title>Tint</title><style>html { background: rgba(0,0,0,0.06) }</style><p>tinted page</p>');
    else res.end(`<!doctype html><title>App</title><script>
      if (window.opener) { document.title = 'Same'; document.documentElement.style.background = '#000'; }
      </script><p>app</p>`);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const app = `http://127.0.0.1:${server.address().port}/app.html`;
  const { home, config } = appHome(app);
  // Apart from each other and from the main window's lower right corner.
  const probe = report + String.raw`(() => {
    if (location.href !== '${app}' || window.opener || window.__opened) return location.href;
    window.__opened = true;
    const at = (left, top) => 'width=400,height=300,left=' + left + ',top=' + top;
    const written = window.open('', 'written', at(0, 0));
    written.document.write('<!doctype html><title>Written</title><p style="margin:8px;font:bold 40px sans-serif">Loading...</p>');
    written.document.close();
    window.open('about:blank', 'empty', at(420, 0)).document.title = 'Empty';
    window.open('/stalled', 'stalled', at(840, 0));
    window.open('/dark', 'dark', at(0, 340));
    window.open('/tint', 'tint', at(420, 340));
    window.open(location.href, 'same', at(840, 340));
    return location.href;
  })()`;
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
  const white = [255, 255, 255];
  const black = [0, 0, 0];
  const corner = (region) => colourAt(region, region.x + region.width - 5, region.y + region.height - 5);
  const picture = (title, box, shows) => regionOnceShown(findWindow(title), box, shows);
  const popup = { x: 0, y: 0, width: 400, height: 300 };
  const darkPixels = (region) => {
    let dark = 0;
    for (let i = 0; i < region.rgb.length; i += 3) if (region.rgb[i] + region.rgb[i + 1] + region.rgb[i + 2] < 150) dark += 1;
    return dark;
  };
  try {
    await shell.waitForLine(/^load finished norv-popup-6 /);
    // The written text, "Loading...", lies in the popup's top left corner:
    // a few dark pixels on white.
    const readable = (r) => darkPixels(r) > 200 && darkPixels(r) < 0.1 * r.width * r.height;
    const written = await picture('Written', popup, (r) => sameColour(corner(r), white) && readable(r));
    assert.deepEqual(corner(written), white, 'the written popup is white');
    assert.ok(readable(written), `its text shows dark on white (${darkPixels(written)} dark pixels)`);
    for (const title of ['Empty', 'Stalled']) {
      assert.deepEqual(corner(await picture(title, popup, (r) => sameColour(corner(r), white))), white, `${title} is white`);
    }
    assert.deepEqual(corner(await picture('Dark', popup, (r) => sameColour(corner(r), black))), black,
      'a page with a dark background of its own is dark');
    // 6% black over the engine's white.
    const tint = [240, 240, 240];
    const tinted = corner(await picture('Tint', popup, (r) => sameColour(corner(r), tint, 2)));
    assert.ok(sameColour(tinted, tint, 2), `a see-through background is drawn over white (${tinted})`);
    assert.deepEqual(corner(await picture('Same', popup, (r) => sameColour(corner(r), black))), black,
      'a popup on its opener\'s address takes its own page\'s colour');
    // The main window's page has no background of its own, whatever its popups reported.
    const main = await picture('Murlo Varnek', { x: 1180, y: 700, width: 100, height: 100 }, (r) => sameColour(corner(r), white));
    assert.deepEqual(corner(main), white, 'the opener stays white');
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
    for (const res of stalled) res.destroy();
    server.close();
  }
});

test('a named sign-in window is reached again by its name in the same document and after the page reloads, also once the page sent it back to about:blank: the steps load in the popup, the page stays', async () => {
  // Step 1 opens the sized popup "signin", step 2 asks for "signin" unsized
  // in the same document; the page reloads and asks for step 3 under the
  // same name, which only an earlier document gave. Sending the popup back
  // to about:blank (a sign-in reset), the page does so by its address before
  // step 2 and with window.open before the reload.
  for (const resets of [false, true]) {
    const { server, app, step } = await signInSite();
    const { home, config } = appHome(app);
    const probe = popupProbe + String.raw`(() => {
      if (location.href !== '${app}' || window.opener) return location.href;
      const state = sessionStorage.getItem('signin');
      if (state === 'reloaded') {
        sessionStorage.setItem('signin', 'done');
        report('step 3', what(window.open('/oauth/authorize?step=3', 'signin')));
      }
      if (state) return location.href;
      sessionStorage.setItem('signin', 'started');
      const popup = window.open('/oauth/authorize?step=1', 'signin', 'width=500,height=600');
      report('step 1', what(popup));
      const sentBack = (send, then) => {
        if (!${resets}) return then();
        send();
        whenLoaded(popup, 'about:blank', then);
      };
      whenLoaded(popup, '/oauth/authorize?step=1', () => sentBack(() => { popup.location.href = 'about:blank'; }, () => {
        report('step 2', what(window.open('/oauth/authorize?step=2', 'signin'), popup));
        whenLoaded(popup, '/oauth/authorize?step=2', () => sentBack(() => {
          report('sent back', what(window.open('about:blank', 'signin'), popup));
        }, () => {
          sessionStorage.setItem('signin', 'reloaded');
          location.reload();
        }));
      }));
      return location.href;
    })()`;
    const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
    try {
      await shell.waitForLine(/CONSOLE LOG result \{"name":"step 2"/);
      assert.deepEqual([results(shell)['step 1'], results(shell)['step 2']], ['a window', 'the popup'],
        `in the same document${resets ? ', sent back by its address' : ''}`);
      await shell.waitForLine(/CONSOLE LOG result \{"name":"step 3"/);
      // Step 3 loads somewhere: in the popup, or (the fault) over the page.
      const line = await shell.waitForLine(/^load finished \S+ \S+step=3 /);
      const r = results(shell);
      assert.deepEqual([r['sent back'], r['step 3']], [resets ? 'the popup' : undefined, 'a window'],
        `after the reload${resets ? ', sent back by window.open' : ''}`);
      assert.equal(line.split(' ')[2], 'norv-popup-1', 'step 3 loaded in the sign-in popup');
      const loads = (label) => shell.lines.filter((l) => l.text.startsWith(`load finished ${label} `)).map((l) => l.text.split(' ')[3]);
      assert.deepEqual(loads('norv-popup-1').filter((u) => u !== 'about:blank'), [step(1), step(2), step(3)]);
      assert.deepEqual(loads('norv'), ['about:blank', app, app], 'the page stays where it was');
      assert.deepEqual(pageErrors(shell), []);
    } finally {
      await shell.stop();
      server.close();
    }
  }
});

test('a sign-in window that was closed is not sought again by its name: the next unsized call loads in the window itself, in the same document and after a reload', async () => {
  const { server, app, step } = await signInSite();
  const { home, config } = appHome(app);
  // Step 1 opens the sized popup "signin", which is closed; step 2 asks for
  // "signin" unsized in the same document. Back on the page, step 3 opens
  // the popup again and it is closed; the page reloads and step 4 asks for
  // "signin" unsized.
  const probe = popupProbe + String.raw`(() => {
    if (window.opener || location.protocol !== 'http:') return location.href;
    const state = sessionStorage.getItem('closing');
    const openAndClose = (n, then) => {
      const popup = window.open('/oauth/authorize?step=' + n, 'signin', 'width=500,height=600');
      report('step ' + n, what(popup));
      whenLoaded(popup, '/oauth/authorize?step=' + n, () => {
        popup.close();
        const closed = setInterval(() => {
          if (!popup.closed) return;
          clearInterval(closed);
          then();
        }, 50);
      });
    };
    if (location.href === '${app}' && !state) {
      sessionStorage.setItem('closing', 'first');
      openAndClose(1, () => report('step 2', what(window.open('/oauth/authorize?step=2', 'signin'))));
    } else if (location.href === '${step(2)}' && state === 'first') {
      sessionStorage.setItem('closing', 'back');
      location.href = '${app}';
    } else if (location.href === '${app}' && state === 'back') {
      sessionStorage.setItem('closing', 'reloading');
      openAndClose(3, () => location.reload());
    } else if (location.href === '${app}' && state === 'reloading') {
      sessionStorage.setItem('closing', 'done');
      report('step 4', what(window.open('/oauth/authorize?step=4', 'signin')));
    }
    return location.href;
  })()`;
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"step 2"/);
    assert.deepEqual([results(shell)['step 1'], results(shell)['step 2']], ['a window', 'this window'],
      'closed in the same document');
    await shell.waitForLine(/CONSOLE LOG result \{"name":"step 4"/);
    const r = results(shell);
    assert.deepEqual([r['step 3'], r['step 4']], ['a window', 'this window'], 'closed, then reloaded');
    await shell.waitForLine(new RegExp(`^load finished norv ${step(4).replace(/[.?]/g, '\\$&')} `));
    const loads = shell.lines.filter((l) => /^load finished /.test(l.text)).map((l) => l.text.split(' ').slice(2, 4))
      .filter(([, url]) => url !== 'about:blank');
    assert.deepEqual(loads.filter(([label]) => label !== 'norv'), [['norv-popup-1', step(1)], ['norv-popup-2', step(3)]],
      'a popup for steps 1 and 3 alone');
    assert.deepEqual(loads.filter(([label]) => label === 'norv').map(([, url]) => url), [app, step(2), app, app, step(4)],
      'steps 2 and 4 loaded in the window itself');
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
    server.close();
  }
});

test('a named unsized sign-in call loads in the window itself on a page that holds a frame of another origin', async () => {
  const { server, port, app } = await appSite((url) => (url.startsWith('/frame') ? '<!doctype html><script>window.name = "widget";</script><p>widget</p>'
    : '<!doctype html><title>App</title><p>app</p>'));
  const signIn = `http://127.0.0.1:${port}/login?client_id=murlo`;
  const { home, config } = appHome(app);
  // An embedded widget of another origin, whose name the page cannot read.
  const probe = report + String.raw`(() => {
    if (location.href !== '${app}' || window.opener || window.__framed) return location.href;
    window.__framed = true;
    const frame = document.createElement('iframe');
    frame.src = 'http://localhost:${port}/frame.html';
    frame.onload = () => {
      const got = window.open('/login?client_id=murlo', 'signin', 'scrollbars=yes');
      report('sign-in', got === null ? 'none' : got === window ? 'this window' : 'a window');
    };
    document.body.appendChild(frame);
    return location.href;
  })()`;
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"sign-in"/);
    assert.equal(results(shell)['sign-in'], 'this window');
    await shell.waitForLine(new RegExp(`^load finished norv ${signIn.replace(/[.?]/g, '\\$&')} `));
    const loads = shell.lines.filter((l) => /^load finished /.test(l.text)).map((l) => l.text.split(' ').slice(2, 4));
    assert.deepEqual(loads.filter(([label]) => label !== 'norv'), [], 'no popup opened');
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
    server.close();
  }
});

test('a sign-in window that closed after its opener reloaded is not sought by its name: the next unsized call loads in the window itself', async () => {
  // The sign-in page greets the page that opened it once that page has
  // reloaded, and closes itself when that page answers.
  const { server, port, app } = await appSite((url) => (url.startsWith('/oauth/') ? '<!doctype html><title>Sign in</title>'
    + '<script>addEventListener("message", (e) => { if (e.data === "close") close(); });'
    + ' const wait = setInterval(() => { try { if (!opener.__reloaded) return; } catch (e) { return; }'
    + ' clearInterval(wait); opener.postMessage("hello", "*"); }, 50);</script>'
    : '<!doctype html><title>App</title><p>app</p>'));
  const step = (n) => `http://127.0.0.1:${port}/oauth/authorize?step=${n}`;
  const { home, config } = appHome(app);
  const probe = popupProbe + String.raw`(() => {
    if (location.href !== '${app}' || window.opener) return location.href;
    const state = sessionStorage.getItem('stale');
    if (!state) {
      sessionStorage.setItem('stale', 'opened');
      const popup = window.open('/oauth/authorize?step=1', 'signin', 'width=500,height=600');
      report('step 1', what(popup));
      whenLoaded(popup, '/oauth/authorize?step=1', () => location.reload());
    } else if (state === 'opened') {
      sessionStorage.setItem('stale', 'done');
      addEventListener('message', (e) => {
        if (e.data !== 'hello') return;
        const popup = e.source;
        popup.postMessage('close', '*');
        const closed = setInterval(() => {
          if (!popup.closed) return;
          clearInterval(closed);
          report('step 2', what(window.open('/oauth/authorize?step=2', 'signin')));
        }, 50);
      });
      window.__reloaded = true;
    }
    return location.href;
  })()`;
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"step 2"/);
    const r = results(shell);
    assert.deepEqual([r['step 1'], r['step 2']], ['a window', 'this window']);
    await shell.waitForLine(new RegExp(`^load finished norv ${step(2).replace(/[.?]/g, '\\$&')} `));
    const loads = shell.lines.filter((l) => /^load finished /.test(l.text)).map((l) => l.text.split(' ').slice(2, 4))
      .filter(([, url]) => url !== 'about:blank');
    assert.deepEqual(loads.filter(([label]) => label !== 'norv'), [['norv-popup-1', step(1)]], 'a popup for step 1 alone');
    assert.deepEqual(loads.filter(([label]) => label === 'norv').map(([, url]) => url), [app, app, step(2)],
      'step 2 loaded in the window itself');
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
    server.close();
  }
});

test('named unsized calls under names no window holds get no window and hold no place: a sized popup opens after 25 of them', async () => {
  const { server, port, app } = await appSite(() => '<!doctype html><title>App</title><p>app</p>');
  const home = freshHome();
  const config = configFile(home, (doc, entry) => {
    entry.url = app;
    entry.url_type = 'web';
    entry.force_internal_navigation = true;
  });
  // Each call reaches the engine, which makes a window under the new name
  // that the shell would refuse; the page closes it at once.
  const probe = report + String.raw`(() => {
    if (location.href !== '${app}' || window.opener || window.__asked) return location.href;
    window.__asked = true;
    let given = 0;
    for (let i = 0; i < 25; i += 1) if (window.open('http://localhost:${port}/elsewhere.html?' + i, 'named' + i) !== null) given += 1;
    report('named', given);
    const started = Date.now();
    const retry = setInterval(() => {
      const sized = window.open('${app}?sized', 'x', 'width=500,height=400');
      if (!sized && Date.now() - started < 60000) return;
      clearInterval(retry);
      report('sized', sized !== null);
    }, 100);
    return location.href;
  })()`;
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"sized"/, 90000);
    const r = results(shell);
    assert.deepEqual([r.named, r.sized], [0, true]);
    await shell.waitForLine(new RegExp(`^load finished norv-popup-1 ${app.replace(/[.?]/g, '\\$&')}\\?sized `));
    const loads = shell.lines.filter((l) => /^load finished /.test(l.text)).map((l) => l.text.split(' ').slice(2, 4))
      .filter(([, url]) => url !== 'about:blank');
    assert.deepEqual(loads, [['norv', app], ['norv-popup-1', `${app}?sized`]]);
    assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
    server.close();
  }
});

test('a page asking for 120 popups without a click gets at most 20, also from a frame of another origin; closing some frees places; the shell and its page live on', async () => {
  const { server, port, app } = await appSite((url) => url.startsWith('/flood-frame') ? '<!doctype html><script>let n = 0;'
    + 'for (let i = 0; i < 20; i += 1) if (window.open("about:blank")) n += 1;'
    + 'parent.postMessage({ framed: n }, "*");</script>'
    : '<!doctype html><title>App</title><p>app</p>');
  const { home, config } = appHome(app);
  const probe = report + String.raw`(() => {
    if (location.href !== '${app}' || window.opener || window.__flooded) return location.href;
    window.__flooded = true;
    const popups = [];
    for (let i = 0; i < 100; i += 1) {
      const w = window.open('about:blank');
      if (w) popups.push(w);
    }
    report('top', popups.length);
    addEventListener('message', (e) => {
      if (!e.data || e.data.framed === undefined) return;
      report('frame', e.data.framed);
      setTimeout(() => {
        report('standing', popups.filter((w) => !w.closed).length);
        // A popup's own requests count against the window that opened it.
        report('from a popup', popups[19].open('about:blank') === null ? 'none' : 'a window');
        // Five closed: once the shell has closed their windows, five more
        // open, and no sixth.
        popups.slice(0, 5).forEach((w) => w.close());
        const again = [];
        const started = Date.now();
        const retry = setInterval(() => {
          const w = window.open('about:blank');
          if (w) again.push(w);
          if (again.length < 5 && Date.now() - started < 60000) return;
          clearInterval(retry);
          report('again', { opened: again.length, sixth: window.open('about:blank') !== null, page: document.title });
        }, 100);
      }, 2000);
    });
    const frame = document.createElement('iframe');
    frame.src = 'http://localhost:${port}/flood-frame.html';
    document.body.appendChild(frame);
    return location.href;
  })()`;
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"again"/, 120000);
    const r = results(shell);
    assert.deepEqual([r.top, r.frame, r.standing, r['from a popup']], [20, 0, 20, 'none'],
      'the first 20 open and stand; the rest get no window');
    assert.deepEqual(r.again, { opened: 5, sixth: false, page: 'App' });
    assert.equal(shell.child.exitCode, null, 'the shell runs on');
    assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text),
      ['[Norv] Refused a popup past the 20 a window may hold open; further refusals of this window are not logged']);
    assert.deepEqual(shell.lines.filter((l) => /^load finished norv /.test(l.text)).map((l) => l.text.split(' ')[3]),
      ['about:blank', app], 'the page was never reloaded');
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
    server.close();
  }
});

test('a window.open the shell refuses gets no window, so a sign-in address opens in the window itself; also under force_internal_navigation', async () => {
  const { server, port, app } = await appSite(() => '<!doctype html><title>page</title><p>page</p>');
  // Unsized sign-in windows (the shell opens only sized ones, or about:blank),
  // also under a name no window holds yet, and, kept in the program, an
  // unsized window of another site. Each case reports what window.open gave;
  // the next starts from the app page again.
  const cases = [
    { url: '/oauth/authorize?client_id=murlo', name: undefined },
    { url: '/login?client_id=murlo', name: 'signin', specs: 'scrollbars=yes' },
    { url: '/login?client_id=murlo', name: '_Blank', specs: 'scrollbars=yes' },
    { url: `http://localhost:${port}/elsewhere.html`, name: '_blank', force: true },
  ];
  const probe = report + String.raw`(() => {
    const cases = ${JSON.stringify(cases)};
    if (location.protocol !== 'http:') return location.href;
    const here = new URL(location.href);
    const n = Number(here.searchParams.get('case') ?? 0);
    const next = () => {
      const following = cases.findIndex((c, i) => i > n && (!c.force || window.norvConfig.force_internal_navigation));
      report('done ' + n, following);
      if (following > 0) location.href = '${app}?case=' + following;
    };
    if (here.pathname === '/app.html') {
      const c = cases[n];
      const got = window.open(c.url + (c.url.includes('?') ? '&' : '?') + 'case=' + n, c.name, c.specs);
      report('case ' + n, got === null ? 'none' : got === window ? 'this window' : 'a new window');
      if (got === null) setTimeout(next, 1000);
    } else {
      next();
    }
    return location.href;
  })()`;
  try {
    for (const force of [false, true]) {
      const home = freshHome();
      const config = configFile(home, (doc, entry) => {
        entry.url = app;
        entry.url_type = 'web';
        entry.force_internal_navigation = force;
      });
      const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
      try {
        const expected = force ? ['this window', 'this window', 'this window', 'none']
          : ['this window', 'this window', 'this window'];
        for (const [n, got] of expected.entries()) {
          await shell.waitForLine(new RegExp(`CONSOLE LOG result \\{"name":"case ${n}"`));
          assert.equal(results(shell)[`case ${n}`], got, `case ${n}, force_internal_navigation ${force}`);
        }
        await shell.waitForLine(new RegExp(`CONSOLE LOG result \\{"name":"done ${expected.length - 1}"`));
        const loads = shell.lines.filter((l) => /^load finished /.test(l.text)).map((l) => l.text.split(' ').slice(2, 4));
        assert.deepEqual(loads.filter(([label]) => label !== 'norv'), [], 'no popup opened');
        assert.deepEqual(loads.map(([, url]) => new URL(url, 'about:blank').pathname).filter((p) => p !== 'blank'),
          ['/app.html', '/oauth/authorize', '/app.html', '/login', '/app.html', '/login', ...(force ? ['/app.html'] : [])],
          'each sign-in address opened in the window itself');
        assert.deepEqual(pageErrors(shell), []);
      } finally {
        await shell.stop();
      }
    }
  } finally {
    server.close();
  }
});

test('Ctrl+= three times zooms the web view to 130 % and keeps it for the origin', async () => {
  const probe = report + String.raw`(() => {
    if (location.pathname !== '/game.html') return location.href;
    addEventListener('resize', () => report('size', { width: innerWidth, stored: localStorage.getItem('htmlZoom') }));
    report('ready', innerWidth);
    return location.href;
  })()`;
  const shell = startShell({ probe });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"ready"/);
    assert.equal(results(shell).ready, 1280);
    const id = findWindow('Murlo Varnek');
    execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
    // The zoom keys act as "=" is let go while Ctrl is held.
    for (let i = 0; i < 3; i += 1) {
      execFileSync('xdotool', ['keydown', 'ctrl', 'keydown', 'equal', 'keyup', 'equal', 'keyup', 'ctrl'], { timeout: 15000 });
    }
    const size = await until(() => results(shell).size?.stored === '130%' && results(shell).size, 'the zoomed page');
    assert.equal(size.width, Math.floor(1280 / 1.3));
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
  }
});

test("the game's light theme makes the window light", async () => {
  // The intro page has no theme marker: there the window is set dark first,
  // so that the light theme afterwards is the game page's doing.
  const probe = report + String.raw`(() => {
    const win = window.__NORV_NATIVE__.window.getCurrentWindow();
    const invoke = window.__NORV_NATIVE__.core.invoke;
    if (location.pathname === '/index.html') {
      invoke('update_theme_mode', { mode: 'dark' }).then(() => win.theme()).then((t) => report('intro', t));
    }
    if (location.pathname === '/game.html') {
      report('body', document.body.className);
      const started = Date.now();
      const look = () => win.theme().then((t) => {
        if (t === 'light' || Date.now() - started > 30000) report('game', { theme: t, afterMs: Date.now() - started });
        else setTimeout(look, 100);
      });
      look();
    }
    return location.href;
  })()`;
  const shell = startShell({ probe });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"game"/, 90000);
    const r = results(shell);
    assert.equal(r.intro, 'dark');
    assert.match(r.body, /\blight\b/, 'the stored default theme is a light one');
    assert.equal(r.game.theme, 'light');
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
  }
});

test('a page notification reaches the desktop; a file link is saved, and a failed one is reported on the desktop', async () => {
  const server = await startHttpServer();
  const bus = await startSessionBus();
  const home = downloadHome();
  // Two links at the top left of the game page: a document on another origin,
  // and a missing file named by its download attribute.
  const probe = report + String.raw`(() => {
    if (location.pathname !== '/game.html' || window.top !== window) return location.href;
    const link = (href, top, name) => {
      const a = document.createElement('a');
      a.href = href;
      if (name) a.download = name;
      a.textContent = name || href;
      a.style.cssText = 'position:fixed;left:0;top:' + top + 'px;width:200px;height:80px;z-index:2147483647;display:block;background:#fc0';
      document.body.appendChild(a);
    };
    link(${JSON.stringify(server.url('/file/report.pdf?size=3000'))}, 0);
    link(${JSON.stringify(server.url('/status/404'))}, 100, 'missing.pdf');
    const note = new Notification('Run over', { body: 'Score 1200', icon: '/favicon.png' });
    note.onshow = () => report('shown', Notification.permission);
    note.onerror = () => report('shown', 'error');
    return location.href;
  })()`;
  const shell = startShell({ home, probe, env: { LANG: 'C.UTF-8', ...bus.env } });
  const notified = (summary) => bus.calls.find((c) => c.kind === 'notify' && c.value.summary === summary)?.value;
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"shown"/, 120000);
    assert.equal(results(shell).shown, 'granted');
    assert.deepEqual(await until(() => notified('Run over'), 'the page notification'), { app: 'Murlo Varnek',
      icon: 'norv://localhost/favicon.png', summary: 'Run over', body: 'Score 1200', hints: {}, timeout: -1 });

    const { X, Y } = windowGeometry(findWindow('Murlo Varnek'));
    const saved = join(home, 'dl', 'report.pdf');
    click(X + 100, Y + 40);
    await until(() => existsSync(saved) && statSync(saved).size === 3000, 'the saved document', 120000);

    click(X + 100, Y + 140);
    assert.deepEqual((await until(() => notified('Download Error'), 'the failure notification', 120000)).body,
      'Download failed: missing.pdf');
    assert.deepEqual(readdirSync(join(home, 'dl')), ['report.pdf'], 'the failed download leaves no file');
    // The failure is logged on the page console as well.
    assert.deepEqual(pageErrors(shell).map((e) => /Failed to download file: missing\.pdf/.test(e)), [true]);
  } finally {
    await shell.stop();
    await bus.stop();
    await server.stop();
  }
});
