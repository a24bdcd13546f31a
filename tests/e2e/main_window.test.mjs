import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import http from 'node:http';
import { readdirSync, readFileSync } from 'node:fs';
import { totalmem } from 'node:os';
import { join } from 'node:path';
import { startShell, shellExecutable, freshHome, findWindow, windowGeometry, windowName, windowIconSize,
  screenshotSpread, pageErrors, ownDisplay, descendantsOf } from '../support/shell.mjs';
import { notificationServiceIn, notifyProbe } from '../support/session_bus.mjs';
import { until } from '../support/wait.mjs';
import { regionOnceShown, colourAt, sameColour } from '../support/screen.mjs';

const LOCATION = '({ href: location.href, title: document.title })';

test('the shipped executable opens the intro page in a 1280 x 800 window titled "Murlo Varnek"', async () => {
  const shell = startShell({ executable: shellExecutable });
  try {
    const id = findWindow('Murlo Varnek');
    assert.equal(windowName(id), 'Murlo Varnek');
    const { WIDTH, HEIGHT } = windowGeometry(id);
    assert.deepEqual([WIDTH, HEIGHT], [1280, 800]);
    assert.equal(windowIconSize(id), 256, 'the window carries our icon, largest image first');
    // The intro's night sky is drawn: the picture is not one flat colour.
    // The scene is transparent until its font loads and then fades in; a busy
    // machine draws late, so keep looking until a generous deadline.
    let spread = screenshotSpread(id);
    for (const deadline = Date.now() + 45000; spread <= 0.02 && Date.now() < deadline;) {
      await new Promise((r) => setTimeout(r, 250));
      spread = screenshotSpread(id);
    }
    assert.ok(spread > 0.02, 'the window shows a picture');
    // A normal start has nothing to report.
    assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text), []);
  } finally {
    await shell.stop();
  }
});

test('the intro page hands over to the game page, both without page errors', async () => {
  const shell = startShell({ probe: LOCATION });
  try {
    const intro = await shell.probeResult(/norv:\/\/localhost\/index\.html/);
    assert.equal(intro.title, 'Murlo Varnek');
    // Created hidden; the first finished load shows it, or 3 s after setup
    // when that load is slower (as on a busy machine).
    const started = await shell.waitForLine(/^load started norv norv:\/\/localhost\/index\.html visible=/);
    const finished = await shell.waitForLine(/^load finished norv norv:\/\/localhost\/index\.html visible=/);
    const finishedAt = Number((await shell.waitForLine(/^load_finished_s /)).split(' ')[1]);
    if (finishedAt < 3) assert.deepEqual([started, finished].map((l) => l.endsWith('visible=false')), [true, true]);
    const { WIDTH, HEIGHT } = windowGeometry(findWindow('Murlo Varnek'));
    assert.deepEqual([WIDTH, HEIGHT], [1280, 800]);
    const game = await shell.probeResult(/norv:\/\/localhost\/game\.html/);
    assert.equal(game.href, 'norv://localhost/game.html');
    await new Promise((r) => setTimeout(r, 1000));
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
  }
});

test('the window opens on the dark background of the intro page, never on a light frame before the page paints', async () => {
  // Points inside the window whether it opens at the screen's corner or in
  // its middle, away from the intro's title.
  const points = ['320,220', '1100,260', '420,760'];
  const watch = spawn(process.env.NORV_PIXEL_WATCH ?? 'build/tests/norv_pixel_watch', ['600000', ...points],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const seen = [];
  watch.stdout.setEncoding('utf8');
  let rest = '';
  watch.stdout.on('data', (chunk) => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    for (const line of lines) {
      const [at, point, colour] = line.split(' ');
      seen.push({ at: Number(at), point, colour: parseInt(colour, 16) });
    }
  });
  let shell;
  try {
    // The first colour read must be the empty screen's: a busy machine may
    // start the watch late.
    await until(() => points.every((point) => seen.some((s) => s.point === point)), 'the first reading', 60000);
    shell = startShell({ probe: LOCATION });
    // A busy machine can take long over the first load: the window is then
    // shown 3 s after setup, before the page has painted, and its first
    // frame must be dark all the same.
    await shell.waitForLine(/^load finished norv norv:\/\/localhost\/index\.html visible=/, 180000);
    findWindow('Murlo Varnek');
    // The intro hands over to the light game page (the next load started,
    // named by the address it leaves); what came before is the intro's.
    const loads = () => shell.lines.filter((l) => /^load (started|finished) norv /.test(l.text));
    await until(() => loads()[2]?.text.startsWith('load started'), 'the hand-over to the game page', 90000);
    const handover = Date.now();
    const light = (c) => [c >> 16, (c >> 8) & 0xff, c & 0xff].every((v) => v >= 0xc0);
    for (const point of points) {
      const colours = seen.filter((s) => s.point === point && s.at < handover).map((s) => s.colour);
      // The first colour is the empty screen's; the next is the window's first frame.
      assert.ok(colours.length >= 1, `nothing was read at ${point}`);
      const first = colours[1];
      assert.ok(first === undefined || !light(first),
        `the window first showed #${first?.toString(16).padStart(6, '0')} at ${point} (colours ${colours.map((c) => c.toString(16)).join(' ')})`);
    }
  } finally {
    watch.kill();
    await shell?.stop();
  }
});

test('after the dark intro, a page without a background of its own is white, also one that never finishes loading', async () => {
  // Its start arrives, with text enough for the engine to draw it in place
  // of the intro, its end never does.
  const stalled = [];
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
    res.write(`<!doctype html><title>Stalled</title><p>${'still loading '.repeat(40)}</p>`);
    stalled.push(res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const page = `http://127.0.0.1:${server.address().port}/stalled`;
  const shell = startShell({ probe: `location.pathname === '/index.html' && location.assign('${page}'), location.href` });
  try {
    await until(() => stalled.length > 0, 'the page asked for', 90000);
    // Its text is drawn at the top left; a point away from it shows the page's ground.
    const white = [255, 255, 255];
    const shown = await regionOnceShown(findWindow('Murlo Varnek'), { x: 1100, y: 600, width: 100, height: 100 },
      (region) => sameColour(colourAt(region, 1150, 650), white));
    assert.deepEqual(colourAt(shown, 1150, 650), white);
  } finally {
    await shell.stop();
    for (const res of stalled) res.destroy();
    server.close();
  }
});

test('a second launch hands over to the running instance and ends with exit code 0', async () => {
  const first = startShell({ probe: LOCATION });
  try {
    await first.probeResult(/norv:\/\/localhost\/index\.html/);
    const second = startShell({ home: first.home, probe: LOCATION });
    const { code } = await second.exitedWithin();
    assert.equal(code, 0);
    assert.equal(second.lines.filter((l) => l.text.startsWith('probe ')).length, 0, 'it opened no window');
    assert.equal(first.child.exitCode, null, 'the first instance runs on');
  } finally {
    await first.stop();
  }
});

test('without a display the shell cannot be built: one fatal line and exit code 1', async () => {
  const env = { DISPLAY: '', WAYLAND_DISPLAY: '' };
  const shell = startShell({ executable: shellExecutable, env });
  const { code } = await shell.exitedWithin();
  assert.equal(code, 1);
  const fatal = shell.lines.filter((l) => l.stream === 'stderr');
  assert.equal(fatal.length, 1);
  assert.match(fatal[0].text, /^\[Norv\] Fatal error while building gtk application: /);
});

// The web processes the shell started (directly or through a sandbox
// launcher), with their environments.
function webProcessesOf(pid) {
  return descendantsOf(pid).filter((p) => p.comm.startsWith('WebKitWebProces')).map((p) => ({
    pid: p.pid,
    env: new Map(readFileSync(`/proc/${p.pid}/environ`, 'utf8').split('\0').filter(Boolean)
      .map((kv) => [kv.slice(0, kv.indexOf('=')), kv.slice(kv.indexOf('=') + 1)])),
  }));
}

// The names of the threads of a process.
const threadNames = (pid) => readdirSync(`/proc/${pid}/task`).map((t) => {
  try {
    return readFileSync(`/proc/${pid}/task/${t}/comm`, 'utf8').trim();
  } catch {
    return ''; // ended meanwhile
  }
});

test('without a GPU the game is painted on the CPU, uncomposited: no compositor and no GL threads in its web process', async () => {
  // A window made hidden starts uncomposited anyway; the game page loads
  // after the first show, when a composited view would have started its
  // compositor.
  const shell = startShell({ probe: LOCATION, env: { LIBGL_ALWAYS_SOFTWARE: '1' } });
  try {
    await shell.probeResult(/norv:\/\/localhost\/game\.html/);
    await new Promise((r) => setTimeout(r, 1500));
    const web = webProcessesOf(shell.child.pid);
    assert.ok(web.length > 0, 'the page runs in a web process of the shell');
    const threads = web.flatMap(({ pid }) => threadNames(pid));
    assert.ok(threads.length > 3, 'its threads are read');
    assert.deepEqual(threads.filter((name) => /compositor|llvmpipe/i.test(name)), []);
  } finally {
    await shell.stop();
  }
});

test('without a GPU the web process runs the C library\'s allocator on huge pages and collects as on a machine of at most 1 GiB; a user\'s settings stand', async () => {
  const HUGE = 'glibc.malloc.hugetlb=1';
  const RAM = String(Math.min(totalmem(), 2 ** 30));
  let gpu = false;
  try {
    gpu = readdirSync('/dev/dri').some((n) => n.startsWith('renderD'));
  } catch { /* no DRI folder: no GPU */ }
  for (const [env, expected] of [
    [{ LIBGL_ALWAYS_SOFTWARE: '1' }, { Malloc: '1', GLIBC_TUNABLES: HUGE, JSC_forceRAMSize: RAM }],
    [{ LIBGL_ALWAYS_SOFTWARE: '1', Malloc: '0', GLIBC_TUNABLES: 'glibc.malloc.hugetlb=0', JSC_forceRAMSize: '2147483648' },
      { Malloc: '0', GLIBC_TUNABLES: 'glibc.malloc.hugetlb=0', JSC_forceRAMSize: '2147483648' }],
    [{ LIBGL_ALWAYS_SOFTWARE: '' }, gpu ? { Malloc: undefined, GLIBC_TUNABLES: undefined, JSC_forceRAMSize: undefined }
      : { Malloc: '1', GLIBC_TUNABLES: HUGE, JSC_forceRAMSize: RAM }],
  ]) {
    const shell = startShell({ probe: LOCATION, env });
    try {
      await shell.probeResult(/norv:\/\/localhost\/index\.html/);
      const web = webProcessesOf(shell.child.pid);
      assert.ok(web.length > 0, 'the page runs in a web process of the shell');
      for (const { env: seen } of web) {
        assert.deepEqual(Object.fromEntries(Object.keys(expected).map((k) => [k, seen.get(k)])), expected, JSON.stringify(env));
      }
    } finally {
      await shell.stop();
    }
  }
});

test('a session bus the shell starts itself hands the programs it starts the user\'s environment, without the settings made for the web engine, which reach the web process', async () => {
  // A display without a bus address: the shell starts a bus there.
  const x = await ownDisplay();
  const home = freshHome();
  let shell;
  try {
    // The notification service, which the bus starts when the page first
    // notifies; it writes down the environment it was started with.
    const seen = join(home, 'service-environment.txt');
    notificationServiceIn(home, `env > '${seen}.part' && mv '${seen}.part' '${seen}'`);
    // The user's own script-engine size, beside those the program makes for itself.
    const USER_RAM = '2147483648';
    shell = startShell({ home, probe: notifyProbe, env: { DISPLAY: x.display, WAYLAND_DISPLAY: '', DBUS_SESSION_BUS_ADDRESS: undefined,
      HOME: home, LIBGL_ALWAYS_SOFTWARE: '1', JSC_forceRAMSize: USER_RAM } });
    await shell.waitForLine(/CONSOLE LOG notified/, 120000);
    const env = new Map(readFileSync(seen, 'utf8').split('\n').filter((l) => l.includes('='))
      .map((kv) => [kv.slice(0, kv.indexOf('=')), kv.slice(kv.indexOf('=') + 1)]));
    const names = ['Malloc', 'GLIBC_TUNABLES', 'JSC_forceRAMSize', 'GDK_RENDERING'];
    const picked = (vars) => Object.fromEntries(names.map((k) => [k, vars.get(k)]));
    assert.equal(env.get('HOME'), home, 'the service was started by the bus this shell started');
    assert.deepEqual(picked(env), { Malloc: undefined, GLIBC_TUNABLES: undefined, JSC_forceRAMSize: USER_RAM,
      GDK_RENDERING: undefined });
    const web = webProcessesOf(shell.child.pid);
    assert.ok(web.length > 0, 'the page runs in a web process of the shell');
    for (const { env: vars } of web) {
      const { GDK_RENDERING, ...engine } = picked(vars);
      assert.deepEqual(engine, { Malloc: '1', GLIBC_TUNABLES: 'glibc.malloc.hugetlb=1', JSC_forceRAMSize: USER_RAM });
    }
  } finally {
    await shell?.stop();
    // The bus started on the display ends with it.
    x.stop();
  }
});

test('a page process killed three times within a minute is reloaded twice, and the third time the log says why the window stays as it is', async () => {
  const shell = startShell({ probe: LOCATION });
  const gameLoads = () => shell.lines.filter((l) => /^probe norv norv:\/\/localhost\/game\.html /.test(l.text)).length;
  try {
    await shell.probeResult(/norv:\/\/localhost\/game\.html/);
    for (let crash = 1; crash <= 3; crash += 1) {
      const loads = gameLoads();
      const web = webProcessesOf(shell.child.pid);
      assert.ok(web.length > 0, `crash ${crash}: the page runs in a web process of the shell`);
      for (const { pid } of web) process.kill(pid, 'SIGKILL');
      if (crash < 3) {
        for (const deadline = Date.now() + 60000; gameLoads() === loads;) {
          assert.ok(Date.now() < deadline, `crash ${crash}: the page was reloaded`);
          await new Promise((r) => setTimeout(r, 100));
        }
      }
    }
    await shell.waitForLine(/^\[Norv\] Not reloading the crashed page: /, 30000);
    await new Promise((r) => setTimeout(r, 2000));
    assert.equal(gameLoads(), 3, 'the third crash is not reloaded');
    assert.deepEqual(shell.lines.filter((l) => l.text.startsWith('[Norv] ')).map((l) => l.text),
      ['[Norv] Not reloading the crashed page: two pages were reloaded after a crash in the last 60 seconds']);
  } finally {
    await shell.stop();
  }
});
