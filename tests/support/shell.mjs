// Harness for the real-window tests: runs the shell under the test's X
// display with its own XDG folders and reads what it prints.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const shellExecutable = process.env.NORV_EXECUTABLE ?? 'build/src/norv-murlovarnek';
export const probeShell = process.env.NORV_PROBE_SHELL ?? 'build/tests/e2e/norv_probe_shell';

export function freshHome() {
  return mkdtempSync(join(tmpdir(), 'norv-e2e-'));
}

// A page report's JSON: the text after the label of its console line.
export const reportOf = (line) => JSON.parse(line.slice(line.indexOf('{')));

// Presses keys in the focused window as a user would (xdotool), each answered
// by the page's report of it: a probe that logs `keys {"keys":<count>,...}`
// once it has seen the key.
export function keyPresser(shell) {
  let pressed = 0;
  return async (key) => {
    execFileSync('xdotool', ['key', key], { timeout: 15000 });
    pressed += 1;
    return reportOf(await shell.waitForLine(new RegExp(`keys \\{"keys":${pressed},`), 15000));
  };
}

// Page code that defines `windowScale(el)` and `windowRect(el)`: this
// engine gives the rectangles of an element inside a zoomed one (the panels
// follow the interface scale) in the element's own pixels, as a probe of
// zoom 0.5 shows, so they are multiplied by the zoom it is drawn at to give
// the window's pixels. For a probe's script, where its reports are made.
export const WINDOW_RECT_SCRIPT = String.raw`
  const zoomOf = (el) => {
    let zoom = 1;
    for (let e = el; e; e = e.parentElement) zoom *= parseFloat(getComputedStyle(e).zoom) || 1;
    return zoom;
  };
  const zoomProbe = document.createElement('div');
  zoomProbe.style.cssText = 'position:fixed;width:100px;height:1px;zoom:0.5;visibility:hidden';
  document.body.append(zoomProbe);
  const unzoomed = zoomProbe.getBoundingClientRect().width > 75;
  zoomProbe.remove();
  const windowScale = (el) => (unzoomed ? zoomOf(el) : 1);
  const windowRect = (el) => {
    const r = el.getBoundingClientRect();
    const f = windowScale(el);
    return { left: r.left * f, top: r.top * f, right: r.right * f, bottom: r.bottom * f };
  };`;

// Page code that defines `whenStill(state, report)`: calls `report` with the
// JSON of `state()` once the page stands still after a key or a click (the
// same on three frames in a row, a tenth of a second on at the least, so a
// control focused a moment later, as the welcome dialog's name field is,
// has it then), or 400 ms on where it keeps changing (a run's clock). For
// a probe's script, where its reports are made.
export const STILL_SCRIPT = String.raw`
  const whenStill = (state, report) => {
    const began = performance.now();
    let last = null, same = 0, done = false;
    const finish = (json) => {
      if (done) return;
      done = true;
      report(json ?? JSON.stringify(state()));
    };
    const look = () => {
      if (done) return;
      const now = JSON.stringify(state());
      same = now === last ? same + 1 : 0;
      last = now;
      if (same >= 2 && performance.now() - began >= 100) finish(now);
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
    setTimeout(finish, 400);
  };`;

// A probe for the game page, in page code: names the first profile Ann,
// runs `setUp` (with byId, wait and painted at hand), leaves the focus
// nowhere and logs `ready <ready>`; then, after every key a player
// releases (a Shift held with it is part of that press), logs
// `keys <state()>` for keyPresser once the page stands still (whenStill,
// which `setUp` may use too). `state` is the body of a function that
// returns what the test reads (with `keys`, the count so far).
// With `welcome` false the welcome dialog, when it shows, is left to the
// keyboard, waiting in its name field, and there is no set-up.
export const gameKeysProbe = ({ state, setUp, ready = 'state()', welcome = true }) => String.raw`(() => {
  if (location.pathname !== '/game.html') return 'not the game';
  const byId = (id) => document.getElementById(id);
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  let keys = 0;
  const state = () => { ${state} };
  ${STILL_SCRIPT}
  addEventListener('keyup', (e) => {
    if (e.key === 'Shift') return;
    keys += 1;
    whenStill(state, (json) => console.log('keys ' + json));
  }, true);
  (async () => {
    while (byId('fadeIn')) await wait(100);
    ${welcome ? String.raw`byId('wnm').value = 'Ann';
    byId('wOk').click();
    ${setUp}
    document.activeElement.blur();` : String.raw`if (byId('wlc').getClientRects().length) {
      while (document.activeElement !== byId('wnm')) await wait(50);
    }`}
    await painted();
    await wait(500);
    console.log('ready ' + JSON.stringify(${ready}));
  })();
  return 'driving';
})()`;

// The window state the program saved under `home` as it ended.
export function savedWindowState(home) {
  return JSON.parse(readFileSync(join(home, 'config', 'com.norv.a1b4b90', '.window-state.json'), 'utf8'));
}

// A fresh home whose XDG download folder is its own "dl" folder.
export function downloadHome() {
  const home = freshHome();
  mkdirSync(join(home, 'config'), { recursive: true });
  writeFileSync(join(home, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${join(home, 'dl')}"\n`);
  return home;
}

// Starts `executable`, through the command `launcher` where given (taskset,
// say), as the user numbered `user` where given; `probe` is page script text
// evaluated after every finished load (probe shell only). Lines of both
// outputs are kept.
export function startShell({ executable = probeShell, home = freshHome(), probe, env = {}, args = [], launcher = [],
  user } = {}) {
  const vars = { ...process.env, XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'), XDG_RUNTIME_DIR: home, ...env };
  if (probe !== undefined) {
    const file = join(home, 'probe.js');
    writeFileSync(file, probe);
    vars.NORV_PROBE_SCRIPT = file;
  }
  // Line-buffered output, also from the web processes, so lines arrive as printed.
  const [command, ...rest] = [...launcher, 'stdbuf', '-oL', '-eL', executable, ...args];
  const child = spawn(command, rest, { env: vars, stdio: ['ignore', 'pipe', 'pipe'], uid: user, gid: user });
  const lines = [];
  const waiters = [];
  const take = (stream, name) => {
    let rest = '';
    stream.setEncoding('utf8');
    stream.on('data', (chunk) => {
      rest += chunk;
      const parts = rest.split('\n');
      rest = parts.pop();
      for (const text of parts) {
        lines.push({ stream: name, text });
        for (const w of [...waiters]) if (w.test(text)) w.done(text);
      }
    });
  };
  take(child.stdout, 'stdout');
  take(child.stderr, 'stderr');
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));

  return {
    child, home, lines, exited,
    // Resolves with the first line matching `pattern` (also one already seen).
    // The limits are generous: on a busy machine a page can take a while.
    waitForLine(pattern, timeoutMs = 60000) {
      const seen = lines.find((l) => pattern.test(l.text));
      if (seen) return Promise.resolve(seen.text);
      return new Promise((resolve, reject) => {
        const w = { test: (t) => pattern.test(t), done: (t) => { clearTimeout(timer); waiters.splice(waiters.indexOf(w), 1); resolve(t); } };
        const timer = setTimeout(() => {
          waiters.splice(waiters.indexOf(w), 1);
          reject(new Error(`no line matching ${pattern} within ${timeoutMs} ms; got:\n${lines.map((l) => l.text).join('\n')}`));
        }, timeoutMs);
        waiters.push(w);
      });
    },
    // The parsed result of the probe for the first page whose address matches.
    async probeResult(urlPattern, timeoutMs) {
      const line = await this.waitForLine(new RegExp(`^probe \\S+ ${urlPattern.source}`), timeoutMs);
      return JSON.parse(line.split(' ').slice(3).join(' '));
    },
    // The exit code and signal, once the process has ended by itself.
    exitedWithin(timeoutMs = 90000) {
      let timer;
      const late = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error(`the shell did not end within ${timeoutMs} ms; got:\n`
          + lines.map((l) => l.text).join('\n'))), timeoutMs);
      });
      return Promise.race([exited, late]).finally(() => clearTimeout(timer));
    },
    // Asks the shell to end as the system does (it then ends as its Quit
    // does); one that has not ended 20 s later is killed.
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 20000);
      return exited.finally(() => clearTimeout(timer));
    },
  };
}

// The processes below `pid` (its children, theirs and so on: the web
// processes, directly or through a sandbox launcher), each as { pid, comm }.
export function descendantsOf(pid) {
  const procs = readdirSync('/proc').filter((d) => /^\d+$/.test(d)).map((d) => {
    try {
      const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      return { pid: Number(d), comm: stat.slice(stat.indexOf('(') + 1, close), ppid: Number(stat.slice(close + 2).split(' ')[1]) };
    } catch {
      return null;
    }
  }).filter(Boolean);
  const parent = new Map(procs.map((p) => [p.pid, p.ppid]));
  const descends = (p) => {
    for (let at = parent.get(p) ?? 0; at > 1; at = parent.get(at) ?? 0) if (at === pid) return true;
    return false;
  };
  return procs.filter((p) => descends(p.pid)).map(({ pid: id, comm }) => ({ pid: id, comm }));
}

// A probe script reports to the test with `report(name, value)`, which the
// shell passes on as a "CONSOLE LOG result {...}" line.
export const reportScript = String.raw`const report = (name, value) => console.log('result ' + JSON.stringify({ name, value }));`;

// Every value reported so far, by name (the last of each name).
export function pageResults(shell) {
  return Object.fromEntries(shell.lines
    .map((l) => /CONSOLE LOG result (.*)$/.exec(l.text)).filter(Boolean)
    .map((m) => JSON.parse(m[1])).map(({ name, value }) => [name, value]));
}

// Page errors the shell's web views reported on its output.
export function pageErrors(shell) {
  return shell.lines.filter((l) => /CONSOLE (JS )?ERROR/.test(l.text)).map((l) => l.text);
}

// The X window of the shell titled `title`, once it is visible. The search
// walks every window on the display and fails with BadWindow when one goes
// away under it (the web view makes and drops windows of its own), so such a
// failure searches again.
export function findWindow(title, timeoutS = 60) {
  const deadline = Date.now() + timeoutS * 1000;
  for (;;) {
    const left = Math.max(1, Math.ceil((deadline - Date.now()) / 1000));
    try {
      const out = execFileSync('timeout', [String(left), 'xdotool', 'search', '--sync', '--onlyvisible', '--name', `^${title}$`],
        { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
      return out.trim().split('\n')[0];
    } catch (error) {
      if (!/BadWindow/.test(String(error.stderr)) || Date.now() >= deadline) throw error;
    }
  }
}

export function windowGeometry(id) {
  const out = execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { encoding: 'utf8', timeout: 15000 });
  return Object.fromEntries(out.trim().split('\n').map((l) => l.split('=')).map(([k, v]) => [k, Number(v)]));
}

export function windowName(id) {
  return execFileSync('xdotool', ['getwindowname', id], { encoding: 'utf8', timeout: 15000 }).trim();
}

// The width of the first image of the window's icon (0 when it has none).
export function windowIconSize(id) {
  const out = execFileSync('xprop', ['-id', id, '-notype', '32c', '_NET_WM_ICON'], { encoding: 'utf8', timeout: 15000 });
  const match = /=\s*(\d+),/.exec(out);
  return match ? Number(match[1]) : 0;
}

// The standard deviation of the window's pixels (0 for a blank window, and
// when the capture fails). ImageMagick's import now and then waits on the X
// server for good, so it is given a time limit and the caller looks again.
export function screenshotSpread(id) {
  try {
    const png = execFileSync('import', ['-window', id, 'png:-'], { timeout: 15000, killSignal: 'SIGKILL' });
    return Number(execFileSync('convert',
      ['png:-', '-colorspace', 'gray', '-format', '%[fx:standard_deviation]', 'info:'],
      { input: png, encoding: 'utf8', timeout: 15000 }));
  } catch {
    return 0;
  }
}

// Whether the window asks to go without a frame (its Motif hints clear the
// decorations); a window manager then draws no title bar.
export function windowFrameless(id) {
  const out = execFileSync('xprop', ['-id', id, '_MOTIF_WM_HINTS'], { encoding: 'utf8', timeout: 15000 });
  const values = /=\s*(.*)$/m.exec(out)?.[1].split(',').map((v) => Number(v.trim()));
  return !!values && (values[0] & 2) !== 0 && values[2] === 0;
}

// Moves and resizes the window as a window manager would, and waits until it is there.
export async function placeWindow(id, { x, y, width, height }, timeoutMs = 30000) {
  execFileSync('xdotool', ['windowsize', id, String(width), String(height)], { timeout: 15000 });
  execFileSync('xdotool', ['windowmove', id, String(x), String(y)], { timeout: 15000 });
  for (const deadline = Date.now() + timeoutMs; ;) {
    const g = windowGeometry(id);
    if (g.X === x && g.Y === y && g.WIDTH === width && g.HEIGHT === height) return;
    if (Date.now() > deadline) throw new Error(`the window stayed at ${JSON.stringify(g)}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The single-instance socket of a shell started with `home`.
export const instanceSocket = (home) => join(home, 'com.norv.a1b4b90.instance');

// An X display of a test's own, with no session bus on it yet, as a session
// without a bus address has it: {display, stop}.
export async function ownDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((done, fail) => {
    let text = '';
    xvfb.stdio[3].setEncoding('utf8');
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(`:${text.trim()}`);
    });
    xvfb.once('exit', (code) => fail(new Error(`Xvfb ended with ${code}`)));
  });
  return { display, stop: () => xvfb.kill() };
}
