// The avalanche's rumbles: on each advance of an avalanche, a rumble in time
// with the bars of the avalanche track while it plays, else a free-running
// one every 2.2 s. The schedule is kept on the avalanche record (rumbleTimer,
// lastBar), which only this module writes.
import { sfx, avTrackPos, rumbleAt, avRumbleReady } from './audio.js';
import { muted } from './engine.js';
import { AV_BAR, AV_ROOT, barRoot } from './avalanche_hits.js';

const RUMBLE_EVERY = 2.2;

export function rumble(av, dt) {
  const tp = avTrackPos();
  if (tp !== null && tp !== undefined) {
    const k = Math.floor(tp / AV_BAR) + 1;
    const delay = k * AV_BAR - tp;
    if (delay < 0.15 && k !== av.lastBar) {
      av.lastBar = k;
      if (!muted) rumbleAt(barRoot(k), delay);
    }
    return;
  }
  av.rumbleTimer -= dt;
  if (av.rumbleTimer > 0) return;
  av.rumbleTimer = RUMBLE_EVERY;
  if (av.age < 0.3 && avRumbleReady()) {
    if (!muted) rumbleAt(AV_ROOT.Bm, 0.05);
  } else {
    sfx('rumble');
  }
}
