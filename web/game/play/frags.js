// Frag grenades: thrown at the nearest helicopter (or, mid-trick or from the
// lift, at a lift rider), aimed ahead of the target and bursting where it
// got to.
import { currentRun, PAUSED } from '../core/state.js';
import { LIFT, liftX } from '../world/lift.js';
import { chairsNear } from './npcs.js';
import { sfx, say2, unlock } from './report.js';
import { spawnBoom } from './explosions.js';
import { HELI_HEIGHT, fragHitsHelicopters } from './helicopters.js';

const REACH = 480;
const THROW_SPEED = 420;
const CHAIR_BLAST_HEIGHT = 10;
const CHAIR_REACH = 14;
const L = LIFT.y1 - LIFT.y0;

// Where the chair of the pass named by key ("index_lap") is, with its speed
// along the slope, or null once it has started another pass.
export function chairPos(key) {
  const m = /^(\d+)_(-?\d+)$/.exec(String(key));
  if (!m) return null;
  const i = Number(m[1]);
  if (i >= LIFT.chairs) return null;
  const tot = i * LIFT.ch + LIFT.spd * currentRun.anim;
  if (Math.floor(tot / (2 * L)) !== Number(m[2])) return null;
  let p = tot % (2 * L);
  if (p < 0) p += 2 * L;
  const down = p < L;
  const y = down ? LIFT.y0 + p : LIFT.y1 - (p - L);
  return { x: liftX(y) + (down ? 6 : -6), y, vy: down ? LIFT.spd : -LIFT.spd };
}

export function throwGrenade() {
  const run = currentRun;
  if (run.mode !== 'play' || PAUSED || !(run.frags > 0)) return;
  const chairsToo = !!run.trick || !!run.lift;
  let heli = null;
  let chair = null;
  let best = REACH;
  for (const h of [run.fireHeli, run.rescueHeli]) {
    if (!h || h.dying) continue;
    const d = Math.hypot(h.x - run.x, h.y - run.y);
    if (d <= best && (!heli || d < best)) {
      heli = h;
      best = d;
    }
  }
  if (chairsToo) {
    const ridden = run.lift ? run.lift.chair : -1;
    for (const c of chairsNear()) {
      if (c.i === ridden || run.chairHits.has(c.key)) continue;
      const d = Math.hypot(c.x - run.x, c.y - run.y);
      if (d < best || (!heli && !chair && d <= best)) {
        chair = c;
        best = d;
      }
    }
  }
  if (!heli && !chair) {
    say2(chairsToo ? 'Nothing to hit nearby' : 'No helicopter nearby', 1.5);
    return;
  }
  const T = 0.55 + best / THROW_SPEED;
  const frag = {
    startX: run.x, startY: run.y, targetX: 0, targetY: 0, progress: 0, flightTime: T,
    tgt: null, chairKey: null, blastHeight: HELI_HEIGHT,
  };
  if (chair) {
    const at = chairPos(chair.key);
    frag.chairKey = chair.key;
    frag.blastHeight = CHAIR_BLAST_HEIGHT;
    frag.targetX = at ? at.x : chair.x;
    frag.targetY = at ? at.y + at.vy * T : chair.y;
  } else {
    frag.tgt = heli;
    frag.targetX = heli.x + heli.gvx * T;
    frag.targetY = heli.y + heli.gvy * T;
  }
  run.fragsInFlight.push(frag);
  run.frags -= 1;
  sfx('throw');
}

// Keeps a frag on its target while the target is still there: a chair on
// the same pass, or the same helicopter still flying.
function reAim(run, f) {
  const left = Math.max(0, 1 - f.progress) * f.flightTime;
  if (f.chairKey !== null) {
    const c = chairPos(f.chairKey);
    if (!c) return;
    f.targetX = c.x;
    f.targetY = c.y + c.vy * left;
    return;
  }
  const h = f.tgt;
  if (!h || h.dying || (h !== run.fireHeli && h !== run.rescueHeli)) return;
  f.targetX = h.x + h.gvx * 0.6 * left;
  f.targetY = h.y + h.gvy * 0.6 * left;
}

function burst(run, f) {
  const x = f.targetX;
  const y = f.targetY;
  spawnBoom(x, y, f.blastHeight, 1, null);
  sfx('boom');
  const chairs = chairsNear();
  for (let i = 0; i < chairs.length; i++) {
    const c = chairs[i];
    if (run.chairHits.has(c.key) || Math.hypot(c.x - x, c.y - y) >= CHAIR_REACH) continue;
    run.chairHits.set(c.key, { fallTimer: 0.01, fell: false, snow: false, saw: false });
    run.style += 250;
    say2('Frag out! +250', 1.8, 'side');
    unlock('fragrider');
  }
  fragHitsHelicopters(x, y);
}

// Frags in flight, every step in every mode.
export function fragFlightStep(dt) {
  const run = currentRun;
  const list = run.fragsInFlight;
  for (let i = 0; i < list.length; i++) {
    const f = list[i];
    f.progress += dt / f.flightTime;
    reAim(run, f);
    if (f.progress < 1) continue;
    list.splice(i, 1);
    i--;
    burst(run, f);
  }
}
