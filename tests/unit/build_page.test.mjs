import { test } from 'node:test';
import assert from 'node:assert/strict';
import { buildGamePage } from '../../web/build.mjs';

test('the game page inlines one classic script that cannot close its element early', async () => {
  const html = await buildGamePage(false);
  assert.equal((html.match(/<script>/g) ?? []).length, 1);
  const script = html.slice(html.indexOf('<script>') + 8, html.lastIndexOf('</script>'));
  assert.ok(!/<\/script/i.test(script));
  assert.ok(!html.includes('@SCRIPT@') && !html.includes('@STYLE@'));
  assert.ok(!html.includes('__murloTest'), 'the shipped page carries no test handle');
});
