// Downloads in the real window, both kinds: the page's download command and
// the web view's own download. Names too long for the disk, a web view
// download that fails once it has begun, and 500 downloads at once under a
// limit of 1,024 open files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { chmodSync, existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startShell, downloadHome, probeShell, pageResults as results, reportScript } from '../support/shell.mjs';
import { startHttpServer } from '../support/http_server.mjs';
import { configFile } from '../support/desktop.mjs';
import { until } from '../support/wait.mjs';

const REPORT = reportScript + String.raw`
  const call = (command, args) => window.__NORV_NATIVE__.core.invoke(command, args)
    .then((ok) => ({ ok }), (error) => ({ error: String(error) }));
  // The texts of the shell's toasts, as they appear (each goes after a while).
  window.__toasts = [];
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const el of change.addedNodes) if (el.style && el.style.zIndex === '999999') window.__toasts.push(el.textContent);
    }
  }).observe(document.body, { childList: true });
  const toastAfter = async (count) => {
    for (let i = 0; i < 600 && window.__toasts.length <= count; i++) await new Promise((r) => setTimeout(r, 50));
    return window.__toasts[count];
  };
`;

const SLOW = 240000;

test('a name too long for the disk is cut to fit, keeping its extension and number, in both kinds of download', async () => {
  const server = await startHttpServer();
  const home = downloadHome();
  const folder = join(home, 'dl');
  // 100 CJK characters: 300 bytes, over the 255 a file name may have.
  const snow = (count) => '\u96ea'.repeat(count);
  const probe = `(() => {${REPORT}
    if (location.pathname !== '/game.html' || window.top !== window) return 'skip';
    (async () => {
      const url = ${JSON.stringify(server.url('/file/x?size=1000'))};
      report('long', await call('download_file', { params: { url, filename: ${JSON.stringify(snow(100) + '.txt')} } }));
      for (const copy of ['first', 'second']) {
        report(copy, await call('download_file', { params: { url, filename: ${JSON.stringify('y'.repeat(250) + '.bin')} } }));
      }
      // The web view's own download: a page's file under its download attribute.
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['made by the page']));
      a.download = ${JSON.stringify(snow(100) + '.txt')};
      document.body.append(a);
      a.click();
      report('asked', true);
    })();
    return 'asked';
  })()`;
  const shell = startShell({ home, probe, env: { LANG: 'C.UTF-8' } });
  try {
    await shell.waitForLine(/CONSOLE LOG result \{"name":"asked"/, SLOW);
    const r = results(shell);
    assert.deepEqual([r.long, r.first, r.second], [{ ok: null }, { ok: null }, { ok: null }]);
    // The web view writes beside its file under a name 11 bytes longer
    // (".wkdownload"): its names leave room for that.
    const native = snow(80) + '.txt';
    await until(() => existsSync(join(folder, native)) && readFileSync(join(folder, native), 'utf8') === 'made by the page',
      'the web view\'s download', 60000);
    assert.deepEqual(readdirSync(folder).sort(), [snow(83) + '.txt', native, 'y'.repeat(249) + '-1.bin',
      'y'.repeat(250) + '.bin'].sort());
    assert.equal(readFileSync(join(folder, snow(83) + '.txt')).length, 1000);
    assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
  } finally {
    await shell.stop();
    await server.stop();
  }
});

test('a web view download that fails once begun is told in a toast and a log line, as the download command tells it', async () => {
  // An attachment of 8 MiB, sent whole or broken off after 5,000 bytes.
  const server = http.createServer((req, res) => {
    const size = 8 << 20;
    res.writeHead(200, { 'content-length': String(size), 'content-type': 'application/octet-stream',
      'content-disposition': `attachment; filename="${req.url.slice(1)}.bin"` });
    if (req.url === '/whole') res.end(Buffer.alloc(size, 120));
    else res.write(Buffer.alloc(5000, 120), () => setTimeout(() => res.destroy(), 200));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const cases = [
    // A disk that takes no more than 2 MiB of a file, as a full one does.
    { path: 'whole', fileLimit: 2 << 20, toast: 'Cannot save to the download directory~', error: /File too large$/ },
    { path: 'broken', toast: 'Download failed~', error: /./ },
  ];
  try {
    for (const { path, fileLimit, toast, error } of cases) {
      const home = downloadHome();
      let executable;
      if (fileLimit) {
        // The engine's network process, which writes the file, inherits both.
        executable = join(home, 'limited.sh');
        writeFileSync(executable, `#!/bin/sh\ntrap '' XFSZ\nexec prlimit --fsize=${fileLimit} -- '${resolve(probeShell)}' "$@"\n`);
        chmodSync(executable, 0o755);
      }
      const probe = `(() => {${REPORT}
        if (location.pathname !== '/game.html' || window.top !== window) return 'skip';
        (async () => {
          const frame = document.createElement('iframe');
          frame.src = 'http://127.0.0.1:${server.address().port}/${path}';
          document.body.appendChild(frame);
          report('toast', await toastAfter(0));
        })();
        return 'asked';
      })()`;
      const shell = startShell({ executable, home, probe, env: { LANG: 'C.UTF-8' } });
      try {
        await shell.waitForLine(/CONSOLE LOG result \{"name":"toast"/, SLOW);
        assert.equal(results(shell).toast, toast, path);
        const logged = shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text);
        assert.equal(logged.length, 1, logged.join('\n'));
        const line = `[Norv] Failed to download ${join(home, 'dl', `${path}.bin`)}: `;
        assert.ok(logged[0].startsWith(line) && error.test(logged[0].slice(line.length)), logged[0]);
        await until(() => readdirSync(join(home, 'dl')).length === 0, `${path}: the failed download's files removed`, 10000);
      } finally {
        await shell.stop();
      }
    }
  } finally {
    server.close();
  }
});

test('under a limit of 1,024 open files, 500 downloads at once are all saved whole; a second launch hands over and the end saves the state', async () => {
  // 500 files, each of its own size and bytes, held after their first
  // thousand bytes until the test lets them go; "/held/" ones are held for
  // good. "/app.html" is the page of the window.
  const body = (i) => Buffer.from(Array.from({ length: 20000 + i }, (_, j) => (i * 131 + j * 7) & 0xff));
  const waiting = { file: [], held: [] };
  let released = false;
  const server = http.createServer((req, res) => {
    const [, kind, index] = req.url.split('/');
    if (kind === 'app.html') {
      res.writeHead(200, { 'content-type': 'text/html' });
      res.end('<!doctype html><title>App</title><body><p>app</p></body>');
      return;
    }
    const bytes = body(Number(index));
    res.writeHead(200, { 'content-length': String(bytes.length), 'content-type': 'application/octet-stream' });
    res.write(bytes.subarray(0, 1000));
    const rest = () => res.end(bytes.subarray(1000));
    if (kind === 'held') waiting.held.push(res);
    else if (released) rest();
    else waiting.file.push(rest);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  const home = downloadHome();
  const folder = join(home, 'dl');
  const config = configFile(home, (doc, entry) => { entry.url = `${base}/app.html`; entry.url_type = 'web'; });
  const probe = `(() => {${REPORT}
    if (location.pathname !== '/app.html' || window.top !== window || window.__started) return 'skip';
    window.__started = true;
    const all = (kind) => Promise.all(Array.from({ length: 500 }, (_, i) =>
      call('download_file', { params: { url: '${base}/' + kind + '/' + i, filename: kind + i + '.bin' } })));
    (async () => {
      const answers = await all('file');
      report('not saved', answers.map((answer, i) => [i, answer]).filter(([, answer]) => answer.ok !== null));
      all('held');
      report('held', true);
    })();
    return 'started';
  })()`;
  // Hard as well as soft: raising the limit cannot help here.
  const limited = { executable: 'prlimit', args: ['--nofile=1024:1024', '--', probeShell] };
  const env = { NORV_PROBE_CONFIG: config, LANG: 'C.UTF-8' };
  const shell = startShell({ home, probe, env, ...limited });
  try {
    // Under this limit about 110 run at once and the others wait their turn.
    await until(() => waiting.file.length >= 100, 'a hundred downloads under way', SLOW);
    const second = startShell({ home, probe: '1', env, ...limited });
    assert.equal((await second.exitedWithin(60000).finally(() => second.stop())).code, 0, 'the second launch ended');
    assert.deepEqual(second.lines.filter((l) => /^(load |\[Norv\] )/.test(l.text)).map((l) => l.text), [],
      'it handed over and opened no window');

    released = true;
    for (const rest of waiting.file.splice(0)) rest();
    await shell.waitForLine(/CONSOLE LOG result \{"name":"not saved"/, SLOW);
    assert.deepEqual(results(shell)['not saved'], []);
    const saved = readdirSync(folder).filter((name) => name.startsWith('file'));
    assert.equal(saved.length, 500, saved.filter((name) => !/^file\d+\.bin$/.test(name)).join(' '));
    for (let i = 0; i < 500; i += 1) {
      assert.ok(readFileSync(join(folder, `file${i}.bin`)).equals(body(i)), `file${i}.bin is whole`);
    }

    // The end, asked for while downloads fill every turn the limit leaves.
    await shell.waitForLine(/CONSOLE LOG result \{"name":"held"/, SLOW);
    await until(() => waiting.held.length >= 100, 'a hundred held downloads under way', SLOW);
    shell.child.kill('SIGTERM');
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
  } finally {
    await shell.stop();
    for (const res of waiting.held) res.destroy();
    server.close();
  }
  assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
  const data = join(home, 'config', 'com.norv.a1b4b90');
  assert.equal(JSON.parse(readFileSync(join(data, '.window-state.json'), 'utf8')).norv.visible, true, 'the state saved');
  assert.equal(readFileSync(join(data, 'last-url.txt'), 'utf8').trim(), `${base}/app.html`, 'the last address saved');
  assert.equal(readdirSync(folder).filter((name) => !name.startsWith('file')).length, 0, 'no held download left a file');
});
