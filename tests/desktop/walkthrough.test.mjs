// A new player's walk through every screen of the game in the shell's own
// window, under a window manager with a system tray, checked on the pixels
// the window shows: the intro, the welcome dialog, the title, every panel the
// cog opens (each scrolled to its end with the wheel and with keys, where it
// scrolls, an item clicked where it is drawn, and Back), a theme change, a
// run with its pause, Return to Game, Reset Run, a crash and the result
// screen, a reload that keeps the theme, and the two-step Quit. Every panel
// is opened again in a window of 800 x 600 and of 1920 x 1080: at each size
// it lies inside the window and the wheel brings its last item and its Back
// button into view. The page only
// reports what it holds (a probe line whenever that changes); the test acts
// as a player does, with the mouse and the keyboard, and waits for what the
// page and the window show, never a set time. The pictures land in
// build/artifacts/walkthrough.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { startShell, pageErrors, windowGeometry, WINDOW_RECT_SCRIPT } from '../support/shell.mjs';
import { startDesktop, visibleMainWindow, waitFor } from '../support/desktop.mjs';
import { windowRegion, changedShare, blankShare, savePicture } from '../support/screen.mjs';
import { WaitTimeout } from '../support/wait.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const pictures = resolve('build/artifacts/walkthrough');

// The panels the cog's Settings panel opens, in the order walked: the button
// that opens it, its Back button, what to click in it once it is scrolled to
// its end (a CSS selector of the page), how to tell that it was chosen, what
// it must look like, whether it must scroll in a window of the default size,
// and the key that closes what the click opened.
const PANELS = [
  { name: 'Themes', panel: 'thp', opener: '#bTh', back: '#bThB', item: '#thC',
    chosen: (s) => s.theme === '' && s.texts.thvLabel === 'Classic' },
  { name: 'Run Settings', panel: 'rsp', opener: '#bRS', back: '#bRSB', item: '#tTu',
    chosen: (s) => s.texts.turbo === 'Turbo Mode: On' },
  { name: 'Challenges', panel: 'chp', opener: '#bCh', back: '#bChB' },
  { name: 'Credits', panel: 'crp', opener: '#bC', back: '#bCB' },
  { name: 'Achievements', panel: 'achp', opener: '#bA', back: '#bB', item: '#achl > .ar:last-child', scrolls: true,
    // The titles read apart from their texts, in the Classic theme's bold too.
    looks: (s) => {
      const [title, text] = s.texts.achievementWeights.map(Number);
      assert.ok(title >= 700 && text <= 400, `an achievement's title is bold and its text is not: ${title}, ${text}`);
    } },
  { name: 'Gear', panel: 'scp', opener: '#bS', back: '#bB2', tabs: ['#gtabs > button', '#gsub > button'],
    item: '#gll > button:last-child' },
  { name: 'Flag', panel: 'flp', opener: '#bFl', back: '#bFB', item: '#fll > button:last-child', scrolls: true,
    chosen: (s, item) => s.texts.flag === item.text },
  // A click on the birthday field opens the engine's calendar; Escape closes it.
  { name: 'Profiles', panel: 'prp', opener: '#bPr', back: '#bPB', item: '#prl input[type=date]',
    chosen: (s) => s.focus === 'INPUT', dismiss: 'Escape',
    // An empty birthday field is drawn empty, not with a date in grey.
    looks: (s, { region }) => {
      assert.equal(s.texts.birthday, '');
      const [x, y, w, h] = s.at['prp:item'].box;
      assert.ok(blankShare(region([x + 6, y + 6, w - 12, h - 12])) < 0.01, 'the empty birthday field shows nothing');
    } },
  { name: 'High Scores', panel: 'hsp', opener: '#bHS', back: '#bHB', item: '#bRH' },
];

// What the page reports: the elements of `SPOTS` that are on screen with
// their rectangles and texts, the scroller of the open panel (the panel,
// or the overlay when the panel fits), and a few texts and states.
const SPOTS = {
  cog: '#bT', name: '#wnm', continue: '#wOk', returnToGame: '#bSB', resetRun: '#bRs', quit: '#bQt',
  ...Object.fromEntries(PANELS.flatMap((p) => [[`${p.panel}:opener`, p.opener], [`${p.panel}:back`, p.back],
    [`${p.panel}:heading`, `#${p.panel} > h2`], [`${p.panel}:panel`, `#${p.panel}`],
    ...(p.item ? [[`${p.panel}:item`, p.item]] : [])])),
};
const PROBE = String.raw`(() => {
  if (location.pathname !== '/game.html') return 'intro';
  const SPOTS = ${JSON.stringify(SPOTS)};
  const TABS = ${JSON.stringify(PANELS.find((p) => p.tabs).tabs)};
  const byId = (id) => document.getElementById(id);
  const onScreen = (el) => !!el && el.getClientRects().length > 0;
  ${WINDOW_RECT_SCRIPT}
  // An element whose centre is not on it (covered, or out of the window) is
  // not on screen.
  const scaleOf = (el) => {
    const f = windowScale(el);
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint((r.left + r.width / 2) * f, (r.top + r.height / 2) * f);
    return hit && (hit === el || el.contains(hit)) ? f : null;
  };
  const box = (el) => {
    const f = scaleOf(el);
    const r = el.getBoundingClientRect();
    return f ? [r.left * f, r.top * f, r.width * f, r.height * f].map(Math.round) : null;
  };
  const text = (el) => (el ? el.textContent.trim() : null);
  // What a press of the mouse button hit, as the walk names it: its id, else
  // its text. (A hold-to-confirm button takes the pointer: no click follows.)
  document.addEventListener('pointerdown', (e) => {
    const el = e.target.closest('[id], button, .ar, input') || e.target;
    console.log('walk click ' + JSON.stringify({ id: el.id, text: text(el).slice(0, 60) }));
  }, true);
  const PANELS = ['stp', 'rsp', 'achp', 'hsp', 'thp', 'scp', 'flp', 'crp', 'chp', 'prp'];
  const scroller = () => {
    const open = PANELS.map(byId).find((el) => el && el.style.display === 'block');
    if (!open) return null;
    const el = open.scrollHeight > open.clientHeight + 1 ? open : byId('ov');
    const f = scaleOf(el) || 1;
    const r = el.getBoundingClientRect();
    // The scroll box without its border and scroll bar, within the window,
    // and its scroll position, in the window's pixels.
    const x = (r.left + el.clientLeft) * f, y = Math.max(0, (r.top + el.clientTop) * f);
    const bottom = Math.min(innerHeight, (r.top + el.clientTop + el.clientHeight) * f);
    return { panel: open.id, id: el.id, top: Math.round(el.scrollTop * f), max: Math.floor((el.scrollHeight - el.clientHeight) * f),
      box: [Math.ceil(x), Math.ceil(y), Math.floor(el.clientWidth * f), Math.floor(bottom - y)] };
  };
  const state = () => {
    const at = {};
    for (const [name, selector] of Object.entries(SPOTS)) {
      const el = document.querySelector(selector);
      const where = onScreen(el) && box(el);
      if (where) at[name] = { box: where, text: text(el).slice(0, 60) };
    }
    const tabs = TABS.map((selector) => [...document.querySelectorAll(selector)].filter(onScreen)
      .map((el) => ({ box: box(el), text: text(el) })).filter((tab) => tab.box));
    const row = document.querySelector('#achl > .ar');
    return {
      inner: [innerWidth, innerHeight],
      shown: ['fadeIn', 'wlc', 'col', 'sts', 'stp', 'bRs', 'ov', 'hud', 'toast'].filter((id) => onScreen(byId(id))),
      heading: text(byId('ovH')),
      theme: document.body.className.replace(/\btwo\b/, '').trim(),
      scroll: scroller(),
      at,
      tabs,
      focus: document.activeElement ? document.activeElement.id || document.activeElement.tagName : null,
      texts: {
        thvLabel: text(byId('thv')), turbo: text(byId('tTu')), flag: text(document.querySelector('#fll > .sel')),
        quit: text(byId('bQt')),
        birthday: document.querySelector('#prl input[type=date]')?.value ?? null,
        // An achievement's title and its text, each with its weight.
        achievementWeights: row && onScreen(row)
          ? [getComputedStyle(row.querySelector('b')).fontWeight, getComputedStyle(row).fontWeight] : null,
      },
    };
  };
  // The state whenever it changes, and "walk still" at every look that
  // finds it as it was.
  let last = '';
  setInterval(() => {
    const line = JSON.stringify(state());
    if (line !== last) console.log('walk state ' + (last = line));
    else console.log('walk still');
  }, 100);
  return 'walking';
})()`;

let desktop;
before(async () => {
  desktop = await startDesktop();
  mkdirSync(pictures, { recursive: true });
});
after(async () => {
  await desktop?.stop();
});

test('a new player walks through every screen of the game in the real window', { timeout: 900000 }, async () => {
  // A GLib warning (a GTK object used after it was destroyed, say) ends the program.
  const shell = startShell({ probe: PROBE, env: { G_DEBUG: 'fatal-warnings' } });
  const states = () => shell.lines.filter((l) => l.text.includes('walk state ')).map((l) => l.text);
  const latest = () => {
    const line = states().at(-1);
    return line ? JSON.parse(line.slice(line.indexOf('walk state ') + 11)) : null;
  };
  const clicks = () => shell.lines.filter((l) => l.text.includes('walk click '))
    .map((l) => JSON.parse(l.text.slice(l.text.indexOf('walk click ') + 11)));
  // The looks of the page since line `from` that found it as it was, since
  // its last change.
  const stoodSince = (from) => {
    let looks = 0;
    for (let i = shell.lines.length - 1; i >= from; i -= 1) {
      const { text } = shell.lines[i];
      if (text.endsWith('walk still')) looks += 1;
      else if (text.includes('walk state ')) break;
    }
    return looks;
  };
  // The page's state once it satisfies `check` and has stood over two of the
  // page's looks, a tenth of a second apart, since the call: a scroll that
  // glides on changes at every look, and a busy machine slows the looks too.
  const settled = async (check, what, timeoutMs = 60000) => {
    const from = shell.lines.length;
    let state = null;
    try {
      return await waitFor(() => {
        state = latest();
        return state && check(state) && stoodSince(from) >= 2 && state;
      }, what, timeoutMs, 50);
    } catch (error) {
      if (error instanceof WaitTimeout) throw new Error(`${what}: the page stayed at ${JSON.stringify(state)}`);
      throw error;
    }
  };
  let id;
  const xdo = (...args) => execFileSync('xdotool', args.map(String), { timeout: 15000 });
  const centre = ([x, y, w, h]) => [Math.round(x + w / 2), Math.round(y + h / 2)];
  const clickAt = (box) => xdo('mousemove', '--window', id, ...centre(box), 'click', '1');
  const key = (...names) => xdo('key', ...names);
  const spot = (state, name) => {
    const found = state.at[name];
    assert.ok(found, `${name} is on screen`);
    return found;
  };
  // Clicks a spot where the page says it is drawn, and checks the click went there.
  const clickSpot = async (state, name) => {
    const before = clicks().length;
    clickAt(spot(state, name).box);
    await waitFor(() => clicks().length > before, `the click on ${name}`);
    return clicks().at(-1);
  };
  const picture = (name) => savePicture(id, join(pictures, `${name}.png`));
  const region = (box) => windowRegion(id, { x: box[0], y: box[1], width: box[2], height: box[3] });
  // Each screen is a new picture of the whole window, once the window has
  // drawn it.
  let size, shown, resized = false;
  const whole = () => region([0, 0, size.WIDTH, size.HEIGHT]);
  const screen = async (name) => {
    if (shown) await repainted(() => changedShare(shown, whole()) > 0.02);
    picture(name);
    const now = whole();
    if (shown) assert.ok(changedShare(shown, now) > 0.02, `the window shows ${name}`);
    shown = now;
  };

  try {
    id = await waitFor(() => visibleMainWindow(), 'the main window', 90000);
    size = windowGeometry(id);
    // The intro, which leads to the game page by itself.
    await shell.waitForLine(/^probe norv norv:\/\/localhost\/index\.html "intro"$/, 90000);
    await repainted(() => blankShare(whole()) > 0.05);
    await screen('intro');
    assert.ok(blankShare(shown) > 0.05, 'the intro shows a picture');
    await waitFor(() => latest(), 'the game page', 90000);
    execFileSync('xdotool', ['windowactivate', '--sync', id], { timeout: 15000 });

    // The welcome dialog: a name typed into its field, and Continue.
    let state = await settled((s) => s.shown.includes('wlc') && s.at.name && !s.shown.includes('fadeIn'), 'the welcome dialog');
    await screen('welcome');
    await clickSpot(state, 'name');
    xdo('type', '--delay', '50', 'Ann');
    await clickSpot(state, 'continue');
    state = await settled((s) => s.shown.includes('col') && !s.shown.includes('wlc'), 'the title screen');
    assert.equal(state.heading, 'Welcome Back!');
    await screen('title');

    // Every panel, from the cog's Settings panel.
    for (const panel of PANELS) {
      await walkPanel(panel, await openPanel(panel));
      picture(pictureName(panel));
      await closePanel(panel);
    }
    // Every panel again in a smaller and in a larger window, one after the
    // other from the Settings panel.
    const start = size;
    for (const [width, height] of [[800, 600], [1920, 1080]]) {
      await resizeTo(width, height);
      for (const [i, panel] of PANELS.entries()) {
        await openPanel(panel);
        picture(pictureName(panel));
        await closePanel(panel, i === PANELS.length - 1);
      }
    }
    await resizeTo(start.WIDTH, start.HEIGHT);

    // A run, paused with Escape and reset; the new run paused and resumed,
    // then straight down the classic world's slope into a tree. The pointer
    // steers: it is put back ahead of the skier after every click.
    const ahead = [Math.round(size.WIDTH / 2), Math.round(size.HEIGHT * 0.6)];
    const reached = async (check, what) => {
      await waitFor(() => latest() && check(latest()), what, 60000);
      return latest();
    };
    xdo('mousemove', '--window', id, ...ahead);
    key('space');
    await reached((s) => !s.shown.includes('ov'), 'the run');
    await screen('run');
    key('Escape');
    state = await settled((s) => s.shown.includes('bRs') && s.at.resetRun, 'the pause');
    await screen('pause');
    await clickSpot(state, 'resetRun');
    xdo('mousemove', '--window', id, ...ahead);
    await reached((s) => !s.shown.includes('bRs'), 'a new run');
    key('Escape');
    state = await settled((s) => s.shown.includes('bRs') && s.at.returnToGame, 'the second pause');
    await clickSpot(state, 'returnToGame');
    xdo('mousemove', '--window', id, ...ahead);
    state = await settled((s) => s.shown.includes('sts'), 'the result screen', 180000);
    await screen('result');

    // A reload (Ctrl+R) keeps the theme chosen in the walk.
    const loads = shell.lines.filter((l) => l.text.startsWith('load finished norv norv://localhost/game.html')).length;
    // Released as a hand does, R before Ctrl (the page acts on R's release).
    xdo('keydown', 'ctrl', 'keydown', 'r', 'keyup', 'r', 'keyup', 'ctrl');
    await waitFor(() => shell.lines.filter((l) => l.text.startsWith('load finished norv norv://localhost/game.html')).length > loads,
      'the reload', 60000);
    const reloaded = states().length;
    state = await settled((s) => states().length > reloaded && s.shown.includes('col') && !s.shown.includes('fadeIn'),
      'the title screen after the reload');
    assert.equal(state.theme, '', 'the Classic theme is kept');
    await screen('reloaded');

    // The two-step Quit of the Settings panel ends the program with 0.
    await clickSpot(state, 'cog');
    state = await settled((s) => s.at.quit, 'the Quit button');
    await clickSpot(state, 'quit');
    state = await settled((s) => s.texts.quit === 'Return to Desktop?', 'the Quit question');
    await clickSpot(state, 'quit');
    assert.deepEqual(await shell.exitedWithin(30000), { code: 0, signal: null });
    assert.deepEqual(shell.lines.filter((l) => /WARNING|CRITICAL/.test(l.text)).map((l) => l.text), []);
    assert.deepEqual(pageErrors(shell), []);
  } finally {
    await shell.stop();
  }

  // A panel's picture is named for the window's size, but at the first.
  function pictureName(panel) {
    const name = panel.name.toLowerCase().replace(/ /g, '-');
    return resized ? `${name}-${size.WIDTH}x${size.HEIGHT}` : name;
  }

  // Gives the window a size, at the top left of the screen, and waits for
  // the page to have it.
  async function resizeTo(width, height) {
    resized = true;
    xdo('windowsize', id, width, height, 'windowmove', id, 0, 0);
    await waitFor(() => {
      const g = windowGeometry(id);
      return g.WIDTH === width && g.HEIGHT === height;
    }, `the window at ${width} x ${height}`);
    size = windowGeometry(id);
    await settled((s) => s.inner[0] === width && s.inner[1] === height, `the page at ${width} x ${height}`);
  }

  // Opens a panel from the cog's Settings panel (the cog first, unless it is
  // open): the whole panel lies inside the window, opened at its start (its
  // heading in view).
  async function openPanel(panel) {
    let state = latest();
    if (state.scroll?.panel !== 'stp') {
      state = await settled((s) => s.at.cog && !s.shown.includes('toast'), 'the cog');
      await clickSpot(state, 'cog');
    }
    state = await settled((s) => s.scroll?.panel === 'stp' && s.at[`${panel.panel}:opener`], 'the Settings panel');
    await clickSpot(state, `${panel.panel}:opener`);
    state = await settled((s) => s.scroll?.panel === panel.panel, `the ${panel.name} panel`);
    const [x, y, w, h] = spot(state, `${panel.panel}:panel`).box;
    const [width, height] = state.inner;
    assert.ok(x >= 0 && y >= 0 && x + w <= width + 1 && y + h <= height + 1,
      `${panel.name} at ${width} x ${height}: the panel [${x}, ${y}, ${w}, ${h}] lies inside the window`);
    insideScrollBox(state, `${panel.panel}:heading`, panel);
    return state;
  }

  // Scrolls the panel to its end with the wheel, where its Back button and
  // the last item of its list are inside the box it scrolls in; clicks Back
  // where it is drawn, and (with `toTitle`) Return to Game.
  async function closePanel(panel, toTitle = true) {
    let state = latest();
    if (state.scroll.top < state.scroll.max) {
      const mid = centre(state.scroll.box);
      state = await scrolledBy(state, () => xdo('mousemove', '--window', id, ...mid, 'click', '--repeat', '3', '5'));
      picture(`${pictureName(panel)}-end`);
    }
    insideScrollBox(state, `${panel.panel}:back`, panel);
    if (panel.item?.endsWith(':last-child')) insideScrollBox(state, `${panel.panel}:item`, panel);
    await clickSpot(state, `${panel.panel}:back`);
    await settled((s) => s.scroll?.panel === 'stp', `Back from ${panel.name}`);
    if (!toTitle) return;
    state = await settled((s) => s.at.returnToGame, 'Return to Game');
    await clickSpot(state, 'returnToGame');
    await settled((s) => !s.scroll && s.shown.includes('col'), 'the title screen again');
  }

  // The scroll box lies within the window: what is inside it is in view.
  function insideScrollBox(state, name, panel) {
    const [x, y, w, h] = spot(state, name).box;
    const [bx, by, bw, bh] = state.scroll.box;
    assert.ok(y >= by && y + h <= by + bh + 1 && x >= bx && x + w <= bx + bw + 1,
      `${panel.name} at ${state.inner.join(' x ')}: ${name} [${x}, ${y}, ${w}, ${h}] is inside the box it scrolls in`
      + ` [${bx}, ${by}, ${bw}, ${bh}]`);
  }

  // Scrolls the open panel to its end with the wheel, back to its start with
  // Home and to its end again with Page Down, checking after each step that
  // the picture moved with the page; clicks its item and the tabs it has.
  async function walkPanel(panel, opened) {
    let state = opened;
    // A click on the heading gives the keys their scroll box.
    await clickSpot(state, `${panel.panel}:heading`);
    state = await settled(() => true, `${panel.name} after the click`);
    const scroll = state.scroll;
    if (panel.scrolls) assert.ok(scroll.max > 0, `${panel.name} scrolls`);
    if (scroll.max > 0) {
      const top = region(scroll.box);
      const mid = centre(scroll.box);
      // The wheel, three steps at a time.
      state = await scrolledBy(state, () => xdo('mousemove', '--window', id, ...mid, 'click', '--repeat', '3', '5'));
      // Home: the picture of the start again.
      key('Home');
      state = await settled((s) => s.scroll.top === 0, `${panel.name}: Home`);
      const home = state.scroll.box;
      assert.ok(await repainted(() => changedShare(top, region(home)) < 0.02), `${panel.name}: Home shows the start again`);
      state = await scrolledBy(state, () => key('Next'));
    }
    // Each tab, and each sub-tab that a tab shows, with its own item.
    const clickTab = async (level, i) => {
      const tab = latest().tabs[level][i];
      const hit = await clickSpot({ at: { tab } }, 'tab');
      assert.equal(hit.text, tab.text, `the tab ${tab.text} was clicked`);
      return settled(() => true, `the tab ${tab.text}`);
    };
    if (panel.tabs) {
      for (let i = 0; i < state.tabs[0].length; i += 1) {
        state = await clickTab(0, i);
        if (!state.tabs[1].length) await clickItem(panel, state);
        for (let j = 0; j < state.tabs[1].length; j += 1) {
          state = await clickTab(1, j);
          await clickItem(panel, state);
        }
      }
    } else if (panel.item) {
      state = await clickItem(panel, state);
    }
    if (panel.chosen) {
      const chosen = state.at[`${panel.panel}:item`];
      await settled((s) => panel.chosen(s, chosen), `${panel.name}: the item is chosen`);
    }
    if (panel.dismiss) {
      await sleep(1000);
      picture(`${panel.name.toLowerCase()}-item`);
      key(panel.dismiss);
    }
  }

  // The item where it is drawn, inside the scroll box (scrolled to with the
  // wheel when the list ends below it).
  async function clickItem(panel, shown) {
    let state = shown;
    if (state.scroll.top < state.scroll.max) {
      const mid = centre(state.scroll.box);
      state = await scrolledBy(state, () => xdo('mousemove', '--window', id, ...mid, 'click', '--repeat', '3', '5'));
    }
    if (panel.looks) panel.looks(state, { region });
    const item = spot(state, `${panel.panel}:item`);
    const [x, y, w, h] = item.box;
    const [bx, by, bw, bh] = state.scroll.box;
    assert.ok(y >= by && y + h <= by + bh + 1 && x >= bx && x + w <= bx + bw + 1,
      `${panel.name}: ${item.text} is inside the box it scrolls in`);
    const hit = await clickSpot(state, `${panel.panel}:item`);
    assert.equal(hit.text, item.text.slice(0, 60), `${panel.name}: the click found ${item.text}`);
    return state;
  }

  // Acts until the scroll box reaches its end; after each step the new
  // picture is the old one moved up by the distance the page scrolled.
  async function scrolledBy(opened, act) {
    let state = opened;
    for (let step = 0; state.scroll.top < state.scroll.max; step += 1) {
      assert.ok(step < 60, 'the end is reached');
      const before = state.scroll.top;
      const was = region(state.scroll.box);
      act();
      state = await settled((s) => s.scroll.top !== before, `a scroll from ${before}`);
      const moved = state.scroll.top - before;
      assert.ok(moved > 0, 'it scrolled down');
      // Under a zoom below 1 the picture moves by whole pixels, which may
      // be one off the distance rounded.
      const rows = (r, from, height) => ({ ...r, height, rgb: r.rgb.subarray(from * r.width * 3, (from + height) * r.width * 3) });
      const shifts = [moved - 1, moved, moved + 1].filter((d) => d > 0 && d < was.height);
      const offFrom = (now) => Math.min(...shifts.map((d) => changedShare(rows(was, d, was.height - d), rows(now, 0, was.height - d))));
      let now;
      await repainted(() => {
        now = region(state.scroll.box);
        return changedShare(was, now) > 0.02 && (!shifts.length || offFrom(now) < 0.03);
      });
      assert.ok(changedShare(was, now) > 0.02, `the picture changed after a scroll by ${moved} px`);
      if (shifts.length) assert.ok(offFrom(now) < 0.03, `what was drawn moved up by the ${moved} px the page scrolled`);
    }
    return state;
  }

  // Whether the window's picture comes to pass `check` once the page has
  // settled: a loaded machine repaints well after the page has moved.
  async function repainted(check) {
    return waitFor(check, 'the repaint', 30000, 250).then(() => true, () => false);
  }
});
