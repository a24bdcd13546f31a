// The music of a run: the calm track, the avalanche track and the chase
// chiptune, chosen every 25 ms from what the run is doing. The chiptune is
// scheduled 0.15 s ahead on the audio clock, so a late timer leaves no gap,
// and it is left only on a bar line.
import { graph, liveCtx, musicVolume, gainNode, holdAt, soundUntil } from './engine.js';
import { music, musicTracks, trackList, trLoad, trPlay, trPause, trRewind, wrap, MUS_START_FADE } from './tracks.js';
import { CHASE_STEP, makePulses, playStep } from './chiptune.js';

const MUSIC_TICK_MS = 25;
const LOOK_AHEAD = 0.15;
// How long the music sounds past a tick: the chiptune's furthest note (an
// echo three steps after a step scheduled a look-ahead ahead), or the fade
// and stop of a track paused at the music's end.
const SOUNDS_PAST_TICK = 0.5;

const chase = { step: 0, loop: 0, nextTime: 0 };
let timer = null;
// Which theme the run wants: "av", "chase" or "calm"; set by the game.
let wantedTheme = () => 'calm';
export function setThemeSource(fn) { wantedTheme = fn; }

export function startMusic() {
  const ctx = liveCtx();
  if (!ctx || music.on) return;
  const t = ctx.currentTime;
  music.on = true;
  soundUntil(t + SOUNDS_PAST_TICK);
  music.theme = 'calm';
  chase.step = 0;
  chase.loop = 0;
  chase.nextTime = t + 0.4;
  if (!graph.musicOut) {
    graph.musicOut = gainNode(ctx, 0);
    graph.musicOut.connect(graph.musicBus);
    makePulses(ctx);
  }
  const out = graph.musicOut.gain;
  out.cancelScheduledValues(t);
  out.setValueAtTime(0, t);
  out.linearRampToValueAtTime(0.55, t + 0.4);
  for (const track of trackList()) {
    trLoad(track);
    trPause(track);
    trRewind(track);
  }
  trPlay(musicTracks.calm, MUS_START_FADE);
  clearInterval(timer);
  timer = setInterval(musicTick, MUSIC_TICK_MS);
}

export function stopMusic() {
  if (!music.on) return;
  for (const track of trackList()) trPause(track);
  music.on = false;
  clearInterval(timer);
  timer = null;
  const ctx = liveCtx();
  if (ctx && graph.musicOut) {
    const t = ctx.currentTime;
    holdAt(graph.musicOut.gain, t);
    graph.musicOut.gain.linearRampToValueAtTime(0, t + 0.3);
  }
}

// The player quit: the scheduler stops for good.
export function endMusic() {
  music.on = false;
  clearInterval(timer);
  timer = null;
}

function enter(theme) {
  const ctx = liveCtx();
  music.theme = theme;
  if (theme === 'calm') {
    trPlay(musicTracks.calm, 0.4);
  } else if (theme === 'av') {
    trRewind(musicTracks.av);
    trPlay(musicTracks.av, 0.4);
  } else {
    chase.step = 0;
    chase.loop = 0;
    chase.nextTime = ctx.currentTime + 0.05;
  }
}

export function musicTick() {
  const ctx = liveCtx();
  if (!ctx || !music.on) return;
  soundUntil(ctx.currentTime + SOUNDS_PAST_TICK);
  const wanted = wantedTheme();
  if (music.theme !== 'chase') {
    if (music.theme === wanted) return;
    trPause(musicTracks[music.theme]);
    enter(wanted);
    if (music.theme !== 'chase') return;
  }
  while (chase.nextTime < ctx.currentTime + LOOK_AHEAD) {
    if (chase.step % 16 === 0 && wanted !== 'chase') {
      enter(wanted);
      return;
    }
    playStep(chase.step, chase.nextTime, CHASE_STEP, chase.loop);
    chase.nextTime += CHASE_STEP;
    chase.step += 1;
    if (chase.step > 127) {
      chase.step = 0;
      chase.loop += 1;
    }
  }
}

// Where the avalanche track is in its loop (seconds), while it is what
// plays and can be heard; else null.
export function avTrackPos() {
  const ctx = liveCtx();
  const track = musicTracks.av;
  if (!ctx || !track.playing || music.theme !== 'av' || !(musicVolume > 0)) return null;
  if (track.source && track.buffer) return wrap(ctx.currentTime - track.startTime, track.loopLength);
  const el = track.els?.[track.active];
  if (el && !el.paused && Number.isFinite(el.duration) && el.duration > 0) {
    return wrap(el.currentTime - track.leadIn, track.loopLength);
  }
  return null;
}

// The music is on, can be heard, and the avalanche track is ready to play.
export function avRumbleReady() {
  const track = musicTracks.av;
  const elReady = !!track.els && Number.isFinite(track.els[track.active].duration);
  return !!liveCtx() && music.on && musicVolume > 0 && (!!track.buffer || elReady);
}

// For tests and the scheduler's readers.
export const chaseState = chase;
