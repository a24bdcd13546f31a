// Worn pieces: scarves (with the loose tail), belts, the ski mask, the
// snorkel and the accessory items, standing and in the other poses.
// An accessory set-up is [main, second] with at most one mark: acc (the item
// id), mask, snork or belt; with no mark it is a scarf.
import { fillPx, fur } from '../grid.js';
import { nearest } from '../../core/numbers.js';
import { currentRun } from '../../core/state.js';

export const ACC_IDS = ['prop', 'phones', 'beer', 'moustache', 'camera', 'monocle', 'wings',
  'earmuffs', 'dogtags', 'medal', 'kippah', 'bell', 'cape'];

const clock = () => performance.now();

export function isScarf(spec) {
  return !!spec && !spec.acc && !spec.mask && !spec.snork && !spec.belt;
}

// The gear preview paints a still figure: the scarf tail waves in place.
let preview = false;
export function setPreview(on) { preview = !!on; }

// The loose end of a scarf: five segments of main over second colour that
// stream to the side the run's `scarfSway` says (away from the turn) and
// flutter faster at speed.
export function scarfTail(x, y, spec) {
  const main = spec[0], second = spec[1];
  if (preview) {
    for (let i = 0; i < 5; i++) {
      const sy = y + nearest(0.8 * (0.5 + 0.3 * i) * Math.sin(3.0 - 1.2 * i));
      fillPx(x + 2 + i, sy, 1, 1, main);
      fillPx(x + 2 + i, sy + 1, 1, 1, second);
    }
    return;
  }
  const run = currentRun;
  const now = clock();
  const v = Math.min(1, (run.speed || 0) / 30);
  const d = run.scarfSway;
  let dx = d, dy = -0.9 * (1 - Math.abs(d));
  const len = Math.hypot(dx, dy) || 1;
  dx /= len; dy /= len;
  const rx = x + nearest(2 * d);
  for (let i = 0; i < 5; i++) {
    const w = Math.sin(now / 1000 * (5 + 3 * v) - 1.1 * i) * (0.5 + 0.6 * v) * (0.3 + 0.22 * i);
    const sx = rx + nearest(i * dx - w * dy), sy = y + nearest(i * dy + w * dx);
    fillPx(sx, sy, 1, 1, main);
    fillPx(sx, sy + 1, 1, 1, second);
  }
}

// A worn piece on the standing figure (body centre bx, foot row y).
export function wornPiece(spec, bx, y, drinking, eye) {
  if (!spec) return;
  if (spec.acc) {
    accHead(spec.acc, (cx, cy, w, h, c) => fillPx(bx - 6 + cx, y - 15 + cy, w, h, c), drinking);
  } else if (spec.mask) {
    fillPx(bx - 3, y - 11, 6, 1, '#2d323c');
    fillPx(bx - 3, y - 10, 6, 1, '#3b414d');
    fillPx(bx - 3, y - 13, 6, 2, '#222222');
    fillPx(bx - 3, y - 13, 2, 2, '#ff9a2a');
    fillPx(bx + 1, y - 13, 2, 2, '#ff9a2a');
    fillPx(bx - 3, y - 13, 1, 1, '#ffd08a');
    fillPx(bx + 1, y - 13, 1, 1, '#ffd08a');
  } else if (spec.snork) {
    fillPx(bx - 3, y - 14, 6, 3, '#1d6fb8');
    fillPx(bx - 3, y - 13, 6, 1, '#bfeaff');
    fillPx(bx - 2, y - 13, 1, 1, eye);
    fillPx(bx + 1, y - 13, 1, 1, eye);
    fillPx(bx + 3, y - 19, 1, 9, '#f2a81d');
    fillPx(bx + 3, y - 20, 1, 1, '#d62828');
    fillPx(bx + 1, y - 11, 2, 1, '#f2a81d');
  } else if (spec.belt) {
    fillPx(bx - 3, y - 6, 6, 1, spec[0]);
    fillPx(bx - 1, y - 6, 2, 1, spec[1]);
  } else {
    fillPx(bx - 3, y - 10, 6, 1, spec[0]);
    fillPx(bx - 3, y - 9, 6, 1, spec[1]);
  }
}

// An accessory item in the standing frame: column 6 is the body centre,
// row 0 the ear row. Unknown ids draw nothing (no accessory).
export function accHead(id, plot, drinking = false) {
  const now = clock();
  const p = Math.floor(now / 70) % 2;
  const s = nearest(Math.sin(now / 140));
  switch (id) {
    case 'prop': {
      const r = fur ? -1 : 0;
      plot(3, r - 1, 6, 2, '#2f6fe0');
      plot(3, r - 1, 2, 1, '#d62828');
      plot(7, r - 1, 2, 1, '#3c9a55');
      plot(6, r - 2, 1, 1, '#888888');
      if (p) { plot(2, r - 3, 4, 1, '#f2c230'); plot(7, r - 3, 2, 1, '#d62828'); }
      else { plot(4, r - 3, 2, 1, '#f2c230'); plot(7, r - 3, 4, 1, '#d62828'); }
      break;
    }
    case 'phones':
    case 'earmuffs': {
      const band = id === 'phones' ? '#222222' : '#444444';
      plot(3, -1, 6, 1, band);
      plot(2, 0, 1, 1, band);
      plot(9, 0, 1, 1, band);
      if (id === 'phones') {
        plot(1, 1, 2, 3, '#2d323c'); plot(9, 1, 2, 3, '#2d323c');
        plot(1, 2, 1, 1, '#d62828'); plot(10, 2, 1, 1, '#d62828');
      } else {
        plot(1, 1, 2, 3, '#f0a0c0'); plot(9, 1, 2, 3, '#f0a0c0');
        plot(1, 1, 1, 1, '#ffd0e4'); plot(9, 1, 1, 1, '#ffd0e4');
      }
      break;
    }
    case 'beer':
      if (drinking) {
        plot(8, 4, 1, 2, '#e8e8ee');
        plot(9, 4, 4, 2, '#d9a21c');
        plot(10, 4, 1, 2, '#c8281f');
        plot(12, 4, 1, 2, '#a87812');
        plot(9, 4, 1, 1, '#f2d675');
      } else {
        plot(10, 5, 2, 1, '#e8e8ee');
        plot(10, 6, 2, 3, '#d9a21c');
        plot(10, 7, 2, 1, '#c8281f');
        plot(10, 9, 2, 1, '#a87812');
        plot(10, 6, 1, 1, '#f2d675');
      }
      break;
    case 'moustache':
      plot(3, 4, 6, 1, '#14100c');
      plot(3, 5, 1, 1, '#14100c');
      plot(8, 5, 1, 1, '#14100c');
      break;
    case 'camera': {
      plot(1, 5, 2, 1, '#c8c8d0');
      plot(0, 6, 4, 3, '#2d323c');
      plot(1, 7, 1, 1, '#9ad0f0');
      plot(0, 8, 4, 1, '#1b1e24');
      const at = currentRun?.cameraFlashAt;
      if (at && now - at >= 0 && now - at < 200) {
        plot(-3, 5, 3, 5, '#ffffff');
        plot(-2, 4, 1, 1, '#fff6b0');
        plot(-2, 10, 1, 1, '#fff6b0');
      }
      break;
    }
    case 'monocle':
      plot(6, 1, 3, 1, '#e0b020');
      plot(6, 3, 3, 1, '#e0b020');
      plot(6, 2, 1, 1, '#e0b020');
      plot(8, 2, 1, 1, '#e0b020');
      plot(7, 2, 1, 1, '#bfeaff');
      plot(8, 4, 1, 4, '#e0b020');
      break;
    case 'wings':
      for (const m of [false, true]) {
        const q = (cx, cy, w, h, c) => plot(m ? 11 - cx - w + 1 : cx, cy, w, h, c);
        q(0, 3, 3, 1, '#e4eaf6');
        q(-1, 4, 1, 1, '#aab8d8'); q(0, 4, 3, 1, '#e4eaf6');
        q(-2, 5, 2, 1, '#aab8d8'); q(0, 5, 3, 1, '#e4eaf6');
        q(-2, 6, 1, 1, '#7585ad'); q(-1, 6, 2, 1, '#aab8d8'); q(1, 6, 1, 1, '#e4eaf6');
        q(-1, 7, 2, 1, '#7585ad');
      }
      break;
    case 'dogtags':
      plot(3, 5, 1, 1, '#888888'); plot(4, 6, 1, 1, '#888888');
      plot(8, 5, 1, 1, '#888888'); plot(7, 6, 1, 1, '#888888');
      plot(5, 7, 2, 3, '#d4d7de');
      plot(5, 7, 1, 3, '#ffffff');
      break;
    case 'medal':
      plot(4, 5, 1, 1, '#c8281f'); plot(5, 6, 1, 1, '#c8281f');
      plot(7, 5, 1, 1, '#c8281f'); plot(6, 6, 1, 1, '#c8281f');
      plot(5, 7, 2, 2, '#f2c230');
      plot(5, 7, 1, 1, '#fff3a0');
      break;
    case 'kippah':
      plot(4, -1, 4, 1, '#1b3f9c');
      plot(3, 0, 6, 1, '#1b3f9c');
      plot(5, -1, 2, 1, '#6f9bf0');
      break;
    case 'bell':
      plot(3, 5, 6, 1, '#d62828');
      plot(5, 6, 2, 2, '#f2c230');
      plot(5, 7, 2, 1, '#8a6a10');
      plot(5, 6, 1, 1, '#fff6b0');
      break;
    case 'cape':
      plot(2, 5, 2, 4, '#c8281f');
      plot(8, 5, 2, 4, '#c8281f');
      plot(3, 5, 6, 1, '#c8281f');
      plot(5, 5, 2, 1, '#f2c230');
      plot(1 + s, 9, 3, 3, '#8e1c14');
      plot(8 + s, 9, 3, 3, '#8e1c14');
      break;
  }
}

// An accessory item in the lying ("lie"), ball ("ball") or flying ("sup")
// pose, offsets from the pose's reference point.
export function accPose(id, pose, x, y) {
  const f = (dx, dy, w, h, c) => fillPx(x + dx, y + dy, w, h, c);
  const s = nearest(Math.sin(clock() / 140));
  const lie = pose === 'lie', ball = pose === 'ball';
  switch (id) {
    case 'prop': {
      const [l, t] = lie ? [3, -10] : ball ? [-4, -9] : [5, -8];
      const w = ball ? 9 : lie ? 5 : 7;
      f(l + 1, t + 2, w - 2, 2, '#2f6fe0');
      f(l + 1, t + 2, 2, 1, '#d62828');
      f(l + (w >> 1), t + 1, 1, 1, '#888888');
      const p = Math.floor(clock() / 70) % 2;
      f(l + (p ? 0 : 1), t, (w >> 1) - (p ? 0 : 1), 1, '#f2c230');
      f(l + (w >> 1) + 1, t, (w >> 1) - (p ? 1 : 0), 1, '#d62828');
      break;
    }
    case 'phones':
    case 'earmuffs': {
      // Lying, the cups lie on their side and are a row shorter.
      const [l, t, w, cupH] = lie ? [2, -9, 7, 3] : ball ? [-5, -7, 10, 4] : [5, -7, 8, 4];
      const band = id === 'phones' ? '#222222' : '#444444';
      const cup = id === 'phones' ? '#2d323c' : '#f0a0c0';
      const dot = id === 'phones' ? '#d62828' : '#ffd0e4';
      f(l + 1, t, w - 2, 1, band);
      f(l, t + 1, 2, cupH, cup); f(l + w - 2, t + 1, 2, cupH, cup);
      f(l, t + 2, 1, 1, dot); f(l + w - 1, t + 2, 1, 1, dot);
      break;
    }
    case 'beer': {
      const [l, t] = lie ? [9, -5] : ball ? [4, -1] : [8, -4];
      f(l, t, 2, 1, '#e8e8ee');
      f(l, t + 1, 2, 3, '#d9a21c');
      f(l, t + 2, 2, 1, '#c8281f');
      if (lie) f(l, t + 4, 2, 1, '#a87812');
      f(l, t + 1, 1, 1, '#f2d675');
      break;
    }
    case 'moustache':
      if (lie) f(6, -3, 3, 1, '#2b1b12');
      else if (!ball) f(9, 1, 3, 1, '#2b1b12');
      break;
    case 'monocle':
      if (ball) break;
      if (lie) { f(5, -6, 3, 2, '#e0b020'); f(6, -6, 1, 1, '#bfeaff'); }
      else { f(7, -4, 3, 3, '#e0b020'); f(8, -3, 1, 1, '#bfeaff'); }
      break;
    case 'camera': {
      const [l, t] = lie ? [9, -5] : ball ? [4, -2] : [8, -5];
      f(l, t, 3, 4, '#2d323c');
      f(l + 1, t, 1, 1, '#c8c8d0');
      f(l + 1, t + 1, 1, 1, '#9ad0f0');
      f(l, t + 3, 3, 1, '#1b1e24');
      break;
    }
    case 'wings':
      if (lie) {
        f(-7, -8, 9, 2, '#aab8d8'); f(-5, -8, 7, 1, '#e4eaf6'); f(-7, -6, 6, 2, '#7585ad');
      } else if (ball) {
        f(-8, -4, 3, 6, '#aab8d8'); f(-8, 0, 3, 2, '#7585ad'); f(-6, -4, 1, 4, '#e4eaf6');
        f(5, -4, 3, 6, '#aab8d8'); f(5, 0, 3, 2, '#7585ad'); f(5, -4, 1, 4, '#e4eaf6');
      } else {
        f(-6, -8, 10, 2, '#aab8d8'); f(-2, -8, 6, 1, '#e4eaf6'); f(-6, -6, 8, 3, '#7585ad');
        f(-1, -6, 4, 2, '#e4eaf6');
      }
      break;
    case 'dogtags':
    case 'medal':
    case 'bell': {
      const [l, t, w, h] = {
        dogtags: lie ? [1, -7, 2, 6] : ball ? [-3, 1, 6, 4] : [3, -5, 2, 7],
        medal: lie ? [1, -6, 2, 5] : ball ? [-3, 2, 6, 3] : [3, -4, 2, 6],
        bell: lie ? [1, -6, 2, 4] : ball ? [-3, 2, 6, 3] : [3, -4, 2, 6],
      }[id];
      const band = id === 'dogtags' ? '#888888' : id === 'medal' ? '#c8281f' : '#d62828';
      const tag = id === 'dogtags' ? '#d4d7de' : id === 'medal' ? '#f2c230' : '#f2c230';
      if (ball) {
        f(l, t, w, 1, band);
        f(l + (w >> 1) - 1, t + 1, 2, h - 1, tag);
      } else {
        f(l, t, 1, h, band);
        f(l + 1, t + h - 2, 1, 2, tag);
        f(l, t + h - 2, 1, 1, tag);
      }
      break;
    }
    case 'kippah': {
      const [l, t] = lie ? [4, -9] : ball ? [-2, -8] : [7, -7];
      f(l, t + 1, 4, 1, '#1b3f9c');
      f(l + 1, t, 2, 1, '#1b3f9c');
      f(l + 1, t + 1, 2, 1, '#6f9bf0');
      break;
    }
    case 'cape':
      if (lie) {
        f(-13, -7, 16, 2, '#c8281f'); f(-13 + s, -5, 4, 1, '#8e1c14'); f(0, -7, 1, 1, '#f2c230');
      } else if (ball) {
        f(-6, 1, 12, 2, '#c8281f'); f(-6, 3, 12, 1, '#8e1c14'); f(-1, 1, 2, 1, '#f2c230');
      } else {
        f(-14, -4, 19, 3, '#c8281f'); f(-14, -1 + s, 6, 2, '#8e1c14'); f(3, -4, 1, 1, '#f2c230');
      }
      break;
  }
}

// Masks, snorkels, belts and scarves in the other poses.
export function piecePose(spec, pose, x, y, raised = 0) {
  if (!spec) return;
  if (spec.acc) { accPose(spec.acc, pose, x, y); return; }
  const f = (dx, dy, w, h, c) => fillPx(x + dx, y + dy, w, h, c);
  if (pose === 'lie') {
    if (spec.mask) {
      f(3, -5, 5, 1, '#222222'); f(6, -5, 1, 1, '#ff9a2a'); f(5, -4, 3, 2, '#2d323c');
    } else if (spec.snork) {
      f(4, -6, 4, 2, '#1d6fb8'); f(6, -5, 1, 1, '#bfeaff'); f(8, -12, 1, 7, '#f2a81d');
      f(8, -13, 1, 1, '#d62828');
    } else if (spec.belt) {
      f(-2, -5, 1, 5, spec[0]); f(-2, -3, 1, 1, spec[1]);
    } else {
      f(2, -6, 1, 5, spec[0]); f(1, -5, 1, 4, spec[1]);
    }
  } else if (pose === 'ball') {
    if (spec.mask) {
      f(-3, -3, 6, 2, '#222222'); f(-2, -3, 1, 1, '#ff9a2a'); f(1, -3, 1, 1, '#ff9a2a');
      f(-2, -1, 4, 2, '#2d323c');
    } else if (spec.snork) {
      f(-3, -3, 6, 2, '#1d6fb8'); f(-2, -2, 4, 1, '#bfeaff'); f(3, -9, 1, 8, '#f2a81d');
      f(3, -10, 1, 1, '#d62828');
    } else if (spec.belt) {
      f(-5, 3 - raised, 10, 1, spec[0]); f(-1, 3 - raised, 2, 1, spec[1]);
    } else {
      f(-4, 1 - raised, 8, 1, spec[0]); f(-4, 2 - raised, 8, 1, spec[1]);
    }
  } else {
    if (spec.mask) {
      f(7, -3, 5, 2, '#222222'); f(9, -3, 2, 2, '#ff9a2a'); f(8, -1, 4, 2, '#2d323c');
    } else if (spec.snork) {
      f(7, -3, 5, 2, '#1d6fb8'); f(9, -2, 2, 1, '#bfeaff'); f(7, -9, 1, 6, '#f2a81d');
      f(7, -10, 1, 1, '#d62828');
    } else if (spec.belt) {
      f(-1, -3, 1, 6, spec[0]); f(-1, -1, 1, 2, spec[1]);
    } else {
      f(5, -3, 1, 6, spec[0]); f(4, -3, 1, 6, spec[1]);
    }
  }
}
