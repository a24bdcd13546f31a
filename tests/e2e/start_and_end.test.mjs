// Starting, ending and starting again, as a user meets them: the window's
// place, size and frame across a restart, a setup that fails, the system
// asking the program to end while it downloads, while a print dialog or its
// question is open, during start-up and before the window ever showed, and
// a display that cannot be opened. The single-instance guard's cases are in
// single_instance.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, shellExecutable, probeShell, freshHome, downloadHome, savedWindowState, findWindow, windowGeometry,
  windowFrameless, placeWindow, instanceSocket, reportScript, pageResults, descendantsOf } from '../support/shell.mjs';
import { configFile } from '../support/desktop.mjs';
import { until } from '../support/wait.mjs';

const LOADED = /^load finished norv norv:\/\/localhost\/index\.html/;
// The game page (which stays) prints once, as a page's own button would.
const PRINT_ONCE = `if (location.pathname === '/game.html' && window.top === window && !window.__printed) {
  window.__printed = true;
  setTimeout(() => window.print(), 0);
} 1`;

test('a closed window opens again in the place, size and frame it had', async () => {
  const home = freshHome();
  const first = startShell({ home, probe: '1' });
  try {
    await first.waitForLine(LOADED);
    const id = findWindow('Murlo Varnek');
    assert.equal(windowFrameless(id), false);
    await placeWindow(id, { x: 120, y: 90, width: 1000, height: 700 });
    first.child.kill('SIGUSR2');  // the close button
    assert.equal((await first.exitedWithin()).code, 0);
  } finally {
    await first.stop();
  }
  const saved = savedWindowState(home);
  assert.deepEqual(saved.norv, { width: 1000, height: 700, x: 120, y: 90, maximized: false, decorations: true });

  const second = startShell({ home, probe: '1' });
  try {
    await second.waitForLine(LOADED);
    const id = findWindow('Murlo Varnek');
    const { X, Y, WIDTH, HEIGHT } = windowGeometry(id);
    assert.deepEqual({ X, Y, WIDTH, HEIGHT }, { X: 120, Y: 90, WIDTH: 1000, HEIGHT: 700 });
    assert.equal(windowFrameless(id), false, 'the window keeps its frame');
  } finally {
    await second.stop();
  }
});

test('a setup that fails ends the program with code 1 and leaves the next launch free to start', async () => {
  const home = freshHome();
  writeFileSync(join(home, 'config'), '');  // the configuration folder cannot be made
  const broken = startShell({ executable: shellExecutable, home });
  try {
    assert.equal((await broken.exitedWithin(30000)).code, 1);
  } finally {
    await broken.stop();
  }
  const errors = broken.lines.filter((l) => l.stream === 'stderr').map((l) => l.text);
  assert.equal(errors.length, 1, errors.join('\n'));
  assert.match(errors[0], /^Failed to setup app: Can't create dir .*\/config\/Murlo Varnek: Not a directory$/);
  assert.equal(existsSync(instanceSocket(home)), false, 'the single-instance socket is gone');

  rmSync(join(home, 'config'));
  const next = startShell({ home, probe: '1' });
  try {
    await next.waitForLine(LOADED);
  } finally {
    await next.stop();
  }
});

// A data folder as a run killed while the page wrote leaves it: the page's
// storage with a write-ahead log of at least 256 KiB whose pages the
// storage's database already holds (an earlier run wrote them, and the
// killed run folded that run's log in as it opened the storage), so that
// the next start folds this log in too, in place, and frees its space.
async function storageLogOfAKilledRun() {
  const home = freshHome();
  const data = join(home, 'config', 'Murlo Varnek');
  const storage = join(data, 'localstorage');
  const logSize = () => (existsSync(storage) ? readdirSync(storage) : []).filter((name) => name.endsWith('-wal'))
    .reduce((size, name) => size + statSync(join(storage, name)).size, 0);
  // The game page saves, and the probe saves on, as a long game does.
  const writer = `(() => {
    if (location.pathname !== '/game.html' || window.__saving) return 0;
    window.__saving = true;
    let n = 0;
    setInterval(() => localStorage.setItem('murloski-save', String(n++ % 10).repeat(4000)), 50);
    return 1;
  })()`;
  const first = startShell({ home, probe: writer });
  try {
    await until(() => logSize() >= 64 * 1024, 'the first run saving', 90000);
  } finally {
    await first.stop();
  }
  const left = logSize();
  const second = startShell({ home, probe: writer });
  try {
    await until(() => logSize() >= Math.max(256 * 1024, left + 64 * 1024), 'the second run saving', 90000);
    // The network process, which writes the log, first.
    for (const { pid } of descendantsOf(second.child.pid)) process.kill(pid, 'SIGKILL');
    second.child.kill('SIGKILL');
    await second.exitedWithin(30000);
  } finally {
    await second.stop();
  }
  return data;
}

test('a data folder that cannot be written, read-only, full, or full with the storage log of a killed run, is said once: one log line and a toast in the window', async (t) => {
  // A folder's mode does not stop root: as root the folder is mounted
  // read-only, or as a small file system filled to its last block, for the
  // shell alone.
  const root = process.getuid() === 0;
  const fill = 'dd if=/dev/zero of="$1/fill" bs=4k 2>/dev/null; true';
  const cases = [
    { how: 'read-only', mount: 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1"',
      error: '(Read-only file system|Permission denied)' },
    { how: 'full', mount: `mount -t tmpfs -o size=256k tmpfs "$1" && { ${fill}; }`, error: 'No space left on device' },
    // The engine frees the log's space as it opens the storage, before the
    // first page has loaded: the disk was full at start all the same.
    { how: 'full with a killed run\'s storage log', seeded: true,
      mount: `mount -t tmpfs -o size=4m tmpfs "$1" && cp -a "$2/." "$1/" && { ${fill}; }`, error: 'No space left on device' },
  ];
  // As root every case mounts a file system for the shell alone, which a
  // container may forbid; otherwise only the read-only folder can be tried.
  const mounting = root && spawnSync('unshare', ['-m', 'sh', '-c', 'mount -t tmpfs -o size=64k tmpfs "$0"', freshHome()],
    { encoding: 'utf8' });
  const cannotMount = mounting && mounting.status !== 0
    ? `no file system can be mounted for the shell alone: ${mounting.stderr.trim() || mounting.error}` : '';
  for (const { how, mount, error, seeded } of cases) {
    const untried = root ? cannotMount : how === 'read-only' ? '' : 'mounting a file system for the shell alone needs root';
    if (untried) {
      t.diagnostic(`${how}: not tried, as ${untried}`);
      continue;
    }
    const seed = seeded ? await storageLogOfAKilledRun() : '';
    const home = freshHome();
    const data = join(home, 'config', 'Murlo Varnek');
    mkdirSync(data, { recursive: true });
    if (!root) chmodSync(data, 0o555);
    const own = root ? { executable: 'unshare', args: ['-m', 'sh', '-c', `${mount} && exec "$0"`, probeShell, data, seed] } : {};
    // The check runs beside the loop: its toast comes a moment after the load.
    const probe = `(() => {${reportScript}
      const toasts = () => [...document.body.children].filter((e) => e.style.zIndex === '999999').map((e) => e.textContent);
      if (location.pathname === '/index.html') {
        const seen = () => toasts().length && report('toasts', toasts());
        if (!seen()) new MutationObserver(seen).observe(document.body, { childList: true });
      }
      return toasts();
    })()`;
    const shell = startShell({ home, probe, env: { LANG: 'en_US.UTF-8' }, ...own });
    try {
      await shell.waitForLine(/CONSOLE LOG result \{"name":"toasts"/);
      assert.deepEqual(pageResults(shell).toasts, ['Progress cannot be saved: the data folder cannot be written~'], how);
      assert.deepEqual(await shell.probeResult(/norv:\/\/localhost\/game\.html/), [], `${how}: said once`);
      const said = shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text);
      assert.equal(said.length, 1, said.join('\n'));
      assert.match(said[0], new RegExp(`^\\[Norv\\] The web view's data folder cannot be written, so nothing will be saved: .*/config/Murlo Varnek: ${error}$`));
    } finally {
      await shell.stop();
      chmodSync(data, 0o755);
    }
  }
});

test('asked to end by the system while files download, the program ends as its Quit: 0, no partial file, the window state saved', async () => {
  // A server that promises a million bytes, sends a thousand and stalls.
  const held = [];
  const server = http.createServer((req, res) => {
    const headers = { 'content-length': '1000000', 'content-type': 'application/octet-stream' };
    if (req.url.includes('attachment')) headers['content-disposition'] = 'attachment; filename="native.bin"';
    res.writeHead(200, headers);
    res.write(Buffer.alloc(1000, 120));
    held.push(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const stall = `http://127.0.0.1:${server.address().port}/stall`;
  // The page's download command, and one the web view makes itself.
  const probe = `if (location.pathname === '/index.html' && !window.__started) {
    window.__started = true;
    window.__NORV_NATIVE__.core.invoke('download_file', { params: { url: '${stall}', filename: 'command.bin' } })
      .catch(() => {});
    const frame = document.createElement('iframe');
    frame.src = '${stall}?attachment';
    document.body.appendChild(frame);
  } 1`;
  try {
    for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
      const home = downloadHome();
      const folder = join(home, 'dl');
      const written = () => (existsSync(folder) ? readdirSync(folder) : [])
        .filter((name) => statSync(join(folder, name)).size >= 1000);
      const shell = startShell({ home, probe });
      try {
        await until(() => written().length === 2, 'both downloads writing', 60000);
        shell.child.kill(signal);
        assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null }, signal);
      } finally {
        await shell.stop();
      }
      assert.ok(!readdirSync(folder).includes('command.bin'), `${signal}: the command's partial file is gone`);
      // The web view's own download is the engine's: its network process
      // removes it once the program has gone.
      await until(() => readdirSync(folder).length === 0, `${signal}: the partial native download removed`, 10000);
      const saved = savedWindowState(home);
      assert.equal(saved.norv.visible, true, `${signal}: saved as Quit saves`);
      assert.equal(shell.lines.filter((l) => l.stream === 'stderr' && l.text.startsWith('[Norv] ')).length, 0);
    }
  } finally {
    for (const res of held) res.destroy();
    server.close();
  }
});

test('asked to end by the system while a page\'s print dialog is open, the program closes it and ends as its Quit: 0, the window state saved', async () => {
  const home = freshHome();
  const probe = PRINT_ONCE;
  const shell = startShell({ home, probe, env: { LANG: 'C.UTF-8' } });
  try {
    findWindow('Print', 180);
    shell.child.kill('SIGTERM');
    assert.deepEqual(await shell.exitedWithin(10000), { code: 0, signal: null });
  } finally {
    await shell.stop();
  }
  const saved = savedWindowState(home);
  assert.equal(saved.norv.visible, true, 'saved as Quit saves');
});

// The shell's windows on screen (those of its process).
function windowsOf(pid) {
  for (;;) {
    try {
      return execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)],
        { encoding: 'utf8', timeout: 15000, stdio: ['ignore', 'pipe', 'pipe'] }).trim().split('\n');
    } catch (error) {
      if (/BadWindow/.test(String(error.stderr))) continue;  // one went away during the search
      if (error.status === 1) return [];
      throw error;
    }
  }
}

test('asked to end by the system while the print dialog asks whether to replace the file printed to, the program ends as its Quit: 0, the window state saved, the file kept', async () => {
  const home = freshHome();
  // The file printer prints to Documents/output.pdf, here a file of the user's.
  mkdirSync(join(home, 'config'), { recursive: true });
  mkdirSync(join(home, 'docs'));
  writeFileSync(join(home, 'config', 'user-dirs.dirs'), `XDG_DOCUMENTS_DIR="${join(home, 'docs')}"\n`);
  writeFileSync(join(home, 'docs', 'output.pdf'), "the user's own");
  const probe = PRINT_ONCE;
  const shell = startShell({ home, probe, env: { LANG: 'C.UTF-8' } });
  try {
    const dialog = findWindow('Print', 180);
    const shown = windowsOf(shell.child.pid);
    // Print to File (the dialog's one printer, once it has listed it), then
    // Print: the question comes up over the dialog.
    const question = () => windowsOf(shell.child.pid).filter((id) => !shown.includes(id));
    for (const deadline = Date.now() + 60000; question().length === 0;) {
      assert.ok(Date.now() < deadline, 'the dialog asks whether to replace output.pdf within 60 s');
      execFileSync('xdotool', ['mousemove', '--window', dialog, '83', '86', 'click', '1'], { timeout: 15000 });
      execFileSync('xdotool', ['windowfocus', '--sync', dialog], { timeout: 15000 });
      execFileSync('xdotool', ['key', 'alt+p'], { timeout: 15000 });
      for (const soon = Date.now() + 2000; question().length === 0 && Date.now() < soon;) {
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    shell.child.kill('SIGTERM');
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
  } finally {
    await shell.stop();
  }
  const saved = savedWindowState(home);
  assert.equal(saved.norv.visible, true, 'saved as Quit saves');
  assert.equal(readFileSync(join(home, 'docs', 'output.pdf'), 'utf8'), "the user's own", 'nothing replaced it');
});

// A server that promises a million bytes, sends a thousand and stalls, and a
// probe whose page asks the download command for it as command.bin.
async function stalledDownload() {
  const held = [];
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'content-length': '1000000', 'content-type': 'application/octet-stream' });
    res.write(Buffer.alloc(1000, 120));
    held.push(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const probe = `if (location.pathname === '/index.html' && !window.__started) {
    window.__started = true;
    window.__NORV_NATIVE__.core.invoke('download_file',
      { params: { url: 'http://127.0.0.1:${server.address().port}/stall', filename: 'command.bin' } }).catch(() => {});
  } 1`;
  // Once the thousand bytes are on the disk, under whatever name.
  const writing = (folder) => until(() => existsSync(folder)
    && readdirSync(folder).some((name) => statSync(join(folder, name)).size >= 1000), 'the download writing', 60000);
  const close = () => {
    for (const res of held) res.destroy();
    server.close();
  };
  return { probe, writing, close };
}

test('killed outright mid-body, the download command leaves nothing that looks finished under its name', async () => {
  const stalled = await stalledDownload();
  const home = downloadHome();
  const folder = join(home, 'dl');
  const shell = startShell({ home, probe: stalled.probe });
  try {
    await stalled.writing(folder);
    shell.child.kill('SIGKILL');
    await shell.exitedWithin(30000);
  } finally {
    await shell.stop();
    stalled.close();
  }
  // The name stays held by an empty file; the bytes so far are in a part
  // file beside it, in sight, which no one takes for the download.
  assert.deepEqual(readdirSync(folder).map((name) => [name, statSync(join(folder, name)).size]).sort(),
    [['command.bin', 0], ['command.bin.part', 1000]]);
});

test('asked to end again and again, the requests after the first wait for its clean-up: no partial file stays', async () => {
  const stalled = await stalledDownload();
  try {
    for (let run = 0; run < 4; run += 1) {
      const home = downloadHome();
      const folder = join(home, 'dl');
      const shell = startShell({ home, probe: stalled.probe });
      try {
        await stalled.writing(folder);
        // A request every 0.1 ms for 0.1 s: two of them 0 to 1 ms apart land
        // before, while and after the loop ends.
        for (const start = process.hrtime.bigint(); process.hrtime.bigint() - start < 100000000n;) {
          shell.child.kill('SIGTERM');
          for (const sent = process.hrtime.bigint(); process.hrtime.bigint() - sent < 100000n;);
        }
        await shell.exitedWithin(30000);
      } finally {
        await shell.stop();
      }
      assert.deepEqual(readdirSync(folder), [], `run ${run}: no partial file`);
    }
  } finally {
    stalled.close();
  }
});

// A place stored by an earlier run, as a window that was on screen left it.
const STORED = { width: 1000, height: 700, x: 120, y: 90, maximized: false, visible: true, decorations: true };

function storePlace(home) {
  const folder = join(home, 'config', 'com.norv.a1b4b90');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, '.window-state.json'), JSON.stringify({ norv: STORED }));
  return () => JSON.parse(readFileSync(join(folder, '.window-state.json'), 'utf8')).norv;
}

test('asked to end during start-up, before its loop runs, the program ends as its Quit: 0, no socket of its own left, the stored place kept', async () => {
  for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
    const home = freshHome();
    const stored = storePlace(home);
    // An instance that never answers holds the launch in its hand-over for
    // 2 s, long before the event loop runs.
    const held = [];
    const mute = net.createServer((socket) => held.push(socket));
    await new Promise((resolve) => mute.listen(instanceSocket(home), resolve));
    const handingOver = new Promise((resolve) => mute.once('connection', resolve));
    const shell = startShell({ executable: shellExecutable, home });
    try {
      await handingOver;
      shell.child.kill(signal);
      assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null }, signal);
      assert.equal(existsSync(instanceSocket(home)), true, `${signal}: the socket stays with the instance that bound it`);
    } finally {
      await shell.stop();
      for (const socket of held) socket.destroy();
      mute.close();
    }
    assert.deepEqual(stored(), STORED, `${signal}: the window never shown keeps its stored place`);
  }
  // A launch that bound the socket itself, asked to end as soon as it has, removes it.
  const home = freshHome();
  const shell = startShell({ executable: shellExecutable, home });
  try {
    while (!existsSync(instanceSocket(home)) && shell.child.exitCode === null) await new Promise((r) => setTimeout(r, 1));
    shell.child.kill('SIGTERM');
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
    assert.equal(existsSync(instanceSocket(home)), false, 'the socket it bound is gone');
  } finally {
    await shell.stop();
  }
});

test('a window never shown keeps its stored place when the program is asked to end', async () => {
  // Started to the tray (a session's autostart, say), the main window is
  // built and its page loaded, and it is never shown.
  const home = freshHome();
  const stored = storePlace(home);
  const config = configFile(home, (doc, entry) => {
    doc.system_tray.windows = true;
    entry.start_to_tray = true;
  });
  const shell = startShell({ home, probe: '1', env: { NORV_PROBE_CONFIG: config } });
  try {
    await shell.waitForLine(/^load finished norv norv:\/\/localhost\/index\.html visible=false$/);
    shell.child.kill('SIGTERM');
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
  } finally {
    await shell.stop();
  }
  assert.deepEqual(stored(), STORED);
});

test('a display that cannot be opened is named in the one line the program ends with', async () => {
  // Numbers no X server here listens on.
  let number = 7600;
  while (existsSync(`/tmp/.X11-unix/X${number}`)) number += 1;
  const cases = [
    { env: { DISPLAY: `:${number}` }, named: `:${number}` },
    { env: { DISPLAY: '' }, named: 'DISPLAY is not set' },
  ];
  for (const { env, named } of cases) {
    const shell = startShell({ executable: shellExecutable, env: { ...env, WAYLAND_DISPLAY: '' } });
    try {
      assert.equal((await shell.exitedWithin(30000)).code, 1);
    } finally {
      await shell.stop();
    }
    const errors = shell.lines.filter((l) => l.stream === 'stderr').map((l) => l.text);
    assert.deepEqual(errors, [`[Norv] Fatal error while building gtk application: Cannot open display: ${named}`]);
  }
});

test('a start-up that hangs before its loop is ended by a second request of the same kind, as the system ends a program', async () => {
  // A display that takes the connection and never answers holds start-up
  // in opening it.
  const held = [];
  let display;
  let mute;
  for (let number = 7700; !mute; number += 1) {
    if (existsSync(`/tmp/.X11-unix/X${number}`)) continue;
    const server = net.createServer((socket) => held.push(socket));
    try {
      await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(`/tmp/.X11-unix/X${number}`, resolve);
      });
      [mute, display] = [server, `:${number}`];
    } catch {
      server.close();
    }
  }
  try {
    for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
      const connected = new Promise((resolve) => mute.once('connection', resolve));
      // The bus is named, so that nothing starts one on that display.
      const shell = startShell({ executable: shellExecutable,
        env: { DISPLAY: display, WAYLAND_DISPLAY: '', DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(freshHome(), 'bus')}` } });
      try {
        await Promise.race([connected, shell.exited.then((end) => {
          throw new Error(`${signal}: ended before it reached the display: ${JSON.stringify(end)}`);
        })]);
        shell.child.kill(signal);
        await new Promise((resolve) => setTimeout(resolve, 500));
        assert.equal(shell.child.exitCode ?? shell.child.signalCode, null, `${signal}: the first is held for the loop`);
        shell.child.kill(signal);
        assert.deepEqual(await shell.exitedWithin(10000), { code: null, signal }, `${signal}: the second ends it`);
      } finally {
        shell.child.kill('SIGKILL');
        await shell.exited;
      }
    }
  } finally {
    for (const socket of held) socket.destroy();
    mute.close();
  }
});
