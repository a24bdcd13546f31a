// Compresses one frontend file with brotli for the embedded asset table.
//   node compress.mjs INPUT OUTPUT
// Small files get the best quality; large media a moderate one, which keeps
// the build quick and costs only a few percent of size on audio.
import zlib from 'node:zlib';
import { readFileSync, writeFileSync, mkdirSync, renameSync } from 'node:fs';
import { dirname, extname } from 'node:path';

const { constants } = zlib;
const LARGE_FILE_BYTES = 1 << 20;
const TEXT_EXTENSIONS = new Set(['.html', '.js', '.mjs', '.css', '.json', '.svg', '.txt']);

function brotliParams(path, size) {
  const ext = extname(path).toLowerCase();
  const mode = TEXT_EXTENSIONS.has(ext) ? constants.BROTLI_MODE_TEXT
    : ext === '.ttf' || ext === '.woff' ? constants.BROTLI_MODE_FONT
      : constants.BROTLI_MODE_GENERIC;
  return {
    [constants.BROTLI_PARAM_MODE]: mode,
    [constants.BROTLI_PARAM_QUALITY]: size > LARGE_FILE_BYTES ? 5 : constants.BROTLI_MAX_QUALITY,
    [constants.BROTLI_PARAM_LGWIN]: size > LARGE_FILE_BYTES ? 24 : 22,
    [constants.BROTLI_PARAM_SIZE_HINT]: size,
  };
}

function main() {
  const [input, output] = process.argv.slice(2);
  if (!input || !output) {
    console.error('usage: node compress.mjs INPUT OUTPUT');
    process.exit(2);
  }
  const raw = readFileSync(input);
  const packed = zlib.brotliCompressSync(raw, { params: brotliParams(input, raw.length) });
  mkdirSync(dirname(output), { recursive: true });
  // Written under a temporary name so an interrupted build leaves no half file.
  writeFileSync(`${output}.tmp`, packed);
  renameSync(`${output}.tmp`, output);
}

main();
