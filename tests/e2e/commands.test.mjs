import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { startShell, freshHome, downloadHome, savedWindowState, pageErrors, findWindow, pageResults as results, reportScript } from '../support/shell.mjs';
import { windowRegion, savePicture } from '../support/screen.mjs';
import { startHttpServer } from '../support/http_server.mjs';
import { startSessionBus } from '../support/session_bus.mjs';
import { until } from '../support/wait.mjs';

const REPORT = reportScript + String.raw`
  const call = (command, args) => window.__NORV_NATIVE__.core.invoke(command, args)
    .then((ok) => ({ ok }), (error) => ({ error: String(error) }));
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  // The shell's toast: the last fixed element on top of the page.
  const savedToast = () => new Promise((resolve) => {
    const deadline = Date.now() + 30000;
    const look = () => {
      const toasts = [...document.body.children].filter((e) => e.style && e.style.zIndex === '999999');
      const last = toasts[toasts.length - 1];
      if (last && /successful|\u6210\u529f/.test(last.textContent)) resolve(last);
      else if (Date.now() > deadline) resolve(null);
      else setTimeout(look, 50);
    };
    look();
  });
`;

// Four page loads or more on a machine that may be busy: generous limits.
const SLOW = 240000;

test('a page downloads with the cookies its web view holds for the address, and a click on the saved toast reveals the file', async () => {
  const server = await startHttpServer();
  const bus = await startSessionBus();
  const home = downloadHome();
  // Once the intro has handed over to the game page (which stays), the window
  // visits the server's page, which sets a cookie, then comes back to the game
  // page, which asks for the download.
  const probe = `(() => {${REPORT}
    const server = ${JSON.stringify(server.url(''))};
    if (location.href.startsWith(server + '/set-cookie')) { location.href = 'norv://localhost/game.html?back'; return 'back'; }
    if (location.pathname !== '/game.html' || window.top !== window) return 'skip';
    if (location.search === '') { location.href = server + '/set-cookie?sid=abc123'; return 'away'; }
    (async () => {
      report('before', await call('reveal_download', {}));
      report('download', await call('download_file', { params: { url: server + '/redirect/2/echo', filename: '../echo.json',
        language: null, user_agent: 'Probe/1.0', page_url: location.href } }));
      const toast = await savedToast();
      report('toast', toast && { text: toast.textContent, cursor: toast.style.cursor });
      if (toast) toast.click();
      report('bad', await call('download_file', { params: [server + '/status/404', 'x.bin', 'zh-CN', null] }));
    })();
    return 'asked';
  })()`;
  const shell = startShell({ home, probe, env: { LANG: 'C.UTF-8', ...bus.env } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"bad"/, SLOW);
    const r = results(shell);
    assert.deepEqual(r.before, { error: 'No finished download to show' });
    assert.deepEqual(r.download, { ok: null });
    assert.deepEqual(r.toast, { text: 'Download successful, click to show in folder~', cursor: 'pointer' });
    assert.match(r.bad.error, /^invalid args `params` for command `download_file`: invalid length 4/);
    assert.deepEqual(readdirSync(join(home, 'dl')), ['echo.json']);
    const seen = JSON.parse(readFileSync(join(home, 'dl', 'echo.json'), 'utf8'));
    assert.equal(seen.cookie, 'sid=abc123');
    assert.equal(seen['user-agent'], 'Probe/1.0');
    assert.equal(seen.referer, undefined, 'a page of the local origin sends no referrer');
    // The click sent reveal_download: the file manager was asked to show the file.
    assert.deepEqual(await bus.waitForCall('show-items'), [pathToFileURL(join(home, 'dl', 'echo.json')).href]);
    // The server's page leaves at once: the theme script's call from it is cut
    // off by the navigation, which is not this test's business.
    assert.deepEqual(pageErrors(shell).filter((e) => !e.includes('update_theme_mode')), []);
  } finally {
    await shell.stop();
    await bus.stop();
    await server.stop();
  }
});

test('notifications reach the desktop service; zoom, theme, badge and navigation act on the real window', async () => {
  const bus = await startSessionBus();
  const probe = `(() => {${REPORT}
    if (location.pathname !== '/game.html' || window.top !== window) return 'skip';
    if (sessionStorage.getItem('norv-e2e') === 'reloading') {
      sessionStorage.setItem('norv-e2e', 'home');
      report('reloaded', true);
      call('webview_navigate', { action: 'home' });
      return 'home';
    }
    if (sessionStorage.getItem('norv-e2e')) return 'done';
    (async () => {
      report('notification', await call('send_notification',
        { params: { id: 'hello-1', title: 'Hello', body: 'From the page', icon: 'dialog-information', silent: true } }));
      report('bad id', await call('send_notification', { params: ['', 't', 'b', 'i'] }));
      // Each step waits for what it changes, up to a deadline: a busy
      // machine takes a while.
      const until = async (done) => {
        for (const deadline = Date.now() + 30000; !done() && Date.now() < deadline;) await pause(50);
      };
      const before = window.innerWidth;
      report('zoom', await call('set_zoom', { percent: 200 }));
      await until(() => window.innerWidth !== before);
      report('zoomed width', window.innerWidth / before);
      await call('set_zoom', { percent: 100 });
      const dark = () => matchMedia('(prefers-color-scheme: dark)').matches;
      // The game's theme marks the body "light", and a page marked light
      // asks for a light window as soon as dark arrives; unmarked, the page
      // leaves the window's theme to these calls.
      for (const el of [document.documentElement, document.body]) el.classList.remove('light', 'dark');
      report('dark', [await call('update_theme_mode', { mode: 'dark' }), await until(() => dark()), dark()]);
      report('Dark', [await call('update_theme_mode', { mode: 'Dark' }), await until(() => !dark()), dark()]);
      report('label', await call('set_dock_badge_label', { label: 'seventeen chars!!' }));
      report('badge', await call('increment_dock_badge', {}));
      report('colour', await call('set_title_bar_color', { red: 10, green: 20, blue: 300 }));
      report('action', await call('webview_navigate', { action: 'Home' }));
      sessionStorage.setItem('norv-e2e', 'reloading');
      call('webview_navigate', { action: 'reload' });
    })();
    return 'asked';
  })()`;
  const shell = startShell({ probe, env: bus.env });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"reloaded"/, SLOW);
    // Home is the first window entry's local page, the intro.
    await shell.waitForLine(/^load finished norv norv:\/\/localhost\/index\.html visible=true$/, SLOW);
    const r = results(shell);
    assert.deepEqual(r.notification, { ok: { nativeClick: false, suppressed: false } });
    assert.deepEqual(await bus.waitForCall('notify'), { app: 'Murlo Varnek', icon: 'dialog-information',
      summary: 'Hello', body: 'From the page', hints: { 'suppress-sound': 'true' }, timeout: -1 });
    assert.equal(bus.calls.filter((c) => c.kind === 'notify').length, 1, 'a refused id reaches no service');
    assert.deepEqual(r['bad id'], { error: 'Notification id must be 1-64 characters' });
    assert.deepEqual(r.zoom, { ok: null });
    assert.ok(Math.abs(r['zoomed width'] - 0.5) < 0.02, `the page is zoomed to 200 %: ${r['zoomed width']}`);
    assert.deepEqual(r.dark, [{ ok: null }, null, true]);
    assert.deepEqual(r.Dark, [{ ok: null }, null, false], '"Dark" is no dark mode');
    assert.deepEqual(r.label, { error: 'Badge label must be 16 characters or fewer' });
    assert.deepEqual(r.badge, { ok: null });
    assert.match(r.colour.error, /^invalid args `blue` for command `set_title_bar_color`: invalid value: integer 300/);
    assert.deepEqual(r.action, { error: "Unknown webview_navigate action 'Home' (expected reload|back|forward|home)" });
    assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
  } finally {
    await shell.stop();
    await bus.stop();
  }
});

test('without a file manager on the bus the folder opens with its default handler; a failing notification service is reported; the Chinese toast shows its letters', async () => {
  const server = await startHttpServer();
  const bus = await startSessionBus(['--no-file-manager', '--fail-notify']);
  const home = downloadHome();
  // A stand-in folder handler that writes down its environment and what it
  // was asked to open.
  const opened = join(home, 'opened.txt');
  const handlerEnvironment = join(home, 'handler-environment.txt');
  const opener = join(home, 'open-folder.sh');
  writeFileSync(opener, `#!/bin/sh\nenv > '${handlerEnvironment}'\nprintf '%s' "$1" > '${opened}'\n`);
  chmodSync(opener, 0o755);
  mkdirSync(join(home, 'data', 'applications'), { recursive: true });
  writeFileSync(join(home, 'data', 'applications', 'norv-test-folders.desktop'),
    `[Desktop Entry]\nType=Application\nName=Folders\nExec=${opener} %u\nMimeType=inode/directory;\n`);
  writeFileSync(join(home, 'config', 'mimeapps.list'), '[Default Applications]\ninode/directory=norv-test-folders.desktop\n');
  const probe = `(() => {${REPORT}
    if (location.pathname !== '/game.html' || window.top !== window) return 'skip';
    (async () => {
      report('notification', await call('send_notification', { params: ['n', 'Title', 'Body', ''] }));
      // Once the page's black cover has faded out, so that the toast is seen.
      while (document.getElementById('fadeIn')) await pause(100);
      report('download', await call('download_file', { params: { url: ${JSON.stringify(server.url('/file/a.bin?size=2000'))},
        filename: 'a.bin', language: 'zh-CN' } }));
      // The Chinese toast, and above it one of as many characters, all the
      // same: drawn in boxes for want of a font, the two look alike. Both are
      // copies of the shell's toast, which stand while the test looks (the
      // toast itself goes after a few seconds), each on a ground of its own:
      // through the toast's the game moves, and the letters' edges with it.
      const shown = await savedToast();
      const copy = (text, bottom) => {
        const el = shown.cloneNode(false);
        el.textContent = text;
        el.style.bottom = bottom;
        el.style.background = 'rgb(0, 0, 0)';
        el.style.transition = 'none';
        el.style.opacity = '1';
        document.body.append(el);
        return el;
      };
      const toast = copy(shown.textContent, '140px');
      const same = copy('\u4e0b'.repeat(shown.textContent.length - 1) + '~', '80px');
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round); };
      report('toasts', { text: toast.textContent, toast: box(toast), same: box(same) });
      report('reveal', await call('reveal_download', {}));
    })();
    return 'asked';
  })()`;
  // The user's own allocator setting, beside those the program makes for itself.
  const shell = startShell({ home, probe, env: { ...bus.env, GLIBC_TUNABLES: 'glibc.malloc.hugetlb=0' } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"toasts"/, SLOW);
    const { text, toast, same } = results(shell).toasts;
    assert.equal(text, '\u4e0b\u8f7d\u6210\u529f\uff0c\u70b9\u51fb\u5728\u6587\u4ef6\u5939\u4e2d\u663e\u793a~');
    // The white of the letters on the toast's dark ground.
    const win = findWindow('Murlo Varnek');
    const letters = ([x, y, width, height]) => {
      const { rgb } = windowRegion(win, { x, y, width, height });
      return Array.from({ length: width * height }, (_, i) => rgb[i * 3] > 180 && rgb[i * 3 + 1] > 180 && rgb[i * 3 + 2] > 180);
    };
    const count = (mask) => mask.filter(Boolean).length;
    // Both toasts drawn, and standing: the same picture twice.
    let drawn, alike;
    for (const deadline = Date.now() + 60000; ;) {
      const first = [letters(toast), letters([toast[0], same[1], toast[2], toast[3]])];
      await new Promise((r) => setTimeout(r, 200));
      [drawn, alike] = [letters(toast), letters([toast[0], same[1], toast[2], toast[3]])];
      const standing = [drawn, alike].every((mask, i) => mask.every((on, j) => on === first[i][j]));
      if (standing && count(drawn) > 100 && count(alike) > 100) break;
      assert.ok(Date.now() < deadline, `both toasts are drawn within 60 s: ${count(drawn)} and ${count(alike)} lit, ${standing ? '' : 'not '}standing`);
    }
    mkdirSync(resolve('build/artifacts/real-window'), { recursive: true });
    savePicture(win, resolve('build/artifacts/real-window/chinese-toast.png'));
    const differing = drawn.filter((on, i) => on !== alike[i]).length;
    assert.ok(differing > count(drawn) * 0.2, 'the Chinese toast shows glyphs, not boxes');
    await shell.waitForLine(/CONSOLE LOG result \{"name":"reveal"/, SLOW);
    const r = results(shell);
    assert.deepEqual(r.notification, { error: 'Failed to show notification: '
      + 'GDBus.Error:org.freedesktop.DBus.Error.Failed: the notification service is unavailable' });
    assert.deepEqual(r.download, { ok: null });
    assert.deepEqual(r.reveal, { ok: null });
    // The handler's file exists before its text is written: wait for the text.
    const openedText = () => (existsSync(opened) ? readFileSync(opened, 'utf8') : '');
    for (const deadline = Date.now() + 30000; openedText() === '' && Date.now() < deadline;) {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    // The handler gets the folder, as a path or as its file address.
    assert.ok([join(home, 'dl'), pathToFileURL(join(home, 'dl')).href].includes(openedText()), openedText());
    // It starts as the user's environment has it: without the settings the
    // program makes for its own drawing and web engine, with the user's own.
    const seen = Object.fromEntries(readFileSync(handlerEnvironment, 'utf8').split('\n')
      .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
    assert.deepEqual(['GDK_RENDERING', 'Malloc', 'JSC_forceRAMSize', 'GLIBC_TUNABLES'].map((name) => seen[name]),
      [undefined, undefined, undefined, 'glibc.malloc.hugetlb=0']);
  } finally {
    await shell.stop();
    await bus.stop();
    await server.stop();
  }
});

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// The shell's windows titled `title` that are on screen.
function windowsTitled(title) {
  for (;;) {
    try {
      return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`],
        { encoding: 'utf8', timeout: 15000, stdio: ['ignore', 'pipe', 'pipe'] }).trim().split('\n');
    } catch (error) {
      // A window that went away during the search: search again.
      if (/BadWindow/.test(String(error.stderr))) continue;
      if (error.status === 1) return [];  // none
      throw error;
    }
  }
}

// Escape cancels the print dialog `dialog`, as its Cancel button does.
function cancelDialog(dialog) {
  execFileSync('xdotool', ['windowfocus', '--sync', dialog], { timeout: 15000 });
  execFileSync('xdotool', ['key', 'Escape'], { timeout: 15000 });
}

test('ten print calls in a row, by command and by the page\'s own print, show one print dialog; once it is closed the next call shows one again', async () => {
  const probe = `(() => {${REPORT}
    if (location.pathname !== '/game.html' || window.top !== window || window.__printing) return 'skip';
    window.__printing = true;
    setTimeout(async () => {
      // The first is answered as its dialog opens; the page's own print
      // waits for its dialog, so it comes last.
      const answers = [await call('webview.print', {})];
      const more = [];
      for (let i = 0; i < 4; i += 1) more.push(call('webview.print', {}));
      answers.push(...await Promise.all(more));
      for (let i = 0; i < 5; i += 1) window.print();
      report('commands', answers);
      // Again, until the dialog has been closed.
      let again;
      while ((again = await call('webview.print', {})).error) await pause(100);
      report('again', again);
    }, 0);
    return 'asked';
  })()`;
  const shell = startShell({ probe, env: { LANG: 'C.UTF-8' } });
  try {
    const dialog = findWindow('Print', 180);
    // Once the page reports, the shell has decided on every call (a page's
    // print that opened a dialog would wait for it, and report nothing).
    await shell.waitForLine(/CONSOLE LOG result \{"name":"commands"/, 60000).catch(() => {});
    assert.equal(windowsTitled('Print').length, 1, 'one print dialog');
    const refused = { error: 'A print dialog is already open' };
    assert.deepEqual(results(shell).commands, [{ ok: null }, refused, refused, refused, refused]);

    cancelDialog(dialog);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"again"/, 60000);
    assert.deepEqual(results(shell).again, { ok: null });
    // The closed dialog goes, a new one comes, and no other (the page has
    // asked for none since).
    let now = [dialog];
    for (const deadline = Date.now() + 60000; now.length !== 1 || now[0] === dialog; now = windowsTitled('Print')) {
      assert.ok(Date.now() < deadline, `one new dialog within 60 s, not ${now}`);
      await pause(250);
    }
    assert.deepEqual(windowsTitled('Print'), now, 'and no other');
  } finally {
    await shell.stop();
  }
});

test('prints asked for in the same moment as a quit open no dialog: the program ends with 0, the window state saved', async () => {
  // The quit and the prints reach the shell's loop in one turn or in
  // several, as they happen to fall: a few rounds.
  for (let round = 1; round <= 3; round += 1) {
    const home = freshHome();
    const probe = `(() => {
      if (location.pathname !== '/index.html' || window.__quit) return 'skip';
      window.__quit = true;
      const call = (command) => window.__NORV_NATIVE__.core.invoke(command, {}).catch(() => {});
      setTimeout(() => {
        call('quit_app');
        for (let i = 0; i < 40; i += 1) call('webview.print');
      }, 0);
      return 'asked';
    })()`;
    const shell = startShell({ home, probe, env: { LANG: 'C.UTF-8' } });
    try {
      assert.deepEqual(await shell.exitedWithin(30000).catch(() => 'still running'), { code: 0, signal: null },
        `round ${round}: ${windowsTitled('Print').length} print dialogs`);
    } finally {
      await shell.stop();
    }
    const saved = savedWindowState(home);
    assert.equal(saved.norv.visible, true, 'saved as Quit saves');
  }
});

test('the game\'s Quit asked for while its window\'s print dialog is open is kept: once the dialog is gone the window closes and the program ends with 0', async () => {
  const probe = `(() => {${REPORT}
    if (location.pathname !== '/game.html' || window.top !== window || window.__quitting) return 'skip';
    window.__quitting = true;
    setTimeout(async () => {
      report('print', await call('webview.print', {}));
      // As the game's Quit asks, by its handle and by the command.
      const shell = window.__NORV_SHELL__;
      report('quit', [await shell.window.getCurrentWindow().close().then(() => 'ok', String),
        await call('window.close', {})]);
    }, 0);
    return 'asked';
  })()`;
  const shell = startShell({ probe, env: { LANG: 'C.UTF-8' } });
  try {
    const dialog = findWindow('Print', 180);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"quit"/, 60000);
    assert.deepEqual(results(shell).print, { ok: null });
    assert.deepEqual(results(shell).quit, ['ok', { ok: null }]);
    cancelDialog(dialog);
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
  } finally {
    await shell.stop();
  }
});

test('a popup that closes itself while its opener\'s print dialog is open goes from the screen and frees its place among the 20', async () => {
  const probe = `(() => {${REPORT}
    if (location.pathname !== '/game.html' || window.top !== window || window.__popups) return 'skip';
    window.__popups = [];
    const popups = window.__popups;
    for (let i = 0; i < 20; i += 1) popups.push(window.open('about:blank'));
    report('opened', popups.filter(Boolean).length);
    setTimeout(async () => {
      popups[7].document.title = 'Popup seven';
      report('print', await call('webview.print', {}));
      popups[7].eval('close()');
      // Once the shell has closed its window, its place is free again.
      let again = null;
      for (const deadline = Date.now() + 30000; !again && Date.now() < deadline; await pause(100)) {
        again = window.open('about:blank');
      }
      report('again', { closed: popups[7].closed, opened: !!again });
    }, 0);
    return 'asked';
  })()`;
  const shell = startShell({ probe, env: { LANG: 'C.UTF-8' } });
  try {
    findWindow('Print', 180);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"again"/, 90000);
    const r = results(shell);
    assert.deepEqual([r.opened, r.print, r.again], [20, { ok: null }, { closed: true, opened: true }]);
    assert.deepEqual(windowsTitled('Popup seven'), [], 'its window is gone');
    assert.equal(windowsTitled('Print').length, 1, 'and the dialog still open');
  } finally {
    await shell.stop();
  }
});

test('a popup that closes itself under its own print dialog goes once that dialog is cancelled, while its opener\'s print dialog stays open', async () => {
  const probe = `(() => {${REPORT}
    if (location.pathname !== '/game.html' || window.top !== window || window.__popup) return 'skip';
    const popup = window.__popup = window.open('about:blank');
    popup.document.title = 'Printing popup';
    setTimeout(async () => {
      report('print', await call('webview.print', {}));
      // From the popup's own page: its print, then its close, as a page's Quit asks.
      const post = (command) => popup.fetch('norv-ipc://localhost/' + command, { method: 'POST' })
        .then((r) => r.text().then((text) => ({ status: r.status, text })), (e) => ({ failed: String(e) }));
      report('popup', [await post('webview.print'), await post('window.close')]);
    }, 0);
    return 'asked';
  })()`;
  const shell = startShell({ probe, env: { LANG: 'C.UTF-8' } });
  try {
    findWindow('Print', 180);
    await shell.waitForLine(/CONSOLE LOG result \{"name":"popup"/, 60000);
    const answered = { status: 200, text: 'null' };
    assert.deepEqual([results(shell).print, ...results(shell).popup], [{ ok: null }, answered, answered]);
    const dialogs = await until(() => windowsTitled('Print').length === 2 && windowsTitled('Print'),
      'the popup\'s print dialog', 60000);
    const popups = windowsTitled('Printing popup');
    assert.equal(popups.length, 1, 'the close waits for the popup\'s dialog');
    // Each dialog stands over the window it prints.
    const over = (dialog) => Number(/window id # (0x[0-9a-f]+)/.exec(execFileSync('xprop', ['-id', dialog, 'WM_TRANSIENT_FOR'],
      { encoding: 'utf8', timeout: 15000 }))?.[1]);
    const own = dialogs.find((dialog) => over(dialog) === Number(popups[0]));
    assert.ok(own, 'one dialog is the popup\'s');
    const openers = dialogs.find((dialog) => dialog !== own);
    cancelDialog(own);
    await until(() => windowsTitled('Printing popup').length === 0, 'the popup\'s close', 30000);
    assert.deepEqual(windowsTitled('Print'), [openers], 'the opener\'s dialog stays open');
  } finally {
    await shell.stop();
  }
});
