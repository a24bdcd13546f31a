// Shared harness for the browser tests: Debian's chromium driven by
// playwright-core, and the built pages served on 127.0.0.1.
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { before, after } from 'node:test';
import { mkdir, readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve } from 'node:path';

export const distDir = process.env.NORV_DIST_DIR ?? resolve('build/dist');
export const webTestDir = process.env.NORV_WEB_TEST_DIR ?? resolve('build/web-test');
// Pictures the browser tests keep for a person to look at.
export const shotDir = resolve(process.env.NORV_BINARY_DIR ?? 'build', 'screenshots');

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.ttf': 'font/ttf', '.wav': 'audio/wav', '.ogg': 'audio/ogg', '.png': 'image/png',
  '.ico': 'image/x-icon', '.json': 'application/json',
};

// The game's two music tracks. The test build's folder has none: where no
// root holds them, the server answers with a second of silence, so a page
// that is not under test for its sound loads quickly and quietly. Tests of
// the sound serve the built tracks (distDir) as a further root.
const TRACKS = new Set(['/fresh_powder_loop_3min.wav', '/fresh_powder_avalanche.wav']);
function quietTrack() {
  const rate = 48000;
  const bytes = Buffer.alloc(44 + rate * 4);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(bytes.length - 8, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(2, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 4, 28);
  bytes.writeUInt16LE(4, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(rate * 4, 40);
  return bytes;
}

// Serves the first of `roots` that holds a requested path. A hook may answer
// or delay a request first: hook(path, res, req) returns true when it answered.
export async function serve(roots, hook = async () => false) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (await hook(path, res, req)) return;
    // Browsers ask for this on their own; the pages never do.
    if (path === '/favicon.ico') { res.writeHead(204).end(); return; }
    for (const root of roots) {
      const file = normalize(join(root, path === '/' ? '/index.html' : path));
      if (!file.startsWith(normalize(root))) break;
      try {
        if (!(await stat(file)).isFile()) continue;
        const body = await readFile(file);
        res.writeHead(200, { 'content-type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
          'content-length': body.length });
        res.end(body);
        return;
      } catch { /* try the next root */ }
    }
    if (TRACKS.has(path)) {
      const body = quietTrack();
      res.writeHead(200, { 'content-type': 'audio/wav', 'content-length': body.length }).end(body);
      return;
    }
    res.writeHead(404).end('not found');
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address();
  return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((ok) => server.close(ok)) };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic',
      '--autoplay-policy=no-user-gesture-required'],
  });
}

// A first start (nothing stored) opens the game's welcome dialog. Tests of
// everything else open the game as a returning player, one profile stored,
// by adding this as an init script after their own storage.
export function returningPlayer() {
  try {
    if (localStorage.getItem('murloski-slots') === null && localStorage.getItem('murloski-name') === null) {
      localStorage.setItem('murloski-slots', '["Mr. Murloton","","","",""]');
    }
  } catch { /* a test that breaks the store meets the welcome dialog */ }
}

// The window a page is opened in, unless a test asks for another.
export const VIEWPORT = Object.freeze({ width: 1280, height: 800 });

// A page that records uncaught errors and console errors.
export async function openPage(browser, options = {}) {
  const context = await browser.newContext({ viewport: VIEWPORT, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  return { context, page, errors };
}

// One server of the test build and one browser for a file's tests, opened
// before the first and closed after the last; the picture folder made.
export function pictureSuite() {
  const suite = { server: null, browser: null };
  before(async () => {
    suite.server = await serve([webTestDir]);
    suite.browser = await launchBrowser();
    await mkdir(shotDir, { recursive: true });
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}
