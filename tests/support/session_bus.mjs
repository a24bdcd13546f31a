// A private session bus with stand-ins for the desktop's notification
// service and file manager (tests/e2e/fake_desktop_bus.cpp), so that the
// real-window tests never reach the machine's own desktop.
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

export const fakeDesktopBus = process.env.NORV_FAKE_DESKTOP_BUS ?? 'build/tests/e2e/norv_fake_desktop_bus';

function firstLine(child, pattern, what) {
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${text}`)), 30000);
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const match = pattern.exec(text);
      if (match) { clearTimeout(timer); resolve(match); }
    });
    child.on('exit', (code) => { clearTimeout(timer); reject(new Error(`${what} ended with ${code}: ${text}`)); });
  });
}

// `options`: the fake's command-line switches ("--no-file-manager", "--fail-notify").
export async function startSessionBus(options = []) {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const [, address] = await firstLine(daemon, /^(\S+)\n/, 'dbus-daemon');
  const env = { DBUS_SESSION_BUS_ADDRESS: address };
  const fake = spawn(fakeDesktopBus, options, { env: { ...process.env, ...env }, stdio: ['ignore', 'pipe', 'inherit'] });
  const calls = [];
  const waiters = [];
  await firstLine(fake, /^ready$/m, 'the fake desktop services');
  fake.stdout.on('data', (chunk) => {
    for (const line of chunk.split('\n').filter(Boolean)) {
      const match = /^(notify|show-items) (.*)$/.exec(line);
      if (!match) continue;
      calls.push({ kind: match[1], value: JSON.parse(match[2]) });
      for (const w of [...waiters]) w();
    }
  });
  const stop = (child) => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve();
    child.on('exit', resolve);
    child.kill('SIGTERM');
  });
  return {
    env,
    calls,
    // The first call of `kind`, once it has come.
    waitForCall(kind, timeoutMs = 120000) {
      return new Promise((resolve, reject) => {
        const look = () => {
          const found = calls.find((c) => c.kind === kind);
          if (!found) return false;
          clearTimeout(timer);
          waiters.splice(waiters.indexOf(look), 1);
          resolve(found.value);
          return true;
        };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(look), 1);
          reject(new Error(`no ${kind} call within ${timeoutMs} ms`));
        }, timeoutMs);
        waiters.push(look);
        look();
      });
    },
    async stop() {
      await stop(fake);
      await stop(daemon);
    },
  };
}

// A notification service that a session bus the shell starts itself (with
// `home` as its home) starts when a page first notifies: the script's
// `prologue` lines run first, then the fake desktop services serve.
export function notificationServiceIn(home, prologue) {
  const service = join(home, 'notifications.sh');
  writeFileSync(service, `#!/bin/sh\n${prologue}\nexec '${resolve(fakeDesktopBus)}' --no-file-manager\n`);
  chmodSync(service, 0o755);
  mkdirSync(join(home, 'data', 'dbus-1', 'services'), { recursive: true });
  writeFileSync(join(home, 'data', 'dbus-1', 'services', 'org.freedesktop.Notifications.service'),
    `[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=${service}\n`);
}

// A probe that, on the game page, sends one notification and logs
// "notified" (or why not).
export const notifyProbe = `location.pathname === '/game.html'
  && window.__NORV_NATIVE__.core.invoke('send_notification', { params: ['n', 'Title', 'Body', ''] })
    .then(() => console.log('notified'), (e) => console.log('not notified: ' + e)) && 1`;
