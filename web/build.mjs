// Builds game.html: the page markup and style sheet with the game's ES modules
// bundled into one inline classic script.
//   node web/build.mjs --out DIR [--test-out DIR]
// --test-out also writes a test build whose script exposes a read-only handle
// on the run state (window.__murloTest); the shipped page has no such global.
import { build } from 'esbuild';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const gameDir = join(here, 'game');

function argValue(name) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
}

async function bundle(testBuild, minify) {
  const result = await build({
    entryPoints: [join(gameDir, 'main.js')],
    bundle: true,
    format: 'iife',
    target: 'es2020',
    minify,
    legalComments: 'none',
    write: false,
    define: { __TEST_BUILD__: testBuild ? 'true' : 'false' },
  });
  // The script is inlined: nothing in it may close the script element.
  return result.outputFiles[0].text.replace(/<\/(script)/gi, '<\\/$1');
}

// minify: false keeps the functions' names, for a profile.
export async function buildGamePage(testBuild, { minify = true } = {}) {
  const [markup, style, script] = await Promise.all([
    readFile(join(gameDir, 'page.html'), 'utf8'),
    readFile(join(gameDir, 'style.css'), 'utf8'),
    bundle(testBuild, minify),
  ]);
  // Function replacers: the bundle may contain "$&" and friends.
  return markup
    .replace('/*@STYLE@*/', () => style.trim())
    .replace('/*@SCRIPT@*/', () => script.trim());
}

async function writePage(dir, testBuild) {
  await mkdir(dir, { recursive: true });
  await writeFile(join(dir, 'game.html'), await buildGamePage(testBuild));
}

async function main() {
  const out = argValue('--out');
  const testOut = argValue('--test-out');
  if (!out) {
    console.error('usage: node web/build.mjs --out DIR [--test-out DIR]');
    process.exit(2);
  }
  await writePage(out, false);
  if (testOut) await writePage(testOut, true);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) await main();
