// Frags in flight, the sparks and smoke of falling helicopters, and the
// explosions (shock rings, flash, fire, smoke, sparks, debris). Up to five
// hundred particles at once: every pixel goes into one image stamped in one
// copy.
import { nearest } from '../../core/numbers.js';
import { viewW, viewH } from '../../core/view.js';
import { hexWord } from '../pixel_sheet.js';
import { heliHeight } from './helicopters.js';

const W = (hex) => hexWord(hex);

const WHITE = W('#ffffff');
const FRAG_SHADOW = W('#b4c0d6');
const FRAG = W('#1c2410');
const FRAG_BODY = W('#5b7a30');
const FUSE = W('#9aa0aa');
const SPARKS = [W('#ffe066'), W('#ff9a2a'), W('#d8402f'), W('#ffe066'), W('#d8402f')];
const PUFF = [W('#3a3a3e'), W('#6a6a70'), W('#9a9aa2')];
const RING_LATE = W('#dfe8f6');
const FIRE = [WHITE, W('#ffe066'), W('#ff9a2a'), W('#d8402f'), W('#5a3028')];
const SMOKE = [W('#3a3a3e'), W('#66666c'), W('#9a9aa2')];
const SPARK = [W('#ffe066'), W('#ff9a2a')];

// The ground point and height of a frag at its progress u: it leaves 10
// above the snow and arcs to its burst height.
function fragPoint(f) {
  const u = f.progress;
  return {
    x: f.startX + (f.targetX - f.startX) * u,
    y: f.startY + (f.targetY - f.startY) * u,
    height: 10 + (f.blastHeight - 10) * u + 22 * Math.sin(Math.PI * u),
  };
}

// Frags in flight over their shadows, into a batch of pixels.
export function putFrags(run, camX, camY, batch) {
  const frags = run.fragsInFlight;
  for (let i = 0; i < frags.length; i++) {
    const p = fragPoint(frags[i]);
    const x = nearest(p.x - camX);
    batch.rect(x - 1, nearest(p.y - camY), 2, 1, FRAG_SHADOW);
    const y = nearest(p.y - camY - p.height);
    batch.rect(x - 1, y - 1, 3, 3, FRAG);
    batch.rect(x - 1, y - 1, 2, 2, FRAG_BODY);
    batch.put(x, y - 2, FUSE);
  }
}

// Five sparks round a falling helicopter, and the smoke it leaves.
export function putFalling(run, camX, camY, batch) {
  const f = 1.3 * Math.floor(10 * run.anim);
  for (const heli of [run.fireHeli, run.rescueHeli]) {
    if (!heli || !heli.dying) continue;
    const hx = nearest(heli.x - camX);
    const hy = nearest(heli.y - camY) - nearest(heliHeight(heli));
    for (let i = 0; i < 5; i++) {
      const a = 2.4 * i + f;
      const rx = 3 + 2 * (i % 3);
      const ry = 2 + 2 * (i % 2);
      batch.put(hx + nearest(rx * Math.cos(a)), hy - 2 + nearest(ry * Math.sin(a)), SPARKS[i]);
    }
  }
  const smoke = run.smoke;
  for (let i = 0; i < smoke.length; i++) {
    const s = smoke[i];
    const colour = s.age < 0.44 ? PUFF[0] : s.age < 0.825 ? PUFF[1] : PUFF[2];
    batch.put(nearest(s.x - camX), nearest(s.y - camY - s.height), colour);
  }
}

function particleWord(p, k, x, y) {
  switch (p.kind) {
    case 'd': return hexWord(p.colour);
    case 'f': return FIRE[k < 0.12 ? 0 : k < 0.32 ? 1 : k < 0.58 ? 2 : k < 0.82 ? 3 : 4];
    case 's':
      if (k >= 0.65 && ((x + y) & 1)) return 0; // thinning out
      return SMOKE[k < 0.3 ? 0 : k < 0.7 ? 1 : 2];
    case 'p': return SPARK[k < 0.5 ? 0 : 1];
    default: return 0;
  }
}

// The shock rings, the flash and the particles of the bursts.
export function putExplosions(run, camX, camY, batch) {
  const rings = run.rings;
  for (let i = 0; i < rings.length; i++) {
    const g = rings[i];
    const t = g.age;
    const r = nearest(2 + (t / 0.3) * 14 * g.size);
    const n = Math.max(12, 4 * r);
    const sx = nearest(g.x - camX);
    const sy = nearest(g.y - camY - g.height);
    const colour = t < 0.15 ? WHITE : RING_LATE;
    for (let j = 0; j < n; j++) {
      if (j % 3 === 2) continue;
      const a = (2 * Math.PI * j) / n;
      batch.put(sx + nearest(r * Math.cos(a)), sy + nearest(0.7 * r * Math.sin(a)), colour);
    }
  }
  const flash = run.flash;
  if (flash && flash.age < 0.12) {
    const q = flash.age < 0.06 ? 4 : 2;
    const sx = nearest(flash.x - camX);
    const sy = nearest(flash.y - camY - flash.height);
    batch.rect(sx - q, sy, 2 * q + 1, 1, WHITE);
    batch.rect(sx, sy - q, 1, 2 * q + 1, WHITE);
  }
  const parts = run.particles;
  for (let i = 0; i < parts.length; i++) {
    const p = parts[i];
    const x = nearest(p.x - camX);
    const y = nearest(p.y - camY - p.height);
    if (x < -8 || x > viewW + 8 || y < -8 || y > viewH + 8) continue;
    const word = particleWord(p, p.age / p.life, x, y);
    if (word) batch.put(x, y, word);
  }
}
