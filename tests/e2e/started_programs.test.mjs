// The programs the shell starts get the limit on open descriptors the shell
// was started with, not the one it raised for itself: a link's handler, a
// folder's handler when no file manager answers on the bus, and a session
// bus the shell starts itself, with what that bus starts in turn.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startShell, ownDisplay, probeShell, freshHome, downloadHome, pageResults as results, reportScript } from '../support/shell.mjs';
import { startHttpServer } from '../support/http_server.mjs';
import { startSessionBus, notificationServiceIn, notifyProbe } from '../support/session_bus.mjs';
import { until } from '../support/wait.mjs';

// The limit the shell is started with: a desktop's usual soft limit under a
// higher hard one, which the shell raises its own soft limit to.
const STARTED = { soft: 1024, hard: 4096 };
const underLimit = { executable: 'prlimit', args: [`--nofile=${STARTED.soft}:${STARTED.hard}`, '--', resolve(probeShell)] };

// A shell script that appends "<its soft limit> <its first argument>" to `file`.
function limitRecorder(home, name, file) {
  const script = join(home, name);
  writeFileSync(script, `#!/bin/sh\nprintf '%s %s\\n' "$(ulimit -Sn)" "$1" >> '${file}'\n`);
  chmodSync(script, 0o755);
  return script;
}

const linesOf = (file) => (existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : []);

// The soft limit on open files of a running process.
function softLimitOf(pid) {
  const line = readFileSync(`/proc/${pid}/limits`, 'utf8').split('\n').find((l) => l.startsWith('Max open files'));
  return Number(line.split(/\s{2,}/)[1]);
}

test('the handler of a link and the handler of a folder to show start with the soft limit the shell was started with', async () => {
  const server = await startHttpServer();
  // No file manager on the bus: the folder is opened with its handler.
  const bus = await startSessionBus(['--no-file-manager']);
  const home = downloadHome();
  const seen = join(home, 'seen.txt');
  const handler = limitRecorder(home, 'handler.sh', seen);
  mkdirSync(join(home, 'data', 'applications'), { recursive: true });
  writeFileSync(join(home, 'data', 'applications', 'norv-test-handler.desktop'), ['[Desktop Entry]', 'Type=Application',
    'Name=Handler', `Exec=${handler} %u`, 'MimeType=x-scheme-handler/mailto;inode/directory;', 'NoDisplay=true', ''].join('\n'));
  writeFileSync(join(home, 'config', 'mimeapps.list'), ['[Default Applications]',
    'x-scheme-handler/mailto=norv-test-handler.desktop', 'inode/directory=norv-test-handler.desktop', ''].join('\n'));
  const probe = reportScript + String.raw`
    const call = (command, args) => window.__NORV_NATIVE__.core.invoke(command, args)
      .then((ok) => ({ ok }), (error) => ({ error: String(error) }));
    (() => {
      if (location.pathname !== '/game.html' || window.top !== window || window.__asked) return 'skip';
      window.__asked = true;
      (async () => {
        report('link', await window.__NORV_NATIVE__.shell.open('mailto:team@example.org')
          .then((ok) => ({ ok: ok ?? null }), (error) => ({ error: String(error) })));
        report('download', await call('download_file', { params: { url: ${JSON.stringify(server.url('/file/a.bin?size=100'))},
          filename: 'a.bin' } }));
        report('reveal', await call('reveal_download', {}));
      })();
      return 'asked';
    })()`;
  const shell = startShell({ ...underLimit, home, probe, env: bus.env });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"reveal"/, 240000);
    assert.deepEqual(results(shell), { link: { ok: null }, download: { ok: null }, reveal: { ok: null } });
    await until(() => linesOf(seen).length === 2, 'both handlers writing down their limit');
    // The folder's handler gets the folder as a path or as its file address.
    const started = linesOf(seen).map((line) => line.replace(/ file:\/\/.*$/, (uri) => ` ${fileURLToPath(uri.slice(1))}`));
    assert.deepEqual(started.sort(), [`${STARTED.soft} ${join(home, 'dl')}`, `${STARTED.soft} mailto:team@example.org`].sort(),
      'each handler starts with the soft limit the shell started with');
    // The shell itself runs with the limit it raised.
    assert.equal(softLimitOf(shell.child.pid), STARTED.hard);
  } finally {
    await shell.stop();
    await bus.stop();
    await server.stop();
  }
});

test('a session bus the shell starts itself, and the programs that bus starts, get the soft limit the shell was started with', async () => {
  const x = await ownDisplay();
  const home = freshHome();
  let shell;
  try {
    // The notification service, which the bus starts when the page first
    // notifies: it writes down its limit, then serves.
    const seen = join(home, 'seen.txt');
    const recorder = limitRecorder(home, 'record.sh', seen);
    notificationServiceIn(home, `'${recorder}' notifications`);
    shell = startShell({ ...underLimit, home, probe: notifyProbe,
      env: { DISPLAY: x.display, WAYLAND_DISPLAY: '', DBUS_SESSION_BUS_ADDRESS: undefined, HOME: home } });
    await shell.waitForLine(/CONSOLE LOG notified/, 120000);
    assert.deepEqual(linesOf(seen), [`${STARTED.soft} notifications`]);
    assert.equal(softLimitOf(shell.child.pid), STARTED.hard);
  } finally {
    await shell?.stop();
    // The bus started on the display ends with it.
    x.stop();
  }
});
