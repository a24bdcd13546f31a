// Bundles the modules of src/inject/event, one concern each, into the one
// script event.js that the shell injects: a function scope of its own, as
// every injected script is, in strict mode, as modules are.
//   node src/inject/bundle_event.mjs OUT_FILE
import { build } from 'esbuild';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error('usage: node src/inject/bundle_event.mjs OUT_FILE');
  process.exit(2);
}
await build({
  entryPoints: [join(here, 'event', 'main.js')],
  bundle: true,
  format: 'iife',
  banner: { js: "'use strict';" },
  charset: 'utf8',
  outfile: out,
  logLevel: 'warning',
});
