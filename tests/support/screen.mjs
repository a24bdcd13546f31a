// What the real window shows, read from the X display: a region of a
// window's pixels in page coordinates (the web view fills the window), once
// it shows what a test waits for, the colour at a point of it, and how much
// of it changed.
import { execFileSync } from 'node:child_process';
import { until, WaitTimeout } from './wait.mjs';

// ImageMagick's import now and then waits on the X server for good, so it
// gets a time limit and one more try.
function capture(args) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return execFileSync('import', args, { timeout: 15000, killSignal: 'SIGKILL', maxBuffer: 64 << 20 });
    } catch (error) {
      if (attempt === 2) throw error;
    }
  }
}

// The pixels of `window` (an X window id) in the rectangle {x, y, width,
// height} of its page, as {x, y, width, height, rgb}: three bytes a pixel.
export function windowRegion(window, { x, y, width, height }) {
  const box = { x: Math.round(x), y: Math.round(y), width: Math.round(width), height: Math.round(height) };
  const rgb = capture(['-window', window, '-crop', `${box.width}x${box.height}+${box.x}+${box.y}`, '+repage',
    '-depth', '8', 'rgb:-']);
  if (rgb.length !== box.width * box.height * 3) {
    throw new Error(`the capture of ${JSON.stringify(box)} gave ${rgb.length} bytes`);
  }
  return { ...box, rgb };
}

// The colour [r, g, b] at page point (px, py) inside `region`.
export function colourAt(region, px, py) {
  const i = ((Math.round(py) - region.y) * region.width + (Math.round(px) - region.x)) * 3;
  if (i < 0 || i >= region.rgb.length) throw new Error(`(${px}, ${py}) is outside the region`);
  return [region.rgb[i], region.rgb[i + 1], region.rgb[i + 2]];
}

// Whether two colours are the same within `tolerance` in each channel.
export function sameColour(a, b, tolerance = 6) {
  return a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
}

// The region `box` of `window` once `shows(region)` holds, or as it was
// when `timeoutMs` ran out: the caller's assertions then name what it shows.
export async function regionOnceShown(window, box, shows, timeoutMs = 30000) {
  let region;
  try {
    await until(() => shows(region = windowRegion(window, box)), 'the picture', timeoutMs, 250);
  } catch (error) {
    if (!(error instanceof WaitTimeout)) throw error;
  }
  return region;
}

// The share (0..1) of pixels that differ between two captures of the same rectangle.
export function changedShare(before, after) {
  if (before.width !== after.width || before.height !== after.height) throw new Error('regions of different sizes');
  let changed = 0;
  for (let i = 0; i < before.rgb.length; i += 3) {
    if (!sameColour([before.rgb[i], before.rgb[i + 1], before.rgb[i + 2]],
      [after.rgb[i], after.rgb[i + 1], after.rgb[i + 2]], 2)) changed += 1;
  }
  return changed / (before.width * before.height);
}

// The share (0..1) of pixels that differ from the region's first one: 0 for
// a region of one colour.
export function blankShare(region) {
  const first = [region.rgb[0], region.rgb[1], region.rgb[2]];
  let other = 0;
  for (let i = 0; i < region.rgb.length; i += 3) {
    if (!sameColour(first, [region.rgb[i], region.rgb[i + 1], region.rgb[i + 2]], 2)) other += 1;
  }
  return other / (region.width * region.height);
}

// Saves the whole window as a PNG, for a person to look at.
export function savePicture(window, path) {
  capture(['-window', window, path]);
}
