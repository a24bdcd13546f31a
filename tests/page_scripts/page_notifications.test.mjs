// The notification and badge bridge of the page scripts in Chromium over a
// stub bridge: permission, focus clicks, tags, the live limit and the badge.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launchBrowser } from '../support/browser.mjs';
import { openScripted, commandsOf, htmlPath, serveFixtures } from '../support/page_scripts.mjs';

let app, browser;
before(async () => {
  app = await serveFixtures();
  browser = await launchBrowser();
});
after(async () => { await browser?.close(); await app?.close(); });

// A page that records every notification event as window.__events[n].
const PAGE = `<!doctype html><body><p id="text">page</p><script>
  window.__events = [];
  window.raise = (title, options) => {
    const n = new Notification(title, options);
    const log = [];
    window.__events.push(log);
    for (const type of ['show', 'click', 'close', 'error']) n.addEventListener(type, () => log.push(type));
    return n;
  };
</script></body>`;

// Lets answers and zero-delay timers run under the held clock.
async function settle(s, ms = 1) {
  await s.page.clock.runFor(ms);
  await s.page.evaluate(() => new Promise((r) => queueMicrotask(r)));
}

async function open(options = {}) {
  return openScripted(browser, app.origin + htmlPath(PAGE), { clock: 'held', ...options });
}
const events = (s) => s.page.evaluate(() => window.__events);
const sent = (s, command) => commandsOf(s.calls).filter(([c]) => c === command).map(([, a]) => a);

test('permission is granted and a page may change it', async () => {
  const s = await open();
  const got = await s.page.evaluate(async () => {
    const before = Notification.permission;
    let called;
    const answered = await Notification.requestPermission((p) => { called = p; });
    Notification.permission = 'denied';
    return [before, answered, called, Notification.permission, typeof navigator.setAppBadge, typeof window.__norvNotificationClick];
  });
  assert.deepEqual(got, ['granted', 'granted', 'granted', 'denied', 'function', 'function']);
  await s.close();
});

test('a background notification is clicked by a focus within 60 s, unless the user acted first', async () => {
  const s = await open();
  // The window is in the background while the notifications arrive.
  await s.page.evaluate(() => { document.hasFocus = () => false; });
  const focus = () => s.page.evaluate(() => window.dispatchEvent(new FocusEvent('focus')));

  await s.page.evaluate(() => window.raise('soon', { body: 'b' }));
  await settle(s);
  await s.page.clock.runFor(59000);
  await focus();
  await focus();
  await s.page.evaluate(() => window.raise('late'));
  await settle(s);
  await s.page.clock.runFor(61000);
  await focus();
  await s.page.evaluate(() => window.raise('keyed'));
  await settle(s);
  await s.page.keyboard.press('Shift');
  await focus();
  // A notification raised while the page has the focus is no click either.
  await s.page.evaluate(() => { document.hasFocus = () => true; window.raise('seen'); });
  await settle(s);
  await focus();
  assert.deepEqual(await events(s), [['show', 'click'], ['show'], ['show'], ['show']]);
  const [first] = sent(s, 'send_notification');
  assert.match(first.params.id, /^norv-1-[0-9a-z]{1,8}$/);
  assert.deepEqual({ ...first.params, id: 'x' }, { id: 'x', title: 'soon', body: 'b', icon: '', silent: false });
  await s.close();
});

test('a second notification of the same tag and the 201st live one close the oldest', async () => {
  const s = await open();
  await s.page.evaluate(() => {
    window.raise('one', { tag: 't', icon: '/pic.png' });
    window.raise('two', { tag: 't' });
    window.raise('other', { tag: 'u' });
  });
  await settle(s);
  assert.deepEqual(await events(s), [['close'], ['show'], ['show']]);
  assert.equal(sent(s, 'send_notification')[0].params.icon, `${app.origin}/pic.png`);
  // The first one's late answer withdraws it again.
  const firstId = sent(s, 'send_notification')[0].params.id;
  assert.deepEqual(sent(s, 'close_notification').map((a) => a.id), [firstId, firstId]);

  await s.page.evaluate(() => { window.__events = []; for (let i = 0; i < 201; i += 1) window.raise('n' + i); });
  await settle(s);
  const log = await events(s);
  assert.deepEqual(log[0], ['close']);
  assert.ok(log.slice(1).every((l) => l.length === 1 && l[0] === 'show'));
  await s.close();
});

test('unread notifications count on the badge until the next click; a page-set badge stops that', async () => {
  const s = await open();
  const badge = () => commandsOf(s.calls).filter(([c]) => /badge/.test(c)).map(([c, a]) => (a && 'count' in a ? `${c} ${a.count}`
    : a && 'label' in a ? `${c} ${a.label}` : c));
  await s.page.evaluate(() => { window.raise('a'); window.raise('b'); });
  await settle(s);
  await s.page.click('#text');
  await s.page.click('#text');
  await settle(s);
  assert.deepEqual(badge(), ['increment_dock_badge', 'increment_dock_badge', 'clear_dock_badge']);

  const results = await s.page.evaluate(async () => {
    const outcome = (p) => p.then(() => 'ok', (e) => `${e.constructor.name}: ${e.message}`);
    const out = [];
    out.push(await outcome(navigator.setAppBadge(5)));
    window.raise('while the page keeps the badge');
    await Promise.resolve();
    for (const value of [2.7, 1000000, '3', NaN, 0, undefined]) out.push(await outcome(navigator.setAppBadge(value)));
    out.push(await outcome(navigator.clearAppBadge()));
    return out;
  });
  await settle(s);
  assert.deepEqual(results, ['ok', 'ok', 'ok', 'TypeError: Badge count must be a finite number.',
    'TypeError: Badge count must be a finite number.', 'ok', 'ok', 'ok']);
  assert.deepEqual(badge().slice(3), ['set_dock_badge 5', 'set_dock_badge 2', 'set_dock_badge 99999', 'clear_dock_badge',
    'set_dock_badge_label •', 'clear_dock_badge']);
  await s.close();
});

test('answers and failures: suppressed, refused, withdrawn, and the on-handlers', async () => {
  const suppressed = await open({ answers: { send_notification: { resolve: { nativeClick: false, suppressed: true } } } });
  await suppressed.page.evaluate(() => window.raise('shown elsewhere'));
  await settle(suppressed);
  await suppressed.page.click('#text');
  await settle(suppressed);
  assert.deepEqual(await events(suppressed), [[]]);
  // Its unread count was raised by the other window: the click clears the badge.
  assert.deepEqual(commandsOf(suppressed.calls).map(([c]) => c), ['send_notification', 'clear_dock_badge']);
  await suppressed.close();

  const refused = await open({ answers: { send_notification: { reject: 'Command send_notification not allowed by ACL' } } });
  await refused.page.evaluate(() => {
    const n = window.raise('refused');
    window.__seen = [];
    n.onerror = () => window.__seen.push('first handler');
    n.onerror = () => window.__seen.push('second handler');
  });
  await settle(refused);
  assert.deepEqual(await events(refused), [['error']]);
  assert.deepEqual(await refused.page.evaluate(() => window.__seen), ['second handler']);
  await refused.close();

  const withdrawn = await open({ answers: { close_notification: { reject: 'Command close_notification not allowed by ACL' } } });
  await withdrawn.page.evaluate(() => {
    const n = window.raise('to close');
    window.__seen = [];
    window.__n = n;
    n.onclose = () => window.__seen.push('first');
    n.onclose = () => window.__seen.push('second');
    n.onclick = 'not a function';
  });
  await settle(withdrawn);
  const handlers = await withdrawn.page.evaluate(() => {
    window.__n.close();
    window.__n.close();
    return [typeof window.__n.onclose, window.__n.onclick, window.__n.onshow];
  });
  await settle(withdrawn);
  assert.deepEqual(handlers, ['function', null, null]);
  assert.deepEqual(await events(withdrawn), [['show', 'close']]);
  assert.deepEqual(await withdrawn.page.evaluate(() => window.__seen), ['second']);
  assert.deepEqual(withdrawn.norvLines().map((l) => l.split(':')[0]), ['[Norv] Failed to withdraw notification']);
  assert.deepEqual(withdrawn.errors, []);
  await withdrawn.close();
});
