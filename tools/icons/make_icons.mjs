// Makes every icon file from the one pixel map murlo.txt:
//   node tools/icons/make_icons.mjs DIST_DIR BINARY_DIR
// DIST_DIR (the frontend folder): murlo_icon_8bit.png (147 x 147) and
//   murlo_icon_8bit.ico (one 256 x 256 PNG, the largest app icon).
// BINARY_DIR: png/murlo_varnek_256.ico (all seven app icons),
//   png/quarle_512.png and its raw RGBA pixels png/quarle_512.rgba (the tray
//   picture), icons/app_256.png ... app_16.png (the window icon).
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Bitmap, bitmapFromRows, encodeIco, encodePng, resampleArea } from './pixels.mjs';

export const APP_ICON_SIZES = [256, 128, 64, 48, 32, 24, 16];

// The map file: palette lines "X #rrggbb [note]", a blank line, then the rows.
export function readPixelMap(text) {
  const lines = text.split('\n').filter((line) => !line.startsWith('#'));
  const blank = lines.findIndex((line) => line.trim() === '');
  const palette = {};
  for (const line of lines.slice(0, blank)) {
    const [, ch, hex] = line.match(/^(\S) #([0-9a-f]{6})\b/i) ?? [];
    if (!ch) throw new Error(`bad palette line: ${line}`);
    palette[ch] = [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));
  }
  const rows = lines.slice(blank + 1).filter((line) => line.length > 0);
  const width = rows[0].length;
  if (rows.some((row) => row.length !== width)) throw new Error('the pixel map rows differ in length');
  for (const ch of rows.join('')) {
    if (ch !== '.' && !palette[ch]) throw new Error(`pixel "${ch}" is not in the palette`);
  }
  return bitmapFromRows(rows, palette);
}

// Whole-pixel scaling keeps the pixel art crisp; sizes it does not divide
// are centred with a transparent margin when large, or averaged when small.
export function renderIcon(art, size) {
  const factor = Math.floor(size / art.width);
  if (size % art.width === 0 || factor >= 4) {
    const out = new Bitmap(size, size);
    const margin = Math.floor((size - art.width * factor) / 2);
    out.blitScaled(art, factor, margin, margin);
    return out;
  }
  const big = new Bitmap(art.width * 8, art.height * 8);
  big.blitScaled(art, 8, 0, 0);
  return resampleArea(big, size);
}

// Written beside the target and renamed, so a half-written file never
// looks finished to the build.
function writeFile(path, bytes) {
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(`${path}.partial`, bytes);
  renameSync(`${path}.partial`, path);
}

export function makeIcons(distDir, binaryDir) {
  const art = readPixelMap(readFileSync(fileURLToPath(new URL('murlo.txt', import.meta.url)), 'utf8'));
  const appIcons = APP_ICON_SIZES.map((size) => [size, encodePng(renderIcon(art, size))]);
  for (const [size, png] of appIcons) writeFile(join(binaryDir, 'icons', `app_${size}.png`), png);
  writeFile(join(binaryDir, 'png', 'murlo_varnek_256.ico'), encodeIco(appIcons));

  const tray = renderIcon(art, 512);
  writeFile(join(binaryDir, 'png', 'quarle_512.png'), encodePng(tray));
  writeFile(join(binaryDir, 'png', 'quarle_512.rgba'), tray.data);

  writeFile(join(distDir, 'murlo_icon_8bit.png'), encodePng(renderIcon(art, 147)));
  writeFile(join(distDir, 'murlo_icon_8bit.ico'), encodeIco([appIcons[0]]));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [distDir, binaryDir] = process.argv.slice(2);
  if (!distDir || !binaryDir) {
    console.error('usage: node make_icons.mjs DIST_DIR BINARY_DIR');
    process.exit(2);
  }
  makeIcons(distDir, binaryDir);
}
