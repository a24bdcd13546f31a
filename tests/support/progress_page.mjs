// For the browser tests of profiles and progress: the game opened in a
// file's tab with stored values seeded, the panels opened from the title,
// and reads of what the game stored.
import { distDir, webTestDir } from './browser.mjs';
import { gameSuite } from './game_page.mjs';

// Stored values written once, before the first load only, so a reload
// reads what the game itself stored.
function seedOnce(entries) {
  if (sessionStorage.getItem('seeded')) return;
  sessionStorage.setItem('seeded', '1');
  for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
}

// A file's game suite (with the built fonts); `open(storage, options)`
// seeds `storage` and takes gameTab's options.
export function progressSuite() {
  const suite = gameSuite([webTestDir, distDir]);
  return { open: (storage = {}, options = {}) => suite.open({ init: seedOnce, arg: storage, ...options }) };
}

export const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);
export const storedJSON = async (page, key) => JSON.parse(await stored(page, key));
export const profileOf = async (page, key) => (await storedJSON(page, 'murloski-profiles'))[key];

// From the title: the cog opens Settings, then the panel's button.
export async function openPanel(page, button) {
  await page.click('#bT');
  await page.click(button);
}
export async function reload(g) {
  await g.page.reload();
  await g.page.waitForFunction(() => window.__murloTest);
  await g.frames(3);
}
export const rowNames = (page) => page.$$eval('#prl .pn', (buttons) => buttons.map((b) => b.textContent));
export const toastText = (page) => page.evaluate(() => document.getElementById('toast').textContent);
