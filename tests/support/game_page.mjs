// Opens the test build of the game on Playwright's fake clock, for the
// interface tests: frames come only when a test lets time pass.
import { openPage, returningPlayer } from './browser.mjs';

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

// `storage` is written before the page's script runs; `init` (a function and
// its argument) runs there too. Unless `firstRun`, the game opens for a
// returning player.
export async function openGame(browser, origin, { storage = {}, init, arg, viewport, colorScheme, firstRun = false } = {}) {
  const { context, page, errors } = await openPage(browser, viewport ? { viewport } : {});
  if (colorScheme) await page.emulateMedia({ colorScheme });
  const start = new Date('2026-03-04T10:00:00').getTime();
  // The installed clock runs on while the page loads: start it early enough,
  // then hold it so every test steps it alone.
  await page.clock.install({ time: start - 30000 });
  await page.addInitScript((entries) => {
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  }, storage);
  if (init) await page.addInitScript(init, arg);
  if (!firstRun) await page.addInitScript(returningPlayer);
  await page.goto(`${origin}/game.html`);
  await page.clock.pauseAt(start);
  await page.clock.runFor(100);
  const read = (fn, a) => page.evaluate(fn, a);
  return {
    context, page, errors, read,
    frames: (n = 1) => page.clock.runFor(17 * n),
    text: (id) => read((k) => document.getElementById(k)?.textContent ?? null, id),
    // Rendered at all: neither the element nor a parent is display: none.
    shown: (id) => read((k) => { const el = document.getElementById(k); return !!el && el.getClientRects().length > 0; }, id),
  };
}
