// Each frame, the media-element fallback of a track: its volume follows the
// fade and the music volume, and two elements hand over to each other near
// the file's end so the loop goes on without a gap. Media elements start
// late and drift, so the hand-over measures them and learns the lead it
// must give.
import { liveCtx, musicVolume, muted } from './engine.js';
import { music, trackList, MUS_EL_VOL, cancelSwitch, playEl } from './tracks.js';

const CHECK_DELAY_MS = 250;
const SAMPLE_COUNT = 5;
const CROSSFADE_MS = 150;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const pageHidden = () => globalThis.document?.visibilityState === 'hidden';
const setVolume = (el, v) => {
  el.volume = clamp(v, 0, 1);
};
const seek = (el, t) => {
  try {
    el.currentTime = Math.max(0, t);
  } catch { /* not seekable yet: asked again later */ }
};

// How far the fade has come: 1 for short fades; for long ones a quarter in
// the first 40 % of the time, then the rest.
function rampOf(track, ctx) {
  const u = Math.min(1, Math.max(0, (ctx.currentTime - track.fadeStart) / track.fadeLength));
  if (track.fadeLength <= 1) return 1;
  return u < 0.4 ? (u / 0.4) * 0.25 : 0.25 + ((u - 0.4) / 0.6) * 0.75;
}

// `game` says whether the game is paused or quit.
function wanted(track, game) {
  return track.playing && music.on && music.theme === track.key && !game.paused && !muted && !pageHidden()
    && !game.quit;
}

export function musElSync(game) {
  const ctx = liveCtx();
  if (!ctx) return;
  for (const track of trackList()) if (track.els) syncTrack(track, ctx, game, performance.now());
}

function syncTrack(track, ctx, game, nowMs) {
  const want = wanted(track, game);
  const target = want ? Math.min(1, musicVolume * MUS_EL_VOL * rampOf(track, ctx)) : 0;
  track.elVolume += (target - track.elVolume) * 0.15;
  const active = track.els[track.active];
  const other = track.els[1 - track.active];
  if (!want) {
    setVolume(active, track.elVolume);
    setVolume(other, 0);
    if (track.elVolume < 0.01) {
      for (const el of track.els) if (!el.paused) el.pause();
      cancelSwitch(track);
    }
    return;
  }
  if (track.needsSeek && active.readyState >= 1) {
    seek(active, track.leadIn);
    track.needsSeek = false;
  }
  if (active.paused && !track.switchPending && track.phase === 0) {
    if (active.ended) seek(active, track.leadIn);
    playEl(active);
  }
  if (track.leadIn > 0) handOverInLeadIn(track, active, other, nowMs);
  else handOverAtEnd(track, active, other, game, nowMs);
}

// The file's last seconds repeat its lead-in: the second element starts in
// the lead-in at the same music, is measured and nudged into step, and the
// two cross-fade before the first one runs out.
function handOverInLeadIn(track, active, other, nowMs) {
  const L = track.loopLength;
  const a = active.currentTime;
  const volume = track.elVolume;
  if (track.phase === 0) {
    setVolume(active, volume);
    setVolume(other, other.paused ? 0 : 0.0001);
    if (!active.paused && a >= L + 0.05 && a < L + track.leadIn - 0.6) {
      seek(other, a - L + track.startLead);
      playEl(other);
      track.phase = 1;
      track.samples = [];
      track.firstPass = true;
      track.checkAt = nowMs + CHECK_DELAY_MS;
    }
    return;
  }
  if (track.phase === 1) {
    setVolume(active, volume);
    setVolume(other, 0.0001);
    if (a >= L + track.leadIn - 0.5) {
      startCrossfade(track, nowMs);
    } else if (nowMs >= track.checkAt && !other.paused) {
      track.samples.push(other.currentTime + L - a);
      if (track.samples.length >= SAMPLE_COUNT) measured(track, other, nowMs);
    }
    if (track.phase === 1) return;
  }
  const w = Math.min(1, (nowMs - track.crossfadeAt) / CROSSFADE_MS);
  setVolume(active, volume * (1 - w));
  setVolume(other, Math.max(0.0001, w * volume));
  if (w >= 1) {
    active.pause();
    track.active = 1 - track.active;
    track.phase = 0;
  }
}

function measured(track, other, nowMs) {
  const e = track.samples.reduce((s, x) => s + x, 0) / track.samples.length;
  track.samples = [];
  if (track.firstPass) {
    track.startLead = clamp(track.startLead - e, 0, 0.25);
    track.firstPass = false;
  } else {
    track.syncOffset = clamp(0.7 * track.syncOffset + 0.3 * (track.syncOffset - e), 0, 0.2);
  }
  if (Math.abs(e) < 0.0015) {
    startCrossfade(track, nowMs);
  } else {
    seek(other, other.currentTime - e + track.syncOffset);
    track.checkAt = nowMs + CHECK_DELAY_MS;
  }
}

function startCrossfade(track, nowMs) {
  track.phase = 2;
  track.crossfadeAt = nowMs;
}

// A file without a lead-in: the second element starts from the top just as
// the first one ends, and its drift sets the lead for the next time.
function handOverAtEnd(track, active, other, game, nowMs) {
  setVolume(active, track.elVolume);
  setVolume(other, track.elVolume);
  const left = active.duration - active.currentTime;
  if (!track.switchPending && !active.paused && Number.isFinite(left) && left <= 0.35) {
    seek(other, 0);
    track.switchPending = true;
    track.endedAt = nowMs + left * 1000;
    track.switchTimer = setTimeout(() => {
      track.switchTimer = null;
      if (wanted(track, game) && liveCtx()) playEl(other);
    }, Math.max(0, (left - track.startLead) * 1000));
  }
  if (track.switchPending && (active.ended || nowMs >= track.endedAt + 100)) {
    track.switchPending = false;
    track.active = 1 - track.active;
    track.driftCheckAt = track.endedAt + CHECK_DELAY_MS;
  }
  if (track.driftCheckAt && nowMs >= track.driftCheckAt) {
    track.driftCheckAt = 0;
    const el = track.els[track.active];
    const err = el.currentTime - (nowMs - track.endedAt) / 1000;
    track.startLead = clamp(track.startLead - 0.5 * err, 0, 0.25);
    if (Math.abs(err) > 0.004) {
      el.playbackRate = clamp(1 - err / 2, 0.97, 1.03);
      clearTimeout(track.rateTimer);
      track.rateTimer = setTimeout(() => {
        el.playbackRate = 1;
      }, 2000);
    }
  }
}
