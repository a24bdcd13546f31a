import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, freshHome, pageErrors } from '../support/shell.mjs';
import { startHttpServer } from '../support/http_server.mjs';

// Page results arrive as "result {name, value}" console lines.
const results = (shell) => Object.fromEntries(shell.lines
  .map((l) => /CONSOLE LOG result (.*)$/.exec(l.text)).filter(Boolean)
  .map((m) => JSON.parse(m[1])).map(({ name, value }) => [name, value]));

const REPORT = String.raw`
  const report = (name, value) => console.log('result ' + JSON.stringify({ name, value }));
  const call = (command, args) => window.__NORV_NATIVE__.core.invoke(command, args)
    .then((ok) => ({ ok }), (error) => ({ error: String(error) }));
  const toastText = () => new Promise((resolve) => {
    const deadline = Date.now() + 30000;
    const look = () => {
      const toasts = [...document.body.children].filter((e) => e.style && e.style.zIndex === '999999');
      const last = toasts[toasts.length - 1];
      if (last && last.textContent.includes('successful')) resolve({ text: last.textContent, cursor: last.style.cursor });
      else if (Date.now() > deadline) resolve(null);
      else setTimeout(look, 50);
    };
    look();
  });
`;

// A home whose XDG download folder is its own "dl" folder.
function downloadHome() {
  const home = freshHome();
  mkdirSync(join(home, 'config'), { recursive: true });
  writeFileSync(join(home, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${join(home, 'dl')}"\n`);
  return home;
}

test('a page downloads with the cookies its web view holds for the address, and the saved toast offers the reveal', async () => {
  const server = await startHttpServer();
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
      report('download', await call('download_file', { params: { url: server + '/redirect/2/echo', filename: '../echo.json',
        language: null, user_agent: 'Probe/1.0', page_url: location.href } }));
      report('toast', await toastText());
      report('bad', await call('download_file', { params: [server + '/status/404', 'x.bin', 'zh-CN', null] }));
    })();
    return 'asked';
  })()`;
  const shell = startShell({ home, probe, env: { LANG: 'C.UTF-8' } });
  try {
    // Four page loads on a machine that may be busy: a generous limit.
    await shell.waitForLine(/CONSOLE LOG result \{"name":"bad"/, 240000);
    const r = results(shell);
    assert.deepEqual(r.download, { ok: null });
    assert.deepEqual(r.toast, { text: 'Download successful, click to show in folder~', cursor: 'pointer' });
    assert.match(r.bad.error, /^invalid args `params` for command `download_file`: invalid length 4/);
    assert.deepEqual(readdirSync(join(home, 'dl')), ['echo.json']);
    const seen = JSON.parse(readFileSync(join(home, 'dl', 'echo.json'), 'utf8'));
    assert.equal(seen.cookie, 'sid=abc123');
    assert.equal(seen['user-agent'], 'Probe/1.0');
    assert.equal(seen.referer, undefined, 'a page of the local origin sends no referrer');
    // The server's page is a foreign origin: its own bridge calls (the theme
    // script's) are refused there, which is not this test's business.
    assert.deepEqual(pageErrors(shell).filter((e) => !e.includes('update_theme_mode')), []);
  } finally {
    await shell.stop();
    await server.stop();
  }
});
