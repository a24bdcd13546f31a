// The camera accessory's photo: the canvas scaled up without smoothing,
// saved through the page's own download as a PNG.
import { currentRun } from '../core/state.js';
import { nearest, pad2 } from '../core/numbers.js';
import { sfx, say } from './report.js';

const PHOTO_WIDTH = 1800;
const RELEASE_AFTER_MS = 4000;

// "murlo-varnek-YYYYMMDD-HHMMSS.png" in local time.
function photoName(d) {
  const date = `${d.getFullYear()}${pad2(d.getMonth() + 1)}${pad2(d.getDate())}`;
  const time = `${pad2(d.getHours())}${pad2(d.getMinutes())}${pad2(d.getSeconds())}`;
  return `murlo-varnek-${date}-${time}.png`;
}

function photoScale(backingWidth) {
  return Math.max(1, nearest(PHOTO_WIDTH / backingWidth));
}

function download(blob) {
  if (!blob) return;
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = photoName(new Date());
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), RELEASE_AFTER_MS);
}

export function takePhoto(canvas) {
  currentRun.cameraFlashAt = performance.now();
  sfx('pick');
  try {
    const k = photoScale(canvas.width);
    const shot = document.createElement('canvas');
    shot.width = canvas.width * k;
    shot.height = canvas.height * k;
    const ctx = shot.getContext('2d');
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(canvas, 0, 0, shot.width, shot.height);
    shot.toBlob((blob) => {
      try {
        download(blob);
      } catch {
        // A photo that cannot be saved is simply not taken.
      }
    }, 'image/png');
  } catch {
    // As above: the game goes on without the photo.
  }
  say('Click! Photo saved', 1.2);
}
