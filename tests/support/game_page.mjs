// Opens the test build of the game on Playwright's fake clock, for the
// interface tests: frames come only when a test lets time pass.
import { before, after } from 'node:test';
import { serve, launchBrowser, openPage, returningPlayer, webTestDir, VIEWPORT } from './browser.mjs';

// The six themes' ids, as stored.
export const THEMES = ['classic', 'win10', 'win10d', 'gnome', 'gnomed', 'gnomeg'];

// Stubbed standard gamepads; tests change window.__pads[i] in place.
export function stubGamepads() {
  const pad = (index) => ({
    id: `Test pad ${index}`, index, mapping: 'standard', connected: true,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
    axes: [0, 0, 0, 0],
  });
  window.__pads = [pad(0), pad(1)];
  navigator.getGamepads = () => window.__pads.slice();
}

// The current run's mode, time and frags, read through `read` of a game.
export const runOf = (read) => read(() => {
  const r = window.__murloTest.run;
  return { mode: r.mode, runTime: r.runTime, frags: r.frags };
});

const START = new Date('2026-03-04T10:00:00').getTime();

// Loads the game into `page`, a new one or one its tab has left; returns the
// init scripts added, which stay for the page's reloads.
async function loadGame(page, origin, { storage = {}, init, arg, firstRun = false }) {
  // The installed clock runs on while the page loads: start it early enough,
  // then hold it so every test steps it alone. (A tab's clock, held by the
  // last game, runs again from the new document's start.)
  await page.clock.install({ time: START - 30000 });
  const scripts = [await page.addInitScript((entries) => {
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  }, storage)];
  if (init) scripts.push(await page.addInitScript(init, arg));
  if (!firstRun) scripts.push(await page.addInitScript(returningPlayer));
  await page.goto(`${origin}/game.html`, { waitUntil: 'commit' });
  await page.clock.resume();
  await page.waitForLoadState('load');
  await page.clock.pauseAt(START);
  await page.clock.runFor(100);
  return scripts;
}

function gameHandle(page, errors, close) {
  const read = (fn, a) => page.evaluate(fn, a);
  return {
    context: page.context(), page, errors, read, close,
    frames: (n = 1) => page.clock.runFor(17 * n),
    text: (id) => read((k) => document.getElementById(k)?.textContent ?? null, id),
    // Rendered at all: neither the element nor a parent is display: none.
    shown: (id) => read((k) => { const el = document.getElementById(k); return !!el && el.getClientRects().length > 0; }, id),
  };
}

// `storage` is written before the page's script runs; `init` (a function and
// its argument) runs there too. Unless `firstRun`, the game opens for a
// returning player. In a context of its own: `close()` ends it.
export async function openGame(browser, origin, { viewport, colorScheme, ...game } = {}) {
  const { context, page, errors } = await openPage(browser, viewport ? { viewport } : {});
  if (colorScheme) await page.emulateMedia({ colorScheme });
  await loadGame(page, origin, game);
  return gameHandle(page, errors, () => context.close());
}

// One tab that opens the game again and again (openGame's options), each
// time with nothing of the last game left: not its storage, window size,
// colour scheme, scripts, errors or clock. A new context starts a renderer
// of its own, which on a loaded machine costs about as much again as the
// game's load. `close()` of a game leaves it; the next open leaves it where
// a failed test did not.
export function gameTab(browser, origin) {
  let tab = null;
  const leave = async () => {
    if (!tab || tab.left) return;
    tab.left = true;
    for (const script of tab.scripts) await script.dispose();
    if (tab.page.isClosed()) return;
    // The game is held (its clock stands), so nothing stores anything again
    // before the next game replaces it. A game whose storage cannot be
    // cleared (a test broke it) gives way to a new context.
    const cleared = await tab.page.evaluate(() => {
      try {
        localStorage.clear();
        sessionStorage.clear();
        return true;
      } catch {
        return false;
      }
    });
    if (!cleared) await tab.context.close();
  };
  return {
    async open({ viewport = VIEWPORT, colorScheme = 'light', ...game } = {}) {
      await leave();
      if (tab?.page.isClosed()) tab = null;
      if (!tab) tab = { ...(await openPage(browser)), scripts: [], left: true };
      const { page, errors } = tab;
      await page.setViewportSize(viewport);
      await page.emulateMedia({ colorScheme });
      // Off the page, so that no control of the next game starts out hovered.
      await page.mouse.move(-1, -1);
      errors.length = 0;
      tab.scripts = await loadGame(page, origin, game);
      tab.left = false;
      return gameHandle(page, errors, leave);
    },
  };
}

// A file's server of `roots` (the test build's folder unless given), browser
// and game tab, opened before its first test and closed after its last;
// `open(options)` opens the game in the tab.
export function gameSuite(roots = [webTestDir]) {
  const suite = { server: null, browser: null, tab: null, open: (options) => suite.tab.open(options) };
  before(async () => {
    suite.server = await serve(roots);
    suite.browser = await launchBrowser();
    suite.tab = gameTab(suite.browser, suite.server.origin);
  });
  after(async () => {
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}
