// Find in page in Chromium, through the engine's custom highlights and
// through the mark fallback of engines without them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchBrowser } from '../support/browser.mjs';
import { openScripted, htmlPath, serveFixtures } from '../support/page_scripts.mjs';

let app, browser;
before(async () => {
  app = await serveFixtures();
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await app?.close(); });

// Without custom highlights the script wraps matches in marks.
const WITHOUT_HIGHLIGHTS = "Object.defineProperty(CSS, 'highlights', { value: undefined, configurable: true });";
const PATHS = { highlights: [], marks: [WITHOUT_HIGHLIGHTS] };

const PAGE = `<!doctype html><body>
  <p id="many"></p><p id="exact"></p>
  <script>
    document.getElementById('many').textContent = 'needle '.repeat(1500);
    document.getElementById('exact').textContent = 'pin '.repeat(1000);
  </script>
  <p>Case: Apple APPLE apple. Run: aaaa.</p>
  <input value="apple in an input"><textarea>apple in a text area</textarea>
  <script>var apple = 'apple in a script';</script>
  <div contenteditable="true">apple being edited</div>
  <div hidden>apple hidden</div><div aria-hidden="true">apple aria-hidden</div>
  <select><option>apple option</option></select>
</body>`;

async function openFind(path, body = PAGE, options = {}) {
  return openScripted(browser, app.origin + htmlPath(body), { config: { enable_find: true }, before: PATHS[path], ...options });
}
// How many matches each painting path shows.
const painted = (s) => s.page.evaluate(() => ({
  highlights: window.CSS.highlights ? [...(CSS.highlights.get('norv-find-match') || [])].length : 0,
  active: window.CSS.highlights ? [...(CSS.highlights.get('norv-find-active') || [])].length : 0,
  marks: document.querySelectorAll('mark[data-norv-find]').length,
  activeMarks: document.querySelectorAll('mark[data-norv-find-active]').length,
}));
const panelText = (s) => s.page.evaluate(() => [document.querySelector('[data-norv-find-counter]').textContent,
  document.querySelector('[data-norv-find-status]').textContent]);

for (const path of Object.keys(PATHS)) {
  test(`counting, the 1000 cap, what is never matched, and clearing (${path})`, async () => {
    const s = await openFind(path);
    const search = (q) => s.page.evaluate((text) => window.norvFind.search(text), q);
    assert.deepEqual(await s.page.evaluate(() => window.norvFind.open()),
      { enabled: true, isOpen: true, query: '', matchCount: 0, activeIndex: -1, truncated: false });
    assert.deepEqual(await panelText(s), ['0/0', '']);

    assert.deepEqual(await search('NEEDLE'), { enabled: true, isOpen: true, query: 'NEEDLE', matchCount: 1000,
      activeIndex: 0, truncated: true });
    assert.deepEqual(await panelText(s), ['1/1000+', '']);
    const all = await painted(s);
    assert.equal(path === 'marks' ? all.marks : all.highlights, 1000);
    assert.equal(path === 'marks' ? all.activeMarks : all.active, 1);
    assert.equal((await search('pin')).truncated, true, 'exactly 1000 stops at the 1000th as well');

    assert.equal((await search('apple')).matchCount, 3, 'none from fields, scripts, editors or hidden parts');
    assert.equal((await search('aa')).matchCount, 2, 'matches do not overlap');
    assert.equal((await search('zebra')).matchCount, 0);
    assert.deepEqual(await panelText(s), ['0/0', 'No results']);
    assert.equal((await search('Find')).matchCount, 0, "the panel's own text is not searched");
    await search('');
    assert.deepEqual(await panelText(s), ['0/0', '']);

    await search('apple');
    const moved = await s.page.evaluate(() => [window.norvFind.next(), window.norvFind.next(), window.norvFind.next(),
      window.norvFind.previous()].map((st) => st.activeIndex));
    assert.deepEqual(moved, [1, 2, 0, 2]);
    assert.deepEqual(await panelText(s), ['3/3', '']);
    const closed = await s.page.evaluate(() => window.norvFind.close());
    assert.deepEqual({ ...closed }, { enabled: true, isOpen: false, query: 'apple', matchCount: 0, activeIndex: -1,
      truncated: false });
    assert.deepEqual(await painted(s), { highlights: 0, active: 0, marks: 0, activeMarks: 0 });
    // The page's text is whole again after the marks are gone.
    assert.equal(await s.page.evaluate(() => document.body.innerText.includes('Case: Apple APPLE apple.')), true);
    assert.equal(await s.page.evaluate(() => document.getElementById('many').childNodes.length), 1);
    // Reopening searches the field's text again.
    assert.equal((await s.page.evaluate(() => window.norvFind.open())).matchCount, 3);
    // search() without a text searches the last query again, and the field shows it.
    const again = await s.page.evaluate(() => {
      window.norvFind.search('zebra');
      window.norvFind.search('apple');
      return [window.norvFind.search(), document.querySelector('#norv-find-panel input').value];
    });
    assert.deepEqual([again[0].query, again[0].matchCount, again[1]], ['apple', 3, 'apple']);
    assert.deepEqual(s.errors, []);
    await s.close();
  });
}

test('keys: Ctrl+F, Ctrl+G, Ctrl+Shift+G, and the field\'s Enter, Shift+Enter and Escape', async () => {
  const body = `<!doctype html><body><p>one two one two one</p><input id="own"><script>
    // The page's own find on Ctrl+F while its own field has the focus.
    document.getElementById('own').addEventListener('keydown', (e) => { if (e.ctrlKey && e.key === 'f') e.preventDefault(); });
  </script></body>`;
  const s = await openFind('highlights', body);
  const state = () => s.page.evaluate(() => window.norvFind.getState());
  await s.page.focus('#own');
  await s.page.keyboard.press('Control+f');
  assert.equal((await state()).isOpen, false, 'the page kept its shortcut');
  await s.page.click('p');
  for (const key of ['Control+Shift+F', 'Control+Alt+g']) await s.page.keyboard.press(key);
  assert.equal((await state()).isOpen, false);
  await s.page.keyboard.press('Control+f');
  await s.page.waitForFunction(() => document.activeElement && document.activeElement.type === 'search');
  await s.page.keyboard.type('one');
  // Typing searches as it goes ("on" has three matches too): wait for the last.
  await s.page.waitForFunction(() => window.norvFind.getState().query === 'one');
  await s.page.keyboard.press('Enter');
  assert.equal((await state()).activeIndex, 1);
  await s.page.keyboard.press('Shift+Enter');
  await s.page.keyboard.press('Shift+Enter');
  assert.equal((await state()).activeIndex, 2);
  await s.page.keyboard.press('Control+g');
  assert.equal((await state()).activeIndex, 0);
  await s.page.keyboard.press('Control+Shift+G');
  assert.equal((await state()).activeIndex, 2);
  await s.page.keyboard.press('Escape');
  assert.equal((await state()).isOpen, false);
  assert.deepEqual(s.errors, []);
  await s.close();
});

test('a page that changes while the panel is open is searched again 120 ms after the last change', async () => {
  const s = await openFind('marks', '<!doctype html><body><p id="p">cat</p></body>', { clock: 'held' });
  await s.page.evaluate(() => { window.norvFind.open(); window.norvFind.search('cat'); });
  const count = () => s.page.evaluate(() => window.norvFind.getState().matchCount);
  assert.equal(await count(), 1);
  await s.page.evaluate(() => document.getElementById('p').append(' another cat'));
  await s.page.clock.runFor(100);
  await s.page.evaluate(() => document.body.append('and a cat'));
  await s.page.clock.runFor(119);
  assert.equal(await count(), 1);
  await s.page.clock.runFor(1);
  assert.equal(await count(), 3);
  // Closed, the page is not watched.
  await s.page.evaluate(() => { window.norvFind.close(); document.body.append('cat'); });
  await s.page.clock.runFor(500);
  assert.equal(await count(), 0);
  await s.close();
});

test('disabled, the functions only report; under Trusted Types and a strict style policy the panel still works', async () => {
  const disabled = await openScripted(browser, `${app.origin}/plain.html`);
  const source = readFileSync(new URL('../../src/inject/find.js', import.meta.url), 'utf8');
  const states = await disabled.page.evaluate((text) => {
    (0, eval)(text);
    const f = window.norvFind;
    return [f.open(), f.search('x'), f.next(), f.getFindShortcutAction({ ctrlKey: true, key: 'f' })];
  }, source);
  assert.deepEqual(states.slice(0, 3).map((st) => [st.enabled, st.isOpen, st.query]), Array(3).fill([false, false, '']));
  assert.equal(states[3], '');
  assert.equal(await disabled.page.$('#norv-find-panel'), null);
  await disabled.close();

  const strict = await openScripted(browser, `${app.origin}/strict.html`, { config: { enable_find: true } });
  await strict.context.route(`${app.origin}/strict.html`, (route) => route.fulfill({ contentType: 'text/html',
    headers: { 'content-security-policy': "require-trusted-types-for 'script'; style-src 'none'" },
    body: '<!doctype html><body><p>alpha beta alpha</p></body>' }));
  await strict.goto(`${app.origin}/strict.html`);
  const state = await strict.page.evaluate(() => { window.norvFind.open(); return window.norvFind.search('alpha'); });
  assert.equal(state.matchCount, 2);
  const look = await strict.page.evaluate(() => getComputedStyle(document.getElementById('norv-find-panel')).display);
  assert.equal(look, 'flex', 'the panel style arrived as an adopted sheet');
  // The policy reports the blocked style element; nothing is thrown.
  assert.deepEqual(strict.errors.filter((e) => !e.startsWith('Applying inline style violates')), []);
  await strict.close();
});
