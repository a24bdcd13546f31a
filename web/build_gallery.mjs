// Builds the test-only gallery page: every figure, pose, hat, accessory and
// sprite on one canvas, for people to look at. Never part of the executable.
//   node web/build_gallery.mjs --out DIR
import { build } from 'esbuild';
import { mkdir, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const i = process.argv.indexOf('--out');
const out = i > 0 ? process.argv[i + 1] : undefined;
if (!out) {
  console.error('usage: node web/build_gallery.mjs --out DIR');
  process.exit(2);
}
const result = await build({
  entryPoints: [join(here, 'gallery', 'gallery.js')],
  bundle: true,
  format: 'iife',
  target: 'es2020',
  write: false,
  define: { __TEST_BUILD__: 'true' },
});
const script = result.outputFiles[0].text.replace(/<\/(script)/gi, '<\\/$1');
const page = `<!DOCTYPE html>
<html lang="en">
<head><meta charset="utf-8"><title>Murlo Varnek gallery</title>
<style>body{margin:0;background:#dfe6f0}canvas{display:block}</style></head>
<body><canvas id="gallery"></canvas>
<script>${script}</script>
</body>
</html>
`;
await mkdir(out, { recursive: true });
await writeFile(join(out, 'gallery.html'), page);
