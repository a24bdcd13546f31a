// Bundled into a test page: plays a scripted run through the game's sound
// modules into an OfflineAudioContext and hands back the rendered samples.
// The render stops every 25 ms of audio time to run what the game's timers
// and steps would run then, so the result does not depend on the machine.
import * as engine from '../../web/game/sound/engine.js';
import { sfx } from '../../web/game/sound/effects.js';
import { buildSwish, buildAurora, swishStep } from '../../web/game/sound/voices.js';
import { musicTracks, music, trackList, trLoad, trPause, trPlay } from '../../web/game/sound/tracks.js';
import { startMusic, musicTick, setThemeSource, avTrackPos, avRumbleReady } from '../../web/game/sound/music.js';
import { rumbleAt, barRoot, AV_BAR } from '../../web/game/sound/avalanche_hits.js';

const RATE = 48000;
const TICK = 0.025;

// The harness drives the scheduler itself; the page's timers would tick it
// against the moving render clock.
window.setInterval = () => 0;

// The run, second by second: what the player is doing.
function runAt(t, script) {
  return {
    invincible: t >= script.invincibleFrom && t < script.invincibleTo,
    avalanche: t >= script.avalancheFrom,
  };
}

window.renderRun = async (script) => {
  const offline = new OfflineAudioContext(2, Math.round(script.seconds * RATE), RATE);
  window.AudioContext = function AudioContext() { return offline; };
  engine.openContext((c) => {
    buildSwish(c);
    buildAurora(c);
  });
  for (const track of trackList()) trLoad(track);
  const deadline = performance.now() + 120000;
  while (!(musicTracks.calm.buffer && musicTracks.av.buffer)) {
    if (performance.now() > deadline || musicTracks.calm.els || musicTracks.av.els) throw new Error('tracks did not decode');
    await new Promise((r) => setTimeout(r, 50));
  }
  let state = runAt(0, script);
  setThemeSource(() => (state.avalanche ? 'av' : state.invincible ? 'chase' : 'calm'));
  const log = [];
  let theme = null;
  const avalanche = { lastBar: 0, timer: 0 };
  // Everything that happens at audio time t.
  const at = (t) => {
    state = runAt(t, script);
    musicTick();
    if (music.theme !== theme) {
      theme = music.theme;
      log.push([theme, t]);
    }
    swishStep(true, 150, state.invincible, engine.musicVolume);
    for (const [when, name] of script.effects) if (Math.abs(when - t) < TICK / 2) sfx(name);
    if (state.avalanche) {
      // The avalanche's pacing: a hit on each bar line of its track.
      const tp = avTrackPos();
      if (tp !== null) {
        const k = Math.floor(tp / AV_BAR) + 1;
        const delay = k * AV_BAR - tp;
        if (delay < 0.15 && k !== avalanche.lastBar) {
          avalanche.lastBar = k;
          rumbleAt(barRoot(k), delay);
          log.push(['hit', t + delay, k]);
        }
      } else if (avRumbleReady() && avalanche.timer <= 0) {
        avalanche.timer = 2.2;
        rumbleAt(61.74, 0.05);
      }
      avalanche.timer -= TICK;
    }
  };
  startMusic();
  // Played from near the end of its loop, the calm track meets its seam early.
  trPause(musicTracks.calm);
  musicTracks.calm.savedOffset = script.calmOffset;
  trPlay(musicTracks.calm, 5);
  at(0);
  for (let i = 1; i * TICK < script.seconds; i++) {
    const t = i * TICK;
    offline.suspend(t).then(() => {
      at(offline.currentTime);
      offline.resume();
    });
  }
  const rendered = await offline.startRendering();
  const frames = rendered.length;
  const pcm = new Int16Array(frames * 2);
  const left = rendered.getChannelData(0);
  const right = rendered.getChannelData(1);
  let peak = 0;
  for (let i = 0; i < frames; i++) {
    peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
    pcm[2 * i] = Math.max(-32768, Math.min(32767, Math.round(left[i] * 32767)));
    pcm[2 * i + 1] = Math.max(-32768, Math.min(32767, Math.round(right[i] * 32767)));
  }
  // Base64 in chunks: the string is handed back to the test.
  const bytes = new Uint8Array(pcm.buffer);
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return { pcm: btoa(text), log, peak, calmSeamAt: (180 - script.calmOffset) };
};

// Effects alone at their times (seconds), rendered with the reverb resting
// between sounds as each frame lets it (`rest`), or fed from the first sound
// on; with when the feed changed, and the samples of the left channel.
window.renderEffects = async ({ seconds, effects, rest }) => {
  const offline = new OfflineAudioContext(2, Math.round(seconds * RATE), RATE);
  window.AudioContext = function AudioContext() { return offline; };
  engine.openContext();
  const feed = [];
  const at = (t) => {
    for (const [when, name] of effects) if (Math.abs(when - t) < TICK / 2) sfx(name);
    if (rest) engine.restReverb();
    if (engine.reverbFed() !== (feed.at(-1)?.[0] ?? false)) feed.push([engine.reverbFed(), t]);
  };
  at(0);
  for (let i = 1; i * TICK < seconds; i++) {
    offline.suspend(i * TICK).then(() => {
      at(offline.currentTime);
      offline.resume();
    });
  }
  const rendered = await offline.startRendering();
  return { left: Array.from(rendered.getChannelData(0)), feed };
};
