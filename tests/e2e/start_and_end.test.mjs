// Starting, ending and starting again, as a user meets them: the window's
// place, size and frame across a restart, a setup that fails, and the
// single-instance guard against peers that connect and never speak.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, shellExecutable, freshHome, findWindow, windowGeometry, windowFrameless, placeWindow,
  instanceSocket } from '../support/shell.mjs';

const LOADED = /^load finished norv norv:\/\/localhost\/index\.html/;

test('a closed window opens again in the place, size and frame it had', async () => {
  const home = freshHome();
  const first = startShell({ home, probe: '1' });
  try {
    await first.waitForLine(LOADED);
    const id = findWindow('Murlo Varnek');
    assert.equal(windowFrameless(id), false);
    await placeWindow(id, { x: 120, y: 90, width: 1000, height: 700 });
    first.child.kill('SIGUSR2');  // the close button
    assert.equal((await first.exitedWithin()).code, 0);
  } finally {
    await first.stop();
  }
  const saved = JSON.parse(readFileSync(join(home, 'config', 'com.norv.a1b4b90', '.window-state.json'), 'utf8'));
  assert.deepEqual(saved.norv, { width: 1000, height: 700, x: 120, y: 90, maximized: false, decorations: true });

  const second = startShell({ home, probe: '1' });
  try {
    await second.waitForLine(LOADED);
    const id = findWindow('Murlo Varnek');
    const { X, Y, WIDTH, HEIGHT } = windowGeometry(id);
    assert.deepEqual({ X, Y, WIDTH, HEIGHT }, { X: 120, Y: 90, WIDTH: 1000, HEIGHT: 700 });
    assert.equal(windowFrameless(id), false, 'the window keeps its frame');
  } finally {
    await second.stop();
  }
});

test('a setup that fails ends the program with code 1 and leaves the next launch free to start', async () => {
  const home = freshHome();
  writeFileSync(join(home, 'config'), '');  // the configuration folder cannot be made
  const broken = startShell({ executable: shellExecutable, home });
  try {
    assert.equal((await broken.exitedWithin(30000)).code, 1);
  } finally {
    await broken.stop();
  }
  const errors = broken.lines.filter((l) => l.stream === 'stderr').map((l) => l.text);
  assert.equal(errors.length, 1, errors.join('\n'));
  assert.match(errors[0], /^Failed to setup app: Can't create dir .*\/config\/Murlo Varnek: Not a directory$/);
  assert.equal(existsSync(instanceSocket(home)), false, 'the single-instance socket is gone');

  rmSync(join(home, 'config'));
  const next = startShell({ home, probe: '1' });
  try {
    await next.waitForLine(LOADED);
  } finally {
    await next.stop();
  }
});

test('a peer that connects and stays silent holds up neither a second launch nor the end of the first', async () => {
  const first = startShell({ probe: '1' });
  let silent;
  try {
    await first.waitForLine(LOADED);
    silent = net.createConnection(instanceSocket(first.home));
    await new Promise((resolve, reject) => {
      silent.once('connect', resolve);
      silent.once('error', reject);
    });
    const second = startShell({ home: first.home, probe: '1' });
    assert.equal((await second.exitedWithin(30000).finally(() => second.stop())).code, 0);
    assert.equal(second.lines.filter((l) => l.text.startsWith('load ')).length, 0, 'it opened no window');

    first.child.kill('SIGUSR2');
    assert.equal((await first.exitedWithin(30000)).code, 0, 'the first ends while the peer still holds on');
  } finally {
    silent?.destroy();
    await first.stop();
  }
});

test('an instance that never answers is given up: the new launch opens its own window', async () => {
  const home = freshHome();
  const held = [];
  const mute = net.createServer((socket) => held.push(socket));
  await new Promise((resolve) => mute.listen(instanceSocket(home), resolve));
  const shell = startShell({ home, probe: '1' });
  try {
    await shell.waitForLine(LOADED);
    assert.ok(shell.lines.some((l) => l.text === '[Norv] The running instance did not answer; this launch starts anew'));
  } finally {
    await shell.stop();
    for (const socket of held) socket.destroy();
    mute.close();
  }
});
