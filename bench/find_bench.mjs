// Find-in-page benchmark (run by hand, not a test): one search that hits the
// 1000-match cap on a long page (5000 paragraphs), with the engine's custom
// highlights and with the mark fallback, and the clearing that follows, in
// headless Chromium.
//   node bench/find_bench.mjs [--runs 5]
import { launchBrowser } from '../tests/support/browser.mjs';
import { openScripted, serveFixtures, htmlPath } from '../tests/support/page_scripts.mjs';

const i = process.argv.indexOf('--runs');
const runs = i > 0 ? Number(process.argv[i + 1]) : 5;

const body = `<!doctype html><body><main id="m"></main><script>
  const main = document.getElementById('m');
  for (let i = 0; i < 5000; i += 1) {
    const p = document.createElement('p');
    p.textContent = 'Paragraph ' + i + ' of the long page, with a word to find now and then: ' + (i % 4 ? 'other' : 'needle');
    main.append(p);
  }
</script></body>`;
const PATHS = { highlights: [], marks: ["Object.defineProperty(CSS, 'highlights', { value: undefined, configurable: true });"] };

const app = await serveFixtures();
const browser = await launchBrowser();
try {
  for (const [name, before] of Object.entries(PATHS)) {
    const s = await openScripted(browser, app.origin + htmlPath(body), { config: { enable_find: true }, before });
    const times = await s.page.evaluate((n) => {
      const out = { search: [], clear: [] };
      window.norvFind.open();
      for (let r = 0; r < n; r += 1) {
        let t = performance.now();
        window.norvFind.search('needle');
        document.body.offsetHeight;
        out.search.push(performance.now() - t);
        t = performance.now();
        window.norvFind.search('');
        document.body.offsetHeight;
        out.clear.push(performance.now() - t);
      }
      return out;
    }, runs);
    const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)].toFixed(1);
    console.log(`${name}: search to 1000 matches ${median(times.search)} ms, clearing ${median(times.clear)} ms (median of ${runs})`);
    await s.close();
  }
} finally {
  await browser.close();
  await app.close();
}
