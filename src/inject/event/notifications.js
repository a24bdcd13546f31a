// Notifications and the badge: the page's Notification and badge functions,
// carried by the shell's commands. Installed at document start, before any
// page script, so feature tests find them.

import { canInvoke, ignore, invoke } from './page.js';

// The platform reports no click on a desktop notification: a window that
// regains focus soon after one arrived in the background counts as one.
const FOCUS_CLICK_WINDOW_MS = 60000;
const MAX_TRACKED_NOTIFICATIONS = 200;

export function installNotifications() {
  if (!canInvoke || typeof EventTarget !== 'function' || typeof Event !== 'function') return;
  let permission = 'granted';
  let pageManagedBadge = false;
  let autoBadgeActive = false;
  const liveNotifications = new Map();
  let notifSeq = 0;
  let pendingFocusClick = null;
  let interactionSeq = 0;
  const notificationIds = new WeakMap();
  const handlerTables = new WeakMap();

  // Old engines cannot call the event-target constructor: their objects
  // are document fragments given the class's prototype.
  let Base = EventTarget;
  try {
    new EventTarget();
  } catch (e) {
    Base = function FragmentTarget() {
      const target = document.createDocumentFragment();
      Object.setPrototypeOf(target, new.target.prototype);
      return target;
    };
    Base.prototype = Object.create(EventTarget.prototype, { constructor: { value: Base } });
  }

  function normalizeBadgeCount(count) {
    if (typeof count !== 'number' || !Number.isFinite(count)) throw new TypeError('Badge count must be a finite number.');
    const whole = Math.floor(count);
    return whole > 0 ? Math.min(whole, 99999) : null;
  }
  function setBadgeCount(count) {
    pageManagedBadge = true;
    autoBadgeActive = false;
    invoke('set_dock_badge', { count }).catch(ignore);
  }
  function setBadgeLabel(label) {
    pageManagedBadge = true;
    autoBadgeActive = false;
    invoke('set_dock_badge_label', { label }).catch(ignore);
  }
  function clearBadge() {
    invoke('clear_dock_badge').catch(ignore);
  }
  function countNotification() {
    if (pageManagedBadge) return;
    autoBadgeActive = true;
    invoke('increment_dock_badge').catch(ignore);
  }

  function setAppBadge(count) {
    if (count === undefined) {
      // A label that is no number clears the shell's badge.
      setBadgeLabel('•');
      return Promise.resolve();
    }
    let normalized;
    try {
      normalized = normalizeBadgeCount(count);
    } catch (error) {
      return Promise.reject(error);
    }
    if (normalized === null) {
      pageManagedBadge = false;
      autoBadgeActive = false;
      clearBadge();
    } else {
      setBadgeCount(normalized);
    }
    return Promise.resolve();
  }
  function clearAppBadge() {
    pageManagedBadge = false;
    autoBadgeActive = false;
    clearBadge();
    return Promise.resolve();
  }

  function dispatch(target, type) {
    target.dispatchEvent(new Event(type));
  }
  function clickNotification(id) {
    const notification = liveNotifications.get(id);
    if (!notification) return;
    pendingFocusClick = null;
    dispatch(notification, 'click');
  }

  const pick = (value, fallback) => (value === null || value === undefined ? fallback : value);

  class NorvNotification extends Base {
    constructor(title, options) {
      super();
      const o = options !== null && typeof options === 'object' ? options : {};
      this.title = title === undefined ? '' : String(title);
      this.body = String(pick(o.body, ''));
      this.tag = String(pick(o.tag, ''));
      this.data = pick(o.data, null);
      this.dir = String(pick(o.dir, 'auto'));
      this.lang = String(pick(o.lang, ''));
      this.silent = !!pick(o.silent, false);
      this.requireInteraction = !!pick(o.requireInteraction, false);
      this.timestamp = pick(o.timestamp, Date.now());
      let icon = String(o.icon || '');
      if (icon.startsWith('/')) icon = window.location.origin + icon;
      this.icon = icon;

      notifSeq += 1;
      const id = 'norv-' + notifSeq + '-' + Math.random().toString(36).slice(2, 10);
      notificationIds.set(this, id);
      if (this.tag !== '') {
        for (const other of [...liveNotifications.values()]) if (other.tag === this.tag) other.close();
      }
      liveNotifications.set(id, this);
      while (liveNotifications.size > MAX_TRACKED_NOTIFICATIONS) liveNotifications.values().next().value.close();

      let background = true;
      try {
        background = !document.hasFocus();
      } catch (e) { /* focus cannot be asked: count it as background */ }
      const raisedAt = Date.now();
      const seqAtRaise = interactionSeq;
      const notifSeqAtRaise = notifSeq;
      pendingFocusClick = null;

      const params = { id, title: this.title, body: this.body, icon: this.icon, silent: this.silent };
      invoke('send_notification', { params }).then((outcome) => {
        if (liveNotifications.get(id) !== this) {
          // Closed or replaced while the shell showed it.
          invoke('close_notification', { id }).catch(ignore);
          return;
        }
        const result = outcome && typeof outcome === 'object' ? outcome : {};
        const unread = interactionSeq === seqAtRaise;
        if (result.suppressed === true) {
          liveNotifications.delete(id);
          if (unread && !pageManagedBadge) autoBadgeActive = true;
          return;
        }
        if (unread && notifSeq === notifSeqAtRaise && background && result.nativeClick !== true) {
          pendingFocusClick = { id, at: raisedAt };
        }
        dispatch(this, 'show');
        if (unread) countNotification();
      }, () => {
        if (liveNotifications.get(id) !== this) return;
        liveNotifications.delete(id);
        dispatch(this, 'error');
      });
    }

    close() {
      const id = notificationIds.get(this);
      if (id === undefined || liveNotifications.get(id) !== this) return;
      liveNotifications.delete(id);
      if (pendingFocusClick && pendingFocusClick.id === id) pendingFocusClick = null;
      invoke('close_notification', { id }).catch((error) => console.warn('[Norv] Failed to withdraw notification:', error));
      setTimeout(() => dispatch(this, 'close'), 0);
    }

    static requestPermission(callback) {
      if (typeof callback === 'function') callback(permission);
      return Promise.resolve(permission);
    }

    static get permission() {
      return permission;
    }

    static set permission(value) {
      permission = value;
    }
  }

  for (const type of ['click', 'close', 'show', 'error']) {
    Object.defineProperty(NorvNotification.prototype, 'on' + type, {
      configurable: true,
      enumerable: true,
      get() {
        const table = handlerTables.get(this);
        return (table && table[type]) || null;
      },
      set(handler) {
        let table = handlerTables.get(this);
        if (!table) handlerTables.set(this, (table = {}));
        if (table[type]) this.removeEventListener(type, table[type]);
        table[type] = null;
        if (typeof handler === 'function') {
          table[type] = handler;
          this.addEventListener(type, handler);
        }
      },
    });
  }

  const interaction = () => {
    interactionSeq += 1;
    pendingFocusClick = null;
    if (!pageManagedBadge && autoBadgeActive) {
      autoBadgeActive = false;
      clearBadge();
    }
  };
  window.addEventListener('click', interaction, true);
  window.addEventListener('keydown', interaction, true);
  window.addEventListener('focus', (event) => {
    if (event.target !== window) return;
    interactionSeq += 1;
    const pending = pendingFocusClick;
    pendingFocusClick = null;
    if (pending && Date.now() - pending.at <= FOCUS_CLICK_WINDOW_MS) clickNotification(pending.id);
  });

  const define = (target, name, value) => {
    try {
      Object.defineProperty(target, name, { value, configurable: true, writable: true });
    } catch (e) { /* the page's own definition stays */ }
  };
  define(window, 'Notification', NorvNotification);
  define(window, '__norvNotificationClick', clickNotification);
  define(navigator, 'setAppBadge', setAppBadge);
  define(navigator, 'clearAppBadge', clearAppBadge);
}
