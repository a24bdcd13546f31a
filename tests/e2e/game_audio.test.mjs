// The game's sound in the real window: WebKitGTK's Web Audio is what
// players hear. The test display has no sound card and no sound server, so
// the web process is given ALSA's null device as its default output.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { startShell, freshHome, findWindow, pageErrors } from '../support/shell.mjs';

// On the game page: answer the welcome dialog of a first start (so Space
// reaches the game), then report the audio context's state and clock each
// second, the tracks' decodes and where the long buffers start, on the
// console.
const PROBE = `(() => {
  if (!location.href.endsWith('/game.html')) return { page: location.href };
  if (document.getElementById('wlc').getClientRects().length) {
    document.getElementById('wnm').value = 'Ann';
    document.getElementById('wOk').click();
  }
  const report = (what) => console.log('audio-probe ' + JSON.stringify(what));
  const Ctx = window.AudioContext;
  window.AudioContext = function AudioContext(options) {
    const ctx = new Ctx(options);
    report({ made: ctx.state, rate: ctx.sampleRate });
    setInterval(() => report({ state: ctx.state, time: ctx.currentTime }), 1000);
    return ctx;
  };
  const decode = Ctx.prototype.decodeAudioData;
  Ctx.prototype.decodeAudioData = function (bytes, ok, fail) {
    const answer = decode.call(this, bytes);
    answer.then((b) => report({ decoded: b.duration }), (e) => report({ decodeFailed: String(e) }));
    if (ok) answer.then(ok, fail || (() => {}));
    return answer;
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (when, offset) {
    if (this.buffer && this.buffer.duration > 60) {
      report({ track: this.buffer.duration, offset, loopStart: this.loopStart, loopEnd: this.loopEnd });
    }
    return start.apply(this, arguments);
  };
  return { probing: true };
})()`;

const reported = (shell, key) => shell.lines
  .map((l) => /audio-probe (\{.*\})/.exec(l.text))
  .filter(Boolean)
  .map((m) => JSON.parse(m[1]))
  .filter((r) => key in r);

test('a key press wakes the sound, both tracks decode from the embedded table and the calm one loops past its lead-in', async () => {
  const home = freshHome();
  writeFileSync(join(home, '.asoundrc'), 'pcm.!default { type null }\n');
  const shell = startShell({ home, probe: PROBE, env: { HOME: home } });
  try {
    await shell.probeResult(/norv:\/\/localhost\/game\.html/, 120000);
    const id = findWindow('Murlo Varnek');
    // A real key press (XTEST) into the focused window; the page may still be
    // setting up, so press again until the sound is made. On a busy machine
    // the audio device may take longer to open than the first press allows,
    // so a player's next presses wake it, as every key press does.
    execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
    const running = () => reported(shell, 'state').some((r) => r.state === 'running' && r.time > 0);
    for (let i = 0; i < 45 && !running(); i++) {
      execFileSync('xdotool', ['key', 'space'], { timeout: 15000 });
      await new Promise((r) => setTimeout(r, 2000));
    }
    await shell.waitForLine(/audio-probe \{"made"/, 60000);
    await shell.waitForLine(/audio-probe \{"state":"running","time":[1-9]/, 60000);
    // Fetching 57 MB from the table and decoding it takes a while on a busy machine.
    await shell.waitForLine(/audio-probe \{"decoded":186\}/, 300000);
    await shell.waitForLine(/audio-probe \{"decoded":115\.22/, 300000);
    // A slow decode can outlast the run (the murlo skis on into a tree and
    // the music stops); the next start plays the calm track, as for a player.
    const calmStarted = () => reported(shell, 'track').some((r) => r.track === 186);
    for (let i = 0; i < 20 && !calmStarted(); i++) {
      await new Promise((r) => setTimeout(r, 3000));
      if (!calmStarted()) execFileSync('xdotool', ['key', 'space'], { timeout: 15000 });
    }
    await shell.waitForLine(/audio-probe \{"track":186/, 60000);
    const [made] = reported(shell, 'made');
    assert.equal(made.rate, 48000);
    const [calm] = reported(shell, 'track');
    assert.deepEqual([calm.offset, calm.loopStart, calm.loopEnd], [6, 6, 186]);
    assert.deepEqual(reported(shell, 'decodeFailed'), []);
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
  }
});
