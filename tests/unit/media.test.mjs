// The built music and icon files, read from the build tree as the game and
// the shell will read them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { join, resolve } from 'node:path';

const distDir = process.env.NORV_DIST_DIR ?? resolve('build/dist');
const binaryDir = process.env.NORV_BINARY_DIR ?? resolve('build');

const LEAD_IN = 288000;
const TRACKS = [
  { file: 'fresh_powder_loop_3min.wav', frames: 8_928_000 },
  { file: 'fresh_powder_avalanche.wav', frames: 5_530_880 },
];

function readWav(file) {
  const bytes = readFileSync(join(distDir, file));
  const at = (text, offset) => bytes.toString('latin1', offset, offset + text.length) === text;
  assert.ok(at('RIFF', 0) && at('WAVE', 8) && at('fmt ', 12) && at('data', 36), `${file}: not a plain RIFF WAVE`);
  return {
    bytes,
    riffSize: bytes.readUInt32LE(4),
    format: {
      chunk: bytes.readUInt32LE(16), pcm: bytes.readUInt16LE(20), channels: bytes.readUInt16LE(22),
      rate: bytes.readUInt32LE(24), byteRate: bytes.readUInt32LE(28), align: bytes.readUInt16LE(32),
      bits: bytes.readUInt16LE(34),
    },
    dataSize: bytes.readUInt32LE(40),
    samples: new Int16Array(bytes.buffer, bytes.byteOffset + 44, (bytes.length - 44) / 2),
  };
}

// How far the jump from frame `from` to frame `to` stands out from the
// sample steps just before and after it: the jump over their RMS, for the
// worse channel. Continuous music stays under about 3; a click, a jump into
// unrelated material, goes well beyond.
function jumpAgainstNeighbours(samples, from, to, reach = 48) {
  let worst = 0;
  for (let c = 0; c < 2; c++) {
    const at = (frame) => samples[2 * frame + c];
    let sumSquares = 0, count = 0;
    for (let f = from - reach; f < from; f++) { sumSquares += (at(f + 1) - at(f)) ** 2; count++; }
    for (let f = to; f < to + reach; f++) { sumSquares += (at(f + 1) - at(f)) ** 2; count++; }
    worst = Math.max(worst, Math.abs(at(to) - at(from)) / (Math.sqrt(sumSquares / count) + 8));
  }
  return worst;
}

for (const { file, frames } of TRACKS) {
  test(`${file}: 16-bit stereo 48 kHz, a lead-in that repeats the loop's end, no click at the seam`, () => {
    const { bytes, riffSize, format, dataSize, samples } = readWav(file);
    assert.deepEqual(format, { chunk: 16, pcm: 1, channels: 2, rate: 48000, byteRate: 192000, align: 4, bits: 16 });
    assert.equal(bytes.length, 44 + frames * 4);
    assert.equal(dataSize, frames * 4);
    assert.equal(riffSize, bytes.length - 8);

    const leadIn = bytes.subarray(44, 44 + LEAD_IN * 4);
    const ending = bytes.subarray(bytes.length - LEAD_IN * 4);
    assert.ok(leadIn.equals(ending), 'the first six seconds differ from the last six');

    // Looping jumps from the last frame back to the lead-in's end.
    const seam = jumpAgainstNeighbours(samples, frames - 1, LEAD_IN);
    assert.ok(seam < 3.5, `the seam's step is ${seam.toFixed(2)} times its neighbours'`);

    let peak = 0, sumSquares = 0;
    for (const s of samples) { peak = Math.max(peak, Math.abs(s)); sumSquares += s * s; }
    assert.ok(peak < 32767, 'clipped');
    const rmsDb = 20 * Math.log10(Math.sqrt(sumSquares / samples.length) / 32768);
    assert.ok(rmsDb > -24 && rmsDb < -8, `loudness ${rmsDb.toFixed(1)} dBFS`);
  });
}

test('fresh_powder_loop_3min.ogg is Vorbis, stereo, 48 kHz, 180 s', () => {
  const bytes = readFileSync(join(distDir, 'fresh_powder_loop_3min.ogg'));
  assert.equal(bytes.toString('latin1', 0, 4), 'OggS');
  // The first page carries only the identification header.
  const segments = bytes[26];
  const packet = 27 + segments;
  assert.equal(bytes[packet], 1);
  assert.equal(bytes.toString('latin1', packet + 1, packet + 7), 'vorbis');
  const channels = bytes[packet + 11];
  const rate = bytes.readUInt32LE(packet + 12);
  assert.deepEqual({ channels, rate }, { channels: 2, rate: 48000 });
  // The last page's granule position counts every frame of the stream.
  const lastPage = bytes.lastIndexOf('OggS', bytes.length - 1, 'latin1');
  assert.ok(bytes[lastPage + 5] & 4, 'the last page is not marked end of stream');
  const frames = Number(bytes.readBigUInt64LE(lastPage + 6));
  assert.equal(frames / rate, 180);
});

// Width, height, bit depth and colour type from a PNG's header chunk.
function pngHeader(bytes) {
  assert.ok(bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])), 'not a PNG');
  assert.equal(bytes.toString('latin1', 12, 16), 'IHDR');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), depth: bytes[24], colourType: bytes[25] };
}
const rgba = (size) => ({ width: size, height: size, depth: 8, colourType: 6 });

// The images of an icon file, each as [directory size, PNG bytes].
function icoImages(bytes) {
  assert.deepEqual([bytes.readUInt16LE(0), bytes.readUInt16LE(2)], [0, 1], 'not an icon file');
  return Array.from({ length: bytes.readUInt16LE(4) }, (_, i) => {
    const entry = 6 + 16 * i;
    const size = bytes[entry] || 256;
    assert.equal(bytes.readUInt16LE(entry + 6), 32);
    const offset = bytes.readUInt32LE(entry + 12);
    return [size, bytes.subarray(offset, offset + bytes.readUInt32LE(entry + 8))];
  });
}

test('the icons: frontend picture and icon file, bundle icon, tray picture and window icons', () => {
  const dist = (name) => readFileSync(join(distDir, name));
  const built = (...path) => readFileSync(join(binaryDir, ...path));

  assert.deepEqual(pngHeader(dist('murlo_icon_8bit.png')), rgba(147));

  const sizes = [256, 128, 64, 48, 32, 24, 16];
  const appIcons = sizes.map((size) => built('icons', `app_${size}.png`));
  appIcons.forEach((png, i) => assert.deepEqual(pngHeader(png), rgba(sizes[i])));

  const bundle = icoImages(built('png', 'murlo_varnek_256.ico'));
  assert.deepEqual(bundle.map(([size]) => size), sizes);
  bundle.forEach(([size, png], i) => {
    assert.deepEqual(pngHeader(png), rgba(size));
    assert.ok(png.equals(appIcons[i]), `bundle image ${size} differs from app_${size}.png`);
  });

  const single = icoImages(dist('murlo_icon_8bit.ico'));
  assert.equal(single.length, 1);
  assert.ok(single[0][1].equals(appIcons[0]), 'the icon file holds another picture than the largest app icon');

  // The raw tray pixels are the tray PNG's pixels, row by row.
  const trayPng = built('png', 'quarle_512.png');
  assert.deepEqual(pngHeader(trayPng), rgba(512));
  const raw = built('png', 'quarle_512.rgba');
  assert.equal(raw.length, 1_048_576);
  const idat = [];
  for (let at = 8; at < trayPng.length;) {
    const length = trayPng.readUInt32BE(at);
    if (trayPng.toString('latin1', at + 4, at + 8) === 'IDAT') idat.push(trayPng.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const scanlines = inflateSync(Buffer.concat(idat));
  for (let y = 0; y < 512; y++) {
    const line = scanlines.subarray(y * 2049, (y + 1) * 2049);
    assert.equal(line[0], 0, 'expected unfiltered scanlines');
    if (!line.subarray(1).equals(raw.subarray(y * 2048, (y + 1) * 2048))) assert.fail(`tray row ${y} differs`);
  }
  const alphaAt = (x, y) => raw[(y * 512 + x) * 4 + 3];
  assert.equal(alphaAt(0, 0), 0, 'the tray picture has a transparent corner');
  assert.equal(alphaAt(256, 256), 255, 'the tray picture is opaque in the middle');
});
