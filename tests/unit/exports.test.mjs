// Dead code in the game's modules: an export that nothing uses (no other
// module, the gallery, a test, a benchmark, nor its own module); and the
// test build's switch, which only the test wiring may read.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { importEdges } from '../../web/check_rooms.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const gameDir = join(root, 'web', 'game');
const here = fileURLToPath(import.meta.url);

// Names of the game's interface that nothing calls yet; kept on purpose.
const KEPT = new Set(['flameBlob', 'isInvincible', 'skiLine', 'signSpots']);

function sources(dir, out = []) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) sources(path, out);
    else if (/\.m?js$/.test(entry.name)) out.push(path);
  }
  return out;
}
const gameModule = (path) => relative(gameDir, path).split(sep).join('/');

// The export names of every game module, by path, as the bundler reads them.
async function exportsByModule() {
  const result = await build({
    entryPoints: sources(gameDir),
    outbase: gameDir,
    outdir: 'out',
    bundle: false,
    write: false,
    metafile: true,
    format: 'esm',
    logLevel: 'silent',
  });
  const found = new Map();
  for (const output of Object.values(result.metafile.outputs)) {
    if (output.entryPoint) found.set(join(root, output.entryPoint), output.exports);
  }
  return found;
}

test('every export of the game is used somewhere', async () => {
  const texts = new Map(['web', 'tests', 'bench']
    .flatMap((dir) => sources(join(root, dir)))
    .filter((path) => path !== here)
    .map((path) => [path, readFileSync(path, 'utf8')]));
  const unused = [];
  for (const [path, names] of await exportsByModule()) {
    for (const name of names) {
      if (KEPT.has(name)) continue;
      const word = `(?<![\\w$])${name.replace(/\$/g, '\\$')}(?![\\w$])`;
      const ownUses = (texts.get(path).match(new RegExp(word, 'g')) ?? []).length - 1;
      const elsewhere = new RegExp(word);
      if (ownUses > 0 || [...texts].some(([other, text]) => other !== path && elsewhere.test(text))) continue;
      unused.push(`${gameModule(path)}: ${name}`);
    }
  }
  assert.deepEqual(unused, []);
});

test("only the test wiring reads the test build's switch", async () => {
  const readers = new Set();
  for (const path of sources(gameDir)) {
    if (readFileSync(path, 'utf8').includes('__TEST_BUILD__')) readers.add(gameModule(path));
  }
  for (const [from, to] of await importEdges(gameDir)) if (to === 'core/testbuild.js') readers.add(from);
  assert.deepEqual([...readers].sort(), ['main.js', 'testhandle.js']);
});
