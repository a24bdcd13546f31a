// The single-instance guard as a user meets it: peers that connect and
// never speak, an instance that never answers or ends as a launch reaches
// it, whatever stands beside its socket in place of its lock, a long command
// line (also on a busy machine), and where the socket is kept without a
// runtime folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, chownSync, existsSync, lstatSync, mkdirSync, readFileSync, rmSync, symlinkSync, writeFileSync }
  from 'node:fs';
import { join } from 'node:path';
import os from 'node:os';
import { startShell, freshHome, savedWindowState, instanceSocket, findWindow } from '../support/shell.mjs';
import { configFile } from '../support/desktop.mjs';
import { until } from '../support/wait.mjs';

const LOADED = /^load finished norv norv:\/\/localhost\/index\.html/;
// Whether a launch handed over and ended, with its code, or opened its window and runs on.
const outcome = (shell) => Promise.race([shell.exitedWithin(60000).then(({ code }) => `ended ${code}`),
  shell.waitForLine(LOADED).then(() => 'runs')]);
// What a launch said of itself: the windows it loaded and its log lines.
const said = (shell) => shell.lines.filter((l) => /^(load |\[Norv\] )/.test(l.text)).map((l) => l.text);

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
    assert.equal((await shell.stop()).code, 0);
    // The socket stays with the instance that bound it, which later launches still reach.
    const later = net.createConnection(instanceSocket(home));
    await new Promise((resolve, reject) => {
      later.once('connect', resolve);
      later.once('error', reject);
    });
    later.destroy();
  } finally {
    await shell.stop();
    for (const socket of held) socket.destroy();
    mute.close();
  }
});

test('a process holding every place of the instance socket open and silent keeps no launch from being handed over', async () => {
  const first = startShell({ probe: '1' });
  let hostile;
  try {
    await first.waitForLine(LOADED);
    hostile = spawn(process.execPath, ['tests/support/idle_peers.mjs', instanceSocket(first.home), '16'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    await new Promise((resolve, reject) => {
      hostile.stdout.on('data', (chunk) => String(chunk).includes('holding') && resolve());
      hostile.once('exit', (code) => reject(new Error(`the idle peers ended with ${code}`)));
    });
    for (const launch of [1, 2]) {
      const next = startShell({ home: first.home, probe: '1' });
      assert.equal((await next.exitedWithin(30000).finally(() => next.stop())).code, 0, `launch ${launch}`);
      assert.deepEqual(said(next), [], `launch ${launch} handed over and opened no window`);
    }
    assert.ok(existsSync(instanceSocket(first.home)), 'the socket is still there');
    assert.equal(first.child.exitCode, null, 'the first instance runs on');
  } finally {
    hostile?.kill();
    await first.stop();
  }
});

test('an instance that ends as a launch reaches it leaves one instance: that launch takes the socket over, later ones hand over to it', async () => {
  const home = freshHome();
  // An instance that crashes as a launch reaches it: it accepts the
  // connection and dies without removing its socket.
  const crashing = spawn(process.execPath, ['-e', `require('node:net')
    .createServer(() => process.kill(process.pid, 'SIGKILL'))
    .listen(process.argv[1], () => console.log('listening'))`, instanceSocket(home)],
  { stdio: ['ignore', 'pipe', 'inherit'] });
  const crashed = new Promise((resolve) => crashing.once('exit', (code, signal) => resolve(signal)));
  await new Promise((resolve) => crashing.stdout.once('data', resolve));
  const launches = [];
  try {
    for (const launch of [1, 2, 3]) {
      if (launch > 1) await new Promise((resolve) => setTimeout(resolve, 3000));
      const shell = startShell({ home, probe: '1' });
      launches.push(shell);
      assert.equal(await outcome(shell), launch === 1 ? 'runs' : 'ended 0', `launch ${launch}`);
      if (launch === 1) assert.equal(await crashed, 'SIGKILL', 'the first launch reached the instance as it crashed');
    }
    assert.deepEqual(launches.map((s) => s.child.exitCode === null), [true, false, false], 'one instance runs');
    assert.deepEqual(launches.slice(1).map((s) => said(s).length), [0, 0],
      'the later launches opened no window and said nothing');
    assert.ok(existsSync(instanceSocket(home)), 'the socket is the running instance\'s');
  } finally {
    crashing.kill('SIGKILL');
    for (const shell of launches) await shell.stop();
  }
});

// Whether the process has taken `signal` in: it is no longer pending for it.
function signalTaken(pid, signal) {
  const pending = /^ShdPnd:\s*([0-9a-f]+)$/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return !pending || (BigInt(`0x${pending[1]}`) & (1n << BigInt(os.constants.signals[signal] - 1))) === 0n;
}

test('a launch that reaches the instance just after the system asked it to end opens its own window instead of being handed to the ending one', async () => {
  const home = freshHome();
  const first = startShell({ home, probe: '1' });
  // The launch looks for the instance in a runtime folder of its own, where
  // the test passes its connection on to the instance the moment the
  // instance has taken the request to end in.
  const runtime = join(home, 'launch-runtime');
  mkdirSync(runtime);
  const relay = net.createServer({ allowHalfOpen: true }, async (launch) => {
    relay.close();  // a launch that asks again finds nobody here and takes this path over
    launch.pause();
    first.child.kill('SIGTERM');
    await until(() => signalTaken(first.child.pid, 'SIGTERM'), 'the instance taking SIGTERM in', 10000, 1);
    const instance = net.createConnection({ path: instanceSocket(home), allowHalfOpen: true });
    instance.on('error', () => launch.destroy());
    launch.on('error', () => instance.destroy());
    launch.pipe(instance);
    instance.pipe(launch);
    launch.resume();
  });
  let launch;
  let later;
  try {
    await first.waitForLine(LOADED);
    await new Promise((resolve) => relay.listen(instanceSocket(runtime), resolve));
    launch = startShell({ home, probe: '1', env: { XDG_RUNTIME_DIR: runtime } });
    assert.equal(await outcome(launch), 'runs', 'the launch opened its window');
    assert.deepEqual(await first.exitedWithin(30000), { code: 0, signal: null }, 'the instance ended as asked');
    assert.deepEqual(launch.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
    // It holds the path now: the next launch hands over to it.
    later = startShell({ home, probe: '1', env: { XDG_RUNTIME_DIR: runtime } });
    assert.equal(await outcome(later), 'ended 0', 'the next launch handed over');
    assert.equal(launch.child.exitCode, null, 'one instance runs');
  } finally {
    relay.close();
    await first.stop();
    await launch?.stop();
    await later?.stop();
  }
});

// Starts an instance in `home` and a second launch (with `args`, through
// `launcher`), both as `user` where given, and checks that the second hands over, opening no window and
// saying nothing, and that the instance says nothing either; `running`
// checks more while the instance runs, and `what` names the case in failures.
async function secondLaunchHandsOver({ home, env = {}, args = [], launcher = [], user, what = 'the launches',
  running = () => {} }) {
  const first = startShell({ home, probe: '1', env, user });
  let second;
  try {
    assert.equal(await outcome(first), 'runs', what);
    second = startShell({ home, probe: '1', env, args, launcher, user });
    assert.equal(await outcome(second), 'ended 0', `${what}: the second launch hands over`);
    assert.deepEqual(said(second), [], `${what}: the second launch opened no window and said nothing`);
    assert.deepEqual(first.lines.filter((l) => l.text.startsWith('[Norv] ')), [], what);
    running();
  } finally {
    await first.stop();
    await second?.stop();
  }
}

// Another process holding the lock beside the instance socket of `home`, until it is killed.
async function holdInstanceLock(home) {
  const holder = spawn('flock', ['--no-fork', `${instanceSocket(home)}.lock`, 'sh', '-c', 'echo held; exec sleep 600'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    holder.stdout.once('data', resolve);
    holder.once('exit', (code) => reject(new Error(`the lock holder ended with ${code}`)));
  });
  return holder;
}

test('whatever stands at the instance socket\'s lock path, a second launch hands over to the first', async () => {
  const cases = [
    ['a folder', (lock) => { mkdirSync(lock); }],
    ['a named pipe', (lock) => { execFileSync('mkfifo', [lock]); }],
    ['a symbolic link', (lock) => {
      writeFileSync(`${lock}.elsewhere`, '');
      symlinkSync(`${lock}.elsewhere`, lock);
    }],
    ['a lock held by a running process', (lock, home) => holdInstanceLock(home)],
    ['a lock held by a stopped process', async (lock, home) => {
      const holder = await holdInstanceLock(home);
      holder.kill('SIGSTOP');
      return holder;
    }],
  ];
  for (const [what, make] of cases) {
    const home = freshHome();
    const holder = await make(`${instanceSocket(home)}.lock`, home);
    try {
      await secondLaunchHandsOver({ home, what });
    } finally {
      holder?.kill('SIGKILL');
    }
  }
});

test('asked to end while another process holds the instance socket\'s lock, the program ends at once as its Quit: 0, the window state saved, its socket removed', async () => {
  const home = freshHome();
  const first = startShell({ home, probe: '1' });
  let holder;
  let next;
  try {
    await first.waitForLine(LOADED);
    holder = await holdInstanceLock(home);
    holder.kill('SIGSTOP');
    const asked = Date.now();
    first.child.kill('SIGTERM');
    assert.deepEqual(await first.exitedWithin(30000), { code: 0, signal: null });
    const took = Date.now() - asked;
    assert.ok(took < 1000, `it took ${took} ms to end`);
    assert.equal(savedWindowState(home).norv.visible, true, 'the window state is saved');
    assert.deepEqual(first.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
    // Its own socket needs no lock to go: the next launch finds the path free, the lock still held.
    assert.equal(existsSync(instanceSocket(home)), false, 'the socket is gone');
    next = startShell({ home, probe: '1' });
    await next.waitForLine(LOADED);
    assert.deepEqual(next.lines.filter((l) => l.text.startsWith('[Norv] ')), []);
  } finally {
    holder?.kill('SIGKILL');
    await first.stop();
    await next?.stop();
  }
});

test('a second launch with a command line of 1.5 MiB hands it over and says nothing', async () => {
  // 15 arguments of 100,000 bytes: the system takes up to 128 KiB in one.
  const args = Array.from({ length: 15 }, (_, i) => String.fromCharCode(97 + i).repeat(100000));
  await secondLaunchHandsOver({ home: freshHome(), args });
});

test('a launch with 1.5 MiB of arguments that need escaping, on a core shared with 16 busy loops, hands them over and says nothing', async () => {
  // 15 arguments of 100,000 control characters, each six bytes in the message.
  const args = Array.from({ length: 15 }, () => '\x01'.repeat(100000));
  const core = String(os.availableParallelism() - 1);
  const home = freshHome();
  // Started to the tray, the instance shows its window once a launch is handed to it.
  const config = configFile(home, (doc, entry) => {
    doc.system_tray.windows = true;
    entry.start_to_tray = true;
  });
  const busy = Array.from({ length: 16 }, () => spawn('taskset', ['-c', core, 'sh', '-c', 'while :; do :; done'],
    { stdio: 'ignore' }));
  try {
    await secondLaunchHandsOver({ home, env: { NORV_PROBE_CONFIG: config }, args, launcher: ['taskset', '-c', core],
      running: () => findWindow('Murlo Varnek') });
  } finally {
    for (const loop of busy) loop.kill('SIGKILL');
  }
});

// A user id that no account has, for launches of a user of their own.
function unusedUid() {
  const taken = new Set(readFileSync('/etc/passwd', 'utf8').split('\n').map((line) => Number(line.split(':')[2])));
  let uid = 61000;
  while (taken.has(uid)) uid += 1;
  return uid;
}

test('without a runtime folder, a second launch hands over where the cache folder cannot hold the socket: the socket is in a folder of the user\'s own in the temporary folder', async (t) => {
  const cases = [
    { what: 'a cache folder that is a file', env: (home) => {
      writeFileSync(join(home, 'cache'), '');
      return { XDG_CACHE_HOME: join(home, 'cache') };
    } },
    { what: 'a cache folder of 98 characters', env: (home) => ({ XDG_CACHE_HOME: join(home, 'c'.repeat(98 - home.length - 1)) }) },
    // The cache folder in it: a user may make nothing at the root.
    { what: 'a home folder that cannot be made', user: true, env: () => ({ XDG_CACHE_HOME: undefined, HOME: '/nonexistent/home' }) },
  ];
  for (const { what, env, user } of cases) {
    if (user && process.getuid() !== 0) {
      t.diagnostic(`skipped "${what}": a launch of another user needs root`);
      continue;
    }
    const uid = user ? unusedUid() : process.getuid();
    const home = freshHome();
    const temporary = join(home, 'tmp');
    mkdirSync(temporary);
    const launchEnv = { XDG_RUNTIME_DIR: undefined, TMPDIR: temporary, ...env(home) };
    if (user) {
      // Its launches make their folders in the home, and reach the display with a copy of its key.
      chownSync(home, uid, uid);
      chmodSync(temporary, 0o1777);
      if (process.env.XAUTHORITY) {
        launchEnv.XAUTHORITY = join(home, 'xauthority');
        writeFileSync(launchEnv.XAUTHORITY, readFileSync(process.env.XAUTHORITY), { mode: 0o644 });
      }
    }
    const own = join(temporary, `com.norv.a1b4b90-${uid}`);
    await secondLaunchHandsOver({ home, env: launchEnv, user: user ? uid : undefined, what, running: () => {
      assert.ok(lstatSync(join(own, 'com.norv.a1b4b90.instance')).isSocket(), `${what}: the socket is in ${own}`);
      const made = lstatSync(own);
      assert.deepEqual([made.uid, made.mode & 0o777], [uid, 0o700], `${what}: the folder is the user's alone`);
    } });
  }
});

test('without a runtime folder the instance socket is kept in the user\'s cache folder, and another user\'s file at its old place in the shared temporary folder is in nobody\'s way', async (t) => {
  if (process.getuid() !== 0) {
    t.skip('making a file of another user needs root');
    return;
  }
  const oldPlace = `/tmp/com.norv.a1b4b90-${process.getuid()}.instance`;
  if (lstatSync(oldPlace, { throwIfNoEntry: false })) {
    t.skip(`${oldPlace} is there already`);
    return;
  }
  writeFileSync(oldPlace, 'someone else\'s');
  chownSync(oldPlace, 65534, 65534);
  const home = freshHome();
  try {
    await secondLaunchHandsOver({ home, env: { XDG_RUNTIME_DIR: undefined }, running: () => assert.ok(
      lstatSync(join(home, 'cache', 'com.norv.a1b4b90.instance')).isSocket(), 'the socket is in the cache folder') });
    const kept = lstatSync(oldPlace);
    assert.deepEqual([kept.uid, readFileSync(oldPlace, 'utf8')], [65534, 'someone else\'s'], 'the file is untouched');
  } finally {
    rmSync(oldPlace, { force: true });
  }
});
