// Download routing of the page scripts in Chromium over a stub bridge: the
// web view's own download, the download command, the fallback when the
// command is refused, the error notification and the file names.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/browser.mjs';
import { openScripted, waitFor, commandsOf, htmlPath, serveFixtures } from '../support/page_scripts.mjs';

let app, other, browser;
before(async () => {
  [app, other] = await Promise.all([serveFixtures(), serveFixtures()]);
  other.origin = other.origin.replace('127.0.0.1', 'localhost');
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await app?.close(); await other?.close(); });

const STAMP = 'image-\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d-\\d{3}Z';
const quiet = (ms = 500) => new Promise((r) => setTimeout(r, ms));

test('a refused download command falls back to the web view\'s own download, of another origin\'s file too', async () => {
  // The test sees what the web view is asked to download (a clicked anchor
  // with a download attribute that the page did not write) and keeps the
  // page where it is.
  const body = `<!doctype html><body>
    <a id="foreign" href="${other.origin}/files/report.pdf">report</a>
    <a id="blob" download="notes.txt">notes</a>
    <script>document.getElementById('blob').href = URL.createObjectURL(new Blob(['notes']));
      document.addEventListener('click', (e) => {
        const anchor = e.target.closest('a[download]');
        if (!anchor || anchor.id) return;
        console.log('web view download ' + anchor.download + ' ' + anchor.href);
        e.preventDefault();
      }, true);</script></body>`;
  const s = await openScripted(browser, app.origin + htmlPath(body),
    { answers: { download_file: { reject: 'Command download_file not allowed by ACL' } } });
  await s.page.click('#foreign');
  await s.page.click('#blob');
  await waitFor(() => s.outcomes.length >= 1, 15000, 'the blob download');
  await waitFor(() => s.consoleLines.some((l) => l.text.startsWith('web view download')), 15000, 'the fallback');
  await quiet();
  assert.deepEqual(s.outcomes, ['native-download notes.txt']);
  assert.deepEqual(s.consoleLines.map((l) => l.text), [`web view download report.pdf ${other.origin}/files/report.pdf`]);
  // The blob never asked the shell; the foreign file did, and was refused.
  assert.deepEqual(commandsOf(s.calls).map(([c, a]) => [c, a.params.url, a.params.filename]),
    [['download_file', `${other.origin}/files/report.pdf`, 'report.pdf']]);
  assert.deepEqual(s.errors, []);
  await s.close();
});

test('a failed download logs and raises the download error notification, in the page language', async () => {
  const body = '<!doctype html><a id="file" href="https://example.org/files/report.pdf">report</a>';
  for (const [locale, title, message] of [
    ['en-US', 'Download Error', 'Download failed: report.pdf'],
    ['zh-TW', '下载错误', '下载失败: report.pdf'],
  ]) {
    const s = await openScripted(browser, app.origin + htmlPath(body), {
      answers: { download_file: { reject: 'HTTP status client error (404 Not Found)' } }, contextOptions: { locale },
    });
    await s.page.click('#file');
    await waitFor(() => commandsOf(s.calls).some(([c]) => c === 'send_notification'), 15000, 'the notification');
    const [download, notification] = commandsOf(s.calls);
    assert.deepEqual(download[1].params, { url: 'https://example.org/files/report.pdf', filename: 'report.pdf',
      language: locale, user_agent: await s.page.evaluate(() => navigator.userAgent), page_url: s.page.url() });
    assert.equal(notification[1].params.title, title);
    assert.equal(notification[1].params.body, message);
    assert.deepEqual(s.consoleLines.filter((l) => l.type === 'error').map((l) => l.text),
      ['Failed to download file: report.pdf HTTP status client error (404 Not Found)']);
    await s.close();
  }
  // A page whose own Notification fails gets the message on its console.
  const broken = await openScripted(browser, app.origin + htmlPath(`${body}<script>
    window.Notification = class { static get permission() { return 'granted'; } constructor() { throw new Error('no'); } };</script>`),
  { answers: { download_file: { reject: 'boom' } } });
  await broken.page.click('#file');
  await waitFor(() => broken.consoleLines.some((l) => l.text === 'Download failed: report.pdf'), 15000, 'the console line');
  assert.deepEqual(broken.consoleLines.filter((l) => l.type === 'error').map((l) => l.text),
    ['Failed to download file: report.pdf boom', 'Download failed: report.pdf']);
  await broken.close();
});

test('file names from addresses: generated, decoded, or kept encoded', async () => {
  const svg = 'data:image/svg+xml,' + encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"/>');
  const jpeg = 'data:image/jpeg;base64,/9j/4AAQSkZJRgABAQ';
  const body = `<!doctype html><body style="margin:0">
    <a id="empty" href="https://example.org/download/">empty</a>
    <a id="colon" href="https://example.org/files/a%3Ab.pdf">colon</a>
    <a id="accent" href="https://example.org/files/r%C3%A9sum%C3%A9.pdf">accent</a>
    <img id="svg" src="${svg}" width="40" height="40"><img id="jpeg" src="${jpeg}" width="40" height="40"></body>`;
  const s = await openScripted(browser, app.origin + htmlPath(body));
  for (const id of ['empty', 'colon', 'accent']) await s.page.click(`#${id}`);
  for (const id of ['svg', 'jpeg']) {
    await s.page.click(`#${id}`, { button: 'right' });
    await s.page.click('#norv-context-menu >> text=Download Image');
  }
  await waitFor(() => s.outcomes.length >= 2 && commandsOf(s.calls).length >= 3, 15000, 'the downloads');
  const names = commandsOf(s.calls).map(([, a]) => a.params.filename);
  assert.match(names[0], new RegExp(`^${STAMP}\\.png$`));
  assert.deepEqual(names.slice(1), ['a%3Ab.pdf', 'résumé.pdf']);
  const saved = s.outcomes.map((o) => o.replace('native-download ', '').replace(new RegExp(STAMP), 'image-STAMP')).sort();
  assert.deepEqual(saved, ['image-STAMP.jpg', 'image-STAMP.svg']);
  assert.deepEqual(s.errors, []);
  await s.close();
});
