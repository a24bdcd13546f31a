// The Profiles panel by the keyboard in the real window (WebKitGTK under
// Xvfb), with the keys as the window sends them (xdotool): the panel is drawn
// afresh after every change, and the keyboard stays on the control in use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { startShell, findWindow, pageErrors, keyPresser, reportOf, gameKeysProbe } from '../support/shell.mjs';

// Page code that opens the Profiles panel, makes `names` there by Create and
// picks Ann again.
const makeProfiles = (names) => String.raw`for (const id of ['bT', 'bPr']) byId(id).click();
    for (const name of ${JSON.stringify(names)}) {
      byId('pnm').value = name;
      [...document.querySelectorAll('#prl button')].find((b) => b.textContent === 'Create').click();
    }
    [...document.querySelectorAll('#prl .pn')].find((b) => b.textContent === 'Ann').click();`;

// On the game page: names the first profile Ann, makes Bo and Cy in the
// Profiles panel, picks Ann again and leaves the focus nowhere; then, after
// every key a player releases, reports the focused control (its name or
// text, the profile of its row, whether it shows as the keyboard's focus
// and its outline), Ann's flag, the profiles listed and whether the page
// has the keyboard at all.
const PROBE = gameKeysProbe({
  state: String.raw`const el = document.activeElement;
    const style = getComputedStyle(el);
    return {
      keys, label: el === document.body ? '' : el.getAttribute('aria-label') || el.textContent,
      row: el.closest('.pr')?.querySelector('.pn')?.textContent ?? '', visible: el.matches(':focus-visible'),
      outline: style.outlineStyle + ' ' + style.outlineWidth, pageHasKeys: document.hasFocus(),
      flag: document.querySelector('#prl select')?.value ?? null,
      names: [...document.querySelectorAll('#prl .pn')].map((b) => b.textContent),
    };`,
  setUp: makeProfiles(['Bo', 'Cy']),
  ready: `{ ...state(), flags: [...document.querySelector('#prl select').options].map((o) => o.value) }`,
});

test('the Profiles panel keeps the keyboard: three Downs step the flag three times, Enter on Delete then Enter deletes, and more Enters delete no more',
  { timeout: 300000 }, async () => {
    const shell = startShell({ probe: PROBE });
    try {
      const id = findWindow('Murlo Varnek');
      const ready = reportOf(await shell.waitForLine(/ready \{"keys"/, 180000));
      assert.deepEqual([ready.names, ready.flag], [['Ann', 'Bo', 'Cy'], 'none']);
      execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
      const press = keyPresser(shell);
      // Tab on to the control named `label` in `row`'s row; each stop on the
      // page in the theme's focus style (GNOME (Gray), the default), the date
      // field's parts too.
      const tabTo = async (label, row) => {
        for (let i = 0; i < 20; i += 1) {
          const now = await press('Tab');
          assert.ok(now.pageHasKeys && now.label && now.outline === 'solid 2px',
            `Tab ${i + 1} toward ${label}: ${JSON.stringify(now)}`);
          if (now.label === label && now.row === row) return now;
        }
        throw new Error(`Tab never reached ${label} of ${row}`);
      };
      // Each key leaves the control of its role in its row focused, shown as
      // the keyboard's focus.
      const kept = (now, label, row, what) => assert.deepEqual([now.label, now.row, now.visible, now.outline, now.pageHasKeys],
        [label, row, true, 'solid 2px', true], what);

      kept(await tabTo('Flag for Ann', 'Ann'), 'Flag for Ann', 'Ann', 'the flag list reached by Tab');
      for (let step = 1; step <= 3; step += 1) {
        const now = await press('Down');
        assert.equal(now.flag, ready.flags[step], `Down ${step}`);
        kept(now, 'Flag for Ann', 'Ann', `Down ${step}`);
      }
      await tabTo('Delete', 'Bo');
      let now = await press('Return');
      kept(now, 'Sure?', 'Bo', 'Enter on Delete');
      now = await press('Return');
      assert.deepEqual(now.names, ['Ann', 'Cy'], 'the second Enter deletes Bo');
      // The name of the profile now in Bo's place takes the focus over, so
      // two more Enters pick Cy and delete nothing.
      kept(now, 'Cy', 'Cy', 'after the delete');
      await press('Return');
      now = await press('Return');
      assert.deepEqual(now.names, ['Ann', 'Cy'], 'two more Enters delete nothing');
      kept(now, 'Cy', 'Cy', 'Enter on the name');
      assert.deepEqual(pageErrors(shell), []);
    } finally {
      await shell.stop();
    }
  });

// Ann, Bo, Cy and Dee with the Profiles panel open, in a paused run or
// outside one; after every key released, the focused control (its name or
// text, whether it shows as the keyboard's focus), the panel's message, the
// profiles listed, the current one and the name the game plays as, and every
// control clicked since the set-up; and `held <n>` at every repeat of a held
// key.
const fifthProbe = (paused) => gameKeysProbe({
  state: String.raw`const el = document.activeElement;
    return {
      keys, label: el === document.body ? '' : el.placeholder || el.textContent, visible: el.matches(':focus-visible'),
      message: byId('prm').textContent, names: [...document.querySelectorAll('#prl .pn')].map((b) => b.textContent),
      current: document.querySelector('#prl .pn.sel')?.textContent ?? '', name: byId('nm').value, clicked: window.clicked,
    };`,
  setUp: String.raw`${makeProfiles(['Bo', 'Cy', 'Dee'])}
    ${paused ? String.raw`for (const id of ['bPB', 'bSB']) byId(id).click();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: ' ', code: 'Space', bubbles: true }));
    while (byId('ov').style.display !== 'none') await wait(50);
    for (const id of ['bT', 'bPr']) byId(id).click();` : ''}
    window.clicked = [];
    document.addEventListener('click', (e) => window.clicked.push(e.target.textContent), true);
    let repeats = 0;
    document.addEventListener('keydown', (e) => { if (e.repeat) console.log('held ' + (repeats += 1)); }, true);`,
});

test('the Enter that makes the fifth profile acts once, held too: in a paused run it is made for later, outside one it is picked',
  { timeout: 900000 }, async () => {
    // [where, paused, the Return held, the message, the current profile after]
    const cases = [
      ['in a paused run', true, false, 'Created. Switch after your run.', 'Ann'],
      ['held in a paused run', true, true, 'Created. Switch after your run.', 'Ann'],
      ['outside a run', false, false, '', 'Eve'],
    ];
    for (const [where, paused, held, message, current] of cases) {
      const shell = startShell({ probe: fifthProbe(paused) });
      try {
        const id = findWindow('Murlo Varnek');
        const ready = reportOf(await shell.waitForLine(/ready \{"keys"/, 180000));
        assert.deepEqual([ready.names, ready.current], [['Ann', 'Bo', 'Cy', 'Dee'], 'Ann'], where);
        execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
        const press = keyPresser(shell);
        let now;
        for (let i = 0; i < 20 && now?.label !== 'New profile name'; i += 1) now = await press('Tab');
        assert.equal(now.label, 'New profile name', where);
        for (const key of ['E', 'v', 'e']) now = await press(key);
        if (held) {
          // Held until the window has sent it again twice: the repeats go to
          // the current profile's name, which the focus moved to.
          execFileSync('xdotool', ['keydown', 'Return'], { timeout: 15000 });
          try {
            await shell.waitForLine(/held 2$/, 15000);
          } finally {
            execFileSync('xdotool', ['keyup', 'Return'], { timeout: 15000 });
          }
          now = reportOf(await shell.waitForLine(new RegExp(`keys \\{"keys":${now.keys + 1},`), 15000));
        } else {
          now = await press('Return');
        }
        assert.deepEqual([now.message, now.clicked], [message, []], where);
        assert.deepEqual([now.names, now.current, now.name], [['Ann', 'Bo', 'Cy', 'Dee', 'Eve'], current, current], where);
        // The keyboard goes on from the current profile's name.
        assert.deepEqual([now.label, now.visible], [current, true], where);
        assert.deepEqual(pageErrors(shell), [], where);
      } finally {
        await shell.stop();
      }
    }
  });

// The welcome dialog as a first start leaves it, and, after every key
// released, whether it shows, its name field, the name the game plays as and
// the stored slots.
const WELCOME_PROBE = gameKeysProbe({
  welcome: false,
  state: String.raw`return {
      keys, welcome: byId('wlc').getClientRects().length > 0, field: byId('wnm').value,
      name: byId('nm').value, slots: JSON.parse(localStorage.getItem('murloski-slots')),
    };`,
});

test('a name an older version used as its default, typed at the welcome, is still the player after a restart',
  { timeout: 300000 }, async () => {
    const first = startShell({ probe: WELCOME_PROBE });
    try {
      const id = findWindow('Murlo Varnek');
      const ready = reportOf(await first.waitForLine(/ready \{"keys"/, 180000));
      assert.deepEqual([ready.welcome, ready.slots], [true, ['Mr. Murloton', '', '', '', '']]);
      execFileSync('xdotool', ['windowfocus', '--sync', id], { timeout: 15000 });
      execFileSync('xdotool', ['type', '--delay', '80', 'Murlo'], { timeout: 15000 });
      await first.waitForLine(/keys \{.*"field":"Murlo"/, 15000);
      execFileSync('xdotool', ['key', 'Return'], { timeout: 15000 });
      const named = reportOf(await first.waitForLine(/keys \{.*"welcome":false/, 15000));
      assert.deepEqual([named.name, named.slots], ['Murlo', ['Murlo', '', '', '', '']]);
      assert.deepEqual(pageErrors(first), []);
    } finally {
      await first.stop();
    }
    const second = startShell({ home: first.home, probe: WELCOME_PROBE });
    try {
      const again = reportOf(await second.waitForLine(/ready \{"keys"/, 180000));
      assert.deepEqual([again.welcome, again.name, again.slots], [false, 'Murlo', ['Murlo', '', '', '', '']]);
      assert.deepEqual(pageErrors(second), []);
    } finally {
      await second.stop();
    }
  });
