// The intro page's logo: a murlo's head seen from the front, ski goggles
// pushed up on its forehead and a knotted scarf, in white lines on
// transparent, 57 x 80 pixels.
// `node tools/icons/logo.mjs` prints the data address that dist/index.html
// carries; `node tools/icons/logo.mjs out.png [scale]` writes a PNG to look at.
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { Bitmap, encodePng } from './pixels.mjs';

const WHITE = [255, 255, 255, 255];
const CLEAR = [0, 0, 0, 0];

export function drawLogo() {
  const b = new Bitmap(57, 80);
  const cx = 28;
  const mirror = (fn) => { fn(1); fn(-1); };

  // Ears, then the head over them so only their tops show.
  mirror((s) => {
    b.ellipse(cx + s * 18, 13, 8, 8, WHITE);
    b.ellipse(cx + s * 18, 13, 6, 6, CLEAR);
    b.ellipseRing(cx + s * 18, 14, 3.5, 3.5, 1.2, WHITE);
  });
  b.ellipse(cx, 37, 26, 27, CLEAR);
  b.ellipseRing(cx, 37, 26, 27, 2, WHITE);

  // Fur tuft on the crown.
  b.line(cx - 4, 12, cx - 1, 8, 1, WHITE);
  b.line(cx - 1, 8, cx, 12, 1, WHITE);
  b.line(cx, 12, cx + 3, 7, 1, WHITE);
  b.line(cx + 3, 7, cx + 4, 12, 1, WHITE);

  // Goggles: strap across the forehead, two lenses with a glint.
  b.fillRect(4, 21, 49, 2, WHITE);
  mirror((s) => {
    const lx = cx + s * 10;
    b.ellipse(lx, 21, 8, 6, CLEAR);
    b.ellipseRing(lx, 21, 8, 6, 2, WHITE);
    b.line(lx - 4, 20, lx - 2, 18, 1, WHITE);
  });
  b.fillRect(cx - 1, 19, 3, 2, WHITE);

  // Eyes: a ring with a bright pupil.
  mirror((s) => {
    const ex = cx + s * 10;
    b.ellipseRing(ex, 35, 5, 5, 2, WHITE);
    b.fillRect(ex - 1 + (s > 0 ? -1 : 1), 34, 2, 3, WHITE);
  });

  // Muzzle, nose, mouth and the two front teeth.
  b.ellipseRing(cx, 50, 12, 9, 2, WHITE);
  b.fillRect(cx - 3, 44, 7, 2, WHITE);
  b.fillRect(cx - 2, 46, 5, 1, WHITE);
  b.line(cx, 47, cx, 50, 1, WHITE);
  b.line(cx, 50, cx - 4, 52, 1, WHITE);
  b.line(cx, 50, cx + 4, 52, 1, WHITE);
  b.fillRect(cx - 3, 53, 6, 1, WHITE);
  b.fillRect(cx - 3, 54, 1, 3, WHITE);
  b.fillRect(cx, 54, 1, 3, WHITE);
  b.fillRect(cx + 3, 54, 1, 3, WHITE);
  b.fillRect(cx - 3, 57, 7, 1, WHITE);

  // Whiskers and cheek fur.
  mirror((s) => {
    b.line(cx + s * 14, 47, cx + s * 24, 44, 1, WHITE);
    b.line(cx + s * 14, 50, cx + s * 25, 50, 1, WHITE);
    b.line(cx + s * 20, 41, cx + s * 22, 43, 1, WHITE);
  });

  // Scarf: a knitted band under the chin, its knot and two fringed tails.
  b.fillRect(7, 63, 43, 2, WHITE);
  b.fillRect(7, 69, 43, 2, WHITE);
  b.fillRect(7, 63, 2, 8, WHITE);
  b.fillRect(48, 63, 2, 8, WHITE);
  for (let x = 12; x < 46; x += 4) b.fillRect(x, 66, 2, 2, WHITE);
  b.ellipse(cx - 11, 70, 5, 4, CLEAR);
  b.ellipseRing(cx - 11, 70, 5, 4, 2, WHITE);
  b.line(cx - 14, 74, cx - 18, 77, 2, WHITE);
  b.line(cx - 8, 74, cx - 6, 77, 2, WHITE);
  for (let i = 0; i < 3; i++) {
    b.set(cx - 20 + 2 * i, 79, WHITE);
    b.set(cx - 8 + 2 * i, 79, WHITE);
  }
  return b;
}

export function logoDataAddress() {
  return 'data:image/png;base64,' + encodePng(drawLogo()).toString('base64');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [out, scale = '1'] = process.argv.slice(2);
  if (!out) {
    console.log(logoDataAddress());
  } else {
    const logo = drawLogo(), factor = Number(scale);
    const big = new Bitmap(logo.width * factor, logo.height * factor);
    big.fillRect(0, 0, big.width, big.height, [40, 60, 120, 255]);
    big.blitScaled(logo, factor, 0, 0);
    writeFileSync(out, encodePng(big));
  }
}
