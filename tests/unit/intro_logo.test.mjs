import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { logoDataAddress } from '../../tools/icons/logo.mjs';

test('the intro page carries the logo that tools/icons/logo.mjs draws', () => {
  const page = readFileSync(new URL('../../dist/index.html', import.meta.url), 'utf8');
  const src = page.match(/<img id="logo"[^>]*src="([^"]+)"/)?.[1];
  assert.equal(src, logoDataAddress(), 'run node tools/icons/logo.mjs and paste its output into dist/index.html');
});
