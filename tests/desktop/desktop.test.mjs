// The shell as a desktop program, under a window manager with a system tray:
// the first show, the tray and the shortcut, Quit and a restart, a second
// launch, crash reloads, popups, the web view's own downloads, a scroll box
// the player scrolls, and the page's Quit.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, freshHome, windowGeometry } from '../support/shell.mjs';
import { startDesktop, visibleMainWindow, windowsTitled, windowsOf, waitFor, clickTray, chooseTrayItem, configFile } from '../support/desktop.mjs';
import { windowRegion, colourAt, sameColour } from '../support/screen.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let desktop;
let server;
let origin;

const PAGES = {
  '/page.html': '<!doctype html><title>Page</title><h1>Page</h1>',
  '/opener.html': '<!doctype html><title>Opener</title><h1>Opener</h1>',
  '/popup.html': '<!doctype html><title>  Sign in here  </title><body style="background:#c33"><h1>Popup</h1>'
    + '<script>if (location.search.includes("close")) fetch("/close-signal").then(() => window.close());</script>',
  '/keys.html': '<!doctype html><title>Keys popup</title><h1>Keys</h1>',
  '/closer.html': '<!doctype html><title>Closer popup</title><h1>Closer</h1>',
};
// The popup closes itself once the test answers its request for the signal;
// a request that comes after the signal is answered at once.
const closeSignals = [];
let closeSent = false;
const sendCloseSignal = () => {
  closeSent = true;
  for (const res of closeSignals.splice(0)) res.end('close');
};

before(async () => {
  desktop = await startDesktop();
  server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    if (url.pathname === '/close-signal') {
      if (closeSent) res.end('close');
      else closeSignals.push(res);
      return;
    }
    const delay = Number(url.searchParams.get('delay') ?? 0);
    setTimeout(() => {
      res.writeHead(PAGES[url.pathname] ? 200 : 404, { 'content-type': 'text/html' });
      res.end(PAGES[url.pathname] ?? 'none');
    }, delay);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(async () => {
  sendCloseSignal();
  server?.close();
  await desktop?.stop();
});

function webConfig(home, path, edit = () => {}) {
  return configFile(home, (doc, entry) => {
    entry.url = origin + path;
    entry.url_type = 'web';
    edit(doc, entry);
  });
}

const visible = () => visibleMainWindow() !== '';

test('the main window is shown after 3 s when its page is slow, before that page has loaded', async () => {
  const home = freshHome();
  const shell = startShell({ home, probe: '1', env: { NORV_PROBE_CONFIG: webConfig(home, '/page.html?delay=9000') } });
  try {
    await waitFor(visible, 'the first show', 60000);
    assert.equal(shell.lines.some((l) => l.text.startsWith(`load finished norv ${origin}`)), false,
      'shown by the timer, not the load');
    await shell.waitForLine(new RegExp(`^load finished norv ${origin}/page\\.html\\?delay=9000 visible=true$`));
  } finally {
    await shell.stop();
  }
});

test('Hide in the tray before the first load keeps the window hidden; a left click and the held shortcut toggle; Quit saves and a restart restores', async () => {
  const home = freshHome();
  const config = webConfig(home, '/page.html?delay=9000', (doc, entry) => {
    doc.system_tray.windows = true;
    doc.system_tray_path = join(home, 'missing.png');
    entry.activation_shortcut = 'Ctrl+Alt+K';
  });
  const shell = startShell({ home, probe: '1', env: { NORV_PROBE_CONFIG: config } });
  try {
    await chooseTrayItem(shell, 0, 3);  // Hide, long before the page has loaded
    await shell.waitForLine(new RegExp(`^load finished norv ${origin}/page\\.html`));
    await sleep(1500);
    assert.equal(visible(), false, 'neither the load nor the 3 s timer shows it');

    await clickTray(shell, 1);
    const id = await waitFor(() => visibleMainWindow(), 'a left click shows the window');
    await clickTray(shell, 1);
    await waitFor(() => !visible(), 'a second left click hides it');
    await clickTray(shell, 1);
    await waitFor(visible, 'and a third shows it');

    // A press held past 300 ms toggles at the press and again at the release.
    execFileSync('xdotool', ['keydown', 'ctrl+alt+k']);
    try {
      await waitFor(() => !visible(), 'the shortcut press hides the window');
      await sleep(500);
    } finally {
      execFileSync('xdotool', ['keyup', 'ctrl+alt+k']);
    }
    await waitFor(visible, 'its release shows it again');

    execFileSync('xdotool', ['windowsize', id, '1000', '700']);
    await waitFor(() => windowGeometry(id).WIDTH === 1000 && windowGeometry(id).HEIGHT === 700, 'the new size');
    await chooseTrayItem(shell, 2, 3);  // Quit
    assert.equal((await shell.exitedWithin(30000)).code, 0);
  } finally {
    await shell.stop();
  }
  // A missing tray picture falls back to the window icon without a word.
  assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
  const saved = JSON.parse(readFileSync(join(home, 'config', 'com.norv.a1b4b90', '.window-state.json'), 'utf8')).norv;
  assert.deepEqual(Object.keys(saved).sort(), ['decorations', 'height', 'maximized', 'visible', 'width', 'x', 'y']);
  assert.equal(saved.visible, true);
  assert.deepEqual([saved.width, saved.height], [1000, 700]);

  const again = startShell({ home, probe: '1', env: { NORV_PROBE_CONFIG: config } });
  try {
    const id = await waitFor(() => visibleMainWindow(), 'the first show after the restart', 60000);
    const { WIDTH, HEIGHT } = windowGeometry(id);
    assert.deepEqual([WIDTH, HEIGHT], [1000, 700]);
  } finally {
    await again.stop();
  }
});

test('a second launch hands over and ends with 0: it raises a minimised main window, or opens "norv-1"', async () => {
  const home = freshHome();
  const first = startShell({ home, probe: '1' });
  try {
    const id = await waitFor(() => visibleMainWindow(), 'the main window', 60000);
    execFileSync('xdotool', ['windowminimize', '--sync', id]);
    await waitFor(() => !visible(), 'minimised');
    const settings = startShell({ home, args: ['--extension-settings=x'] });
    assert.equal((await settings.exitedWithin(30000)).code, 0);
    await sleep(1000);
    assert.equal(visible(), false, 'extension settings leave the windows alone');
    const second = startShell({ home, args: ['--extension-settings='] });
    assert.equal((await second.exitedWithin(30000)).code, 0);
    await waitFor(visible, 'the main window comes back');
  } finally {
    await first.stop();
  }

  const multiHome = freshHome();
  const config = configFile(multiHome, (doc) => { doc.multi_window = true; });
  const main = startShell({ home: multiHome, probe: '1', env: { NORV_PROBE_CONFIG: config } });
  try {
    await main.waitForLine(/^load finished norv norv:\/\/localhost\/index\.html/);
    const second = startShell({ home: multiHome, env: { NORV_PROBE_CONFIG: config } });
    assert.equal((await second.exitedWithin(30000)).code, 0);
    await main.waitForLine(/^load started norv-1 norv:\/\/localhost\/index\.html/);
    await waitFor(() => windowsTitled('Murlo Varnek').length === 2, 'the numbered window shows beside the main one', 60000);
  } finally {
    await main.stop();
  }
});

test('a killed page process is reloaded twice within a minute, and not a third time', async () => {
  const home = freshHome();
  const shell = startShell({ home, probe: '1', env: { NORV_PROBE_CONFIG: webConfig(home, '/page.html') } });
  const loads = () => shell.lines.filter((l) => l.text.startsWith(`load finished norv ${origin}/page.html`)).length;
  const pageProcess = () => execFileSync('pgrep', ['-P', String(shell.child.pid)], { encoding: 'utf8' }).trim()
    .split('\n').find((pid) => readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess'));
  try {
    await shell.waitForLine(new RegExp(`^load finished norv ${origin}/page\\.html`));
    for (const expected of [2, 3]) {
      process.kill(Number(pageProcess()), 'SIGKILL');
      await waitFor(() => loads() === expected, `reload ${expected - 1}`, 60000);
    }
    process.kill(Number(pageProcess()), 'SIGKILL');
    await sleep(5000);
    assert.equal(loads(), 3, 'the third crash stays');
  } finally {
    await shell.stop();
  }
});

test('a sized window.open opens "norv-popup-1" titled from its page, which closes it; a plain one is refused', async () => {
  const home = freshHome();
  // The page scripts keep most requests in the page; these two reach the
  // shell: a sized blank window the page then sends on, and, as every
  // address is kept in the program, a plain window for another site.
  const probe = `(() => {
    if (window.__NORV_INTERNALS__.metadata.currentWindow.label === 'norv' && location.pathname === '/opener.html') {
      window.__plain = window.open(location.href.replace('127.0.0.1', 'localhost').replace('opener', 'popup'));
      window.__sized = window.open('about:blank', '', 'width=420,height=300');
      window.__sized.location.href = '/popup.html?close';
    }
    return { popup: window.norvConfig.page_popup === true, opener: !!window.opener };
  })()`;
  const config = webConfig(home, '/opener.html', (doc, entry) => { entry.force_internal_navigation = true; });
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: config } });
  const popups = () => windowsOf(shell.child.pid).filter((w) => w.name.includes('Sign in here'));
  try {
    assert.deepEqual(await shell.probeResult(new RegExp(`${origin}/opener\\.html`)), { popup: false, opener: false });
    const result = await shell.probeResult(new RegExp(`${origin}/popup\\.html\\?close`));
    assert.deepEqual(result, { popup: true, opener: true });
    assert.ok(shell.lines.some((l) => l.text.startsWith(`probe norv-popup-1 ${origin}/popup.html?close `)));
    const [popup] = await waitFor(() => popups().length && popups(), 'the popup titled by its page', 60000);
    // The engine hands over document titles with the white space at their ends stripped.
    assert.equal(popup.name, 'Sign in here');
    assert.deepEqual([popup.width, popup.height], [420, 300]);
    sendCloseSignal();
    await waitFor(() => popups().length === 0, 'window.close() closes the popup', 60000);
    assert.ok(visible(), 'the opener stays');
    assert.equal(shell.lines.some((l) => /norv-popup-2|localhost:\d+\/popup/.test(l.text)), false,
      'the plain window.open opened nothing');
  } finally {
    await shell.stop();
  }
});

test("a popup's window commands act on the popup: its page's close() and Ctrl+W in it close it, and the main window and its page live on", async () => {
  const home = freshHome();
  // The opener ticks on its console; one popup closes itself through the
  // current-window object, the other waits for the keys.
  const probe = `(() => {
    const label = window.__NORV_INTERNALS__.metadata.currentWindow.label;
    if (location.pathname === '/opener.html' && !window.__opened) {
      window.__opened = true;
      setInterval(() => console.log('opener ticks'), 200);
      window.open('/closer.html', '', 'width=420,height=300');
      window.open('/keys.html', '', 'width=440,height=320');
    }
    if (location.pathname === '/closer.html') {
      setTimeout(() => window.__NORV_NATIVE__.window.getCurrentWindow().close(), 500);
    }
    return label;
  })()`;
  const shell = startShell({ home, probe, env: { NORV_PROBE_CONFIG: webConfig(home, '/opener.html') } });
  const titled = (name) => windowsOf(shell.child.pid).filter((w) => w.name === name);
  const ticksSince = (line) => shell.lines.slice(line).filter((l) => l.text.includes('opener ticks')).length;
  try {
    const labels = await Promise.all(['opener', 'closer', 'keys'].map((page) =>
      shell.waitForLine(new RegExp(`^probe \\S+ ${origin}/${page}\\.html `))));
    assert.deepEqual(labels.map((l) => [l.split(' ')[1], JSON.parse(l.split(' ').slice(3).join(' '))]),
      [['norv', 'norv'], ['norv-popup-1', 'norv-popup-1'], ['norv-popup-2', 'norv-popup-2']],
      "each popup's page knows its own window's label");

    await waitFor(() => titled('Closer popup').length === 0, "the popup closed by its page's close()", 60000);
    const [keys] = await waitFor(() => titled('Keys popup').length && titled('Keys popup'), 'the popup for the keys', 60000);
    assert.ok(visible(), 'the main window stays after the close()');
    execFileSync('xdotool', ['windowactivate', '--sync', keys.id], { timeout: 15000 });
    execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+w'], { timeout: 15000 });
    await waitFor(() => titled('Keys popup').length === 0, 'Ctrl+W closing the popup it was pressed in', 60000);
    const after = shell.lines.length;
    await waitFor(() => ticksSince(after) >= 3, "the main window's page going on", 30000);
    assert.ok(visible(), 'the main window stays after Ctrl+W');
    assert.equal(shell.child.exitCode, null);
  } finally {
    await shell.stop();
  }
});

test('the game photo lands in the download folder under its name, and a second one under the next free name', async () => {
  const home = freshHome();
  const downloads = join(home, 'Pictures-and-downloads');
  mkdirSync(join(home, 'config'), { recursive: true });
  writeFileSync(join(home, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  // The game saves its photo as a PNG blob through a clicked link with a
  // download name; two photos in the same second share that name.
  const probe = `(() => {
    if (location.pathname !== '/game.html') return null;
    const photo = () => document.createElement('canvas').toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = 'murlo-varnek-20250101-120000.png';
      document.body.appendChild(link);
      link.click();
      link.remove();
    }, 'image/png');
    photo();
    setTimeout(photo, 1000);
    return 'taken';
  })()`;
  const shell = startShell({ home, probe });
  const photos = () => {
    try {
      return readdirSync(downloads).sort().join(',');
    } catch {
      return '';
    }
  };
  const isPng = (name) => {
    try {
      return readFileSync(join(downloads, name)).subarray(0, 8).equals(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]));
    } catch {
      return false;
    }
  };
  try {
    await shell.probeResult(/norv:\/\/localhost\/game\.html/, 90000);
    await waitFor(() => photos() === 'murlo-varnek-20250101-120000.png,murlo-varnek-20250101-120001.png',
      'both photos, the second under the next free name', 60000);
    await waitFor(() => isPng('murlo-varnek-20250101-120000.png') && isPng('murlo-varnek-20250101-120001.png'),
      'both photos written', 60000);
    assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
  } finally {
    await shell.stop();
  }
});

test('a box scrolled with the mouse wheel is drawn where it scrolled to, also after the switch to compositing; the page\'s two-step Quit ends with 0, without a GLib warning', async () => {
  const home = freshHome();
  // A box of 60 rows of 20 px, row i coloured (4i, 40, 255 - 4i), over the
  // game page; it reports where it scrolled to, and where Quit is drawn.
  const probe = `(() => {
    if (location.pathname !== '/game.html') return null;
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;left:40px;top:200px;width:200px;height:200px;overflow:auto;z-index:2147483647';
    for (let i = 0; i < 60; i += 1) {
      const row = document.createElement('div');
      row.style.cssText = 'height:20px;background:rgb(' + 4 * i + ',40,' + (255 - 4 * i) + ')';
      box.append(row);
    }
    document.body.append(box);
    box.addEventListener('scroll', () => console.log('box scrollTop ' + box.scrollTop));
    const quit = document.getElementById('bQt2').getBoundingClientRect();
    return { quit: [Math.round(quit.x + quit.width / 2), Math.round(quit.y + quit.height / 2)] };
  })()`;
  // The path of a machine with a GPU, whose window turns compositing on
  // after its first show: a folder of GPU devices with a render node.
  const devices = join(home, 'dri');
  mkdirSync(devices);
  writeFileSync(join(devices, 'renderD128'), '');
  // A warning (a GTK object used after it was destroyed, say) ends the program.
  const shell = startShell({ home, probe, env: { G_DEBUG: 'fatal-warnings', NORV_PROBE_DRI_DIR: devices } });
  const rowColour = (row) => [4 * row, 40, 255 - 4 * row];
  try {
    const { quit } = await shell.probeResult(/norv:\/\/localhost\/game\.html/, 90000);
    const id = await waitFor(() => visibleMainWindow(), 'the main window', 60000);
    const box = { x: 40, y: 200, width: 200, height: 200 };
    await waitFor(() => sameColour(colourAt(windowRegion(id, box), 50, 205), rowColour(0)), 'the box drawn', 30000);
    execFileSync('xdotool', ['mousemove', '--window', id, '140', '300'], { timeout: 15000 });
    for (let step = 0; step < 5; step += 1) {
      execFileSync('xdotool', ['click', '5'], { timeout: 15000 });
      await sleep(100);
    }
    // The last position the page reports, once it has stood for a second.
    const scrolled = () => Number(shell.lines.filter((l) => l.text.includes('box scrollTop ')).at(-1)?.text.split(' ').at(-1) ?? 0);
    let top = scrolled();
    for (let stood = 0; stood < 10; stood += 1) {
      await sleep(100);
      if (scrolled() !== top) [top, stood] = [scrolled(), 0];
    }
    assert.ok(top > 100, `the wheel scrolled the box (${top} px)`);
    // What is drawn at the box's top is the row the page says is there.
    const drawn = colourAt(windowRegion(id, box), 50, 205);
    const row = Math.floor((top + 5) / 20);
    assert.ok(sameColour(drawn, rowColour(row)), `row ${row} drawn at the top at ${top} px, found rgb(${drawn})`);

    for (let click = 0; click < 2; click += 1) {
      execFileSync('xdotool', ['mousemove', '--window', id, String(quit[0]), String(quit[1]), 'click', '1'], { timeout: 15000 });
      await sleep(500);
    }
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
    assert.deepEqual(shell.lines.filter((l) => /WARNING|CRITICAL/.test(l.text)).map((l) => l.text), []);
  } finally {
    await shell.stop();
  }
});
