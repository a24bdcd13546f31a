// Site styles in Chromium: the hidden scroll bar everywhere, a listed site's
// rules on its host and subdomains, the switch, the drag-strip rule, and a
// strict style policy.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/browser.mjs';
import { scriptedContext } from '../support/page_scripts.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

const SCROLLBAR = 'html::-webkit-scrollbar { display: none !important; }';

// The text of the two styles, whether elements or adopted sheets.
const styles = (page) => page.evaluate(() => {
  const text = (id) => {
    const el = document.getElementById(id);
    if (el) return { kind: 'element', css: el.textContent };
    const sheets = document.adoptedStyleSheets.map((s) => [...s.cssRules].map((r) => r.cssText).join('\n'));
    const found = sheets.find((css) => (id === 'norv-content-style' ? css.includes('scrollbar') : css.includes('norv-top-dom')));
    return found ? { kind: 'sheet', css: found } : null;
  };
  return { content: text('norv-content-style'), strip: text('norv-top-padding-style') };
});

test('the scroll bar rule everywhere; a listed site and its subdomains get their rules', async () => {
  const scripted = await scriptedContext(browser);
  const s = await scripted.session();
  const cases = [
    ['https://www.youtube.com/watch', 'content', true],
    ['https://youtube.com/', 'content', true],
    ['https://notyoutube.com/', 'content', false],
    ['https://www.youtube.com/watch', 'off', false],
    ['https://example.org/', 'content', false],
  ];
  for (const [url, mode, listed] of cases) {
    await s.goto(url, mode === 'off' ? { config: { site_styles: false } } : {});
    const { content, strip } = await styles(s.page);
    assert.equal(content.kind, 'element', url);
    assert.ok(content.css.startsWith(SCROLLBAR), url);
    assert.equal(content.css.includes('mealbar'), listed, `${url} ${mode}`);
    if (!listed) assert.equal(content.css.trim(), SCROLLBAR, `${url} ${mode}`);
    assert.equal(strip, null, 'a window with its frame has no drag-strip rule');
  }
  // The page scrolls with the bar hidden.
  await s.goto('https://example.org/');
  await s.page.evaluate(() => { document.body.style.height = '5000px'; window.scrollTo(0, 1200); });
  assert.equal(await s.page.evaluate(() => window.scrollY), 1200);
  assert.deepEqual(s.errors, []);
  await scripted.close();
});

test('a frameless window gets the drag-strip rule and no immersive rules; a strict style policy gets sheets', async () => {
  const scripted = await scriptedContext(browser, { config: { hide_window_decorations: true, hide_title_bar: true } });
  await scripted.context.route('https://strict.example/**', (route) => route.fulfill({ contentType: 'text/html',
    headers: { 'content-security-policy': "style-src 'none'" }, body: '<!doctype html><body><p>strict</p></body>' }));
  const s = await scripted.session();
  await s.goto('https://github.com/');
  const plain = await styles(s.page);
  assert.equal(plain.strip.kind, 'element');
  assert.ok(plain.strip.css.startsWith('#norv-top-dom {'), 'the drag-strip rule alone');
  assert.equal(plain.strip.css.includes('AppHeader'), false, 'immersive rules are for macOS only');
  // The strip itself stands at the top, 20 px high, under the rule.
  assert.deepEqual(await s.page.evaluate(() => {
    const r = document.getElementById('norv-top-dom').getBoundingClientRect();
    return [r.top, r.height, r.width === innerWidth];
  }), [0, 20, true]);

  await s.goto('https://strict.example/');
  const strict = await styles(s.page);
  assert.equal(strict.content.kind, 'sheet');
  assert.equal(strict.strip.kind, 'sheet');
  assert.equal(await s.page.evaluate(() => document.querySelectorAll('style').length), 0);
  assert.equal(await s.page.evaluate(() => getComputedStyle(document.getElementById('norv-top-dom')).position), 'fixed');
  assert.deepEqual(s.errors.filter((e) => !e.startsWith('Applying inline style violates')), []);
  await scripted.close();
});

test('on macOS with the title bar hidden the immersive rules stay with site styles off', async () => {
  const scripted = await scriptedContext(browser, {
    platform: 'mac', config: { hide_title_bar: true, site_styles: false },
    contextOptions: { userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)' },
  });
  const s = await scripted.session();
  await s.goto('https://www.youtube.com/');
  const { content, strip } = await styles(s.page);
  assert.equal(content.css.trim(), SCROLLBAR);
  assert.ok(strip.css.startsWith('#masthead-container'), strip.css);
  assert.ok(strip.css.includes('#norv-top-dom {'));
  await scripted.close();
});
