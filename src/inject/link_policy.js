// Address tests for link and popup routing; runs first in every frame. The
// tests live in the scripts' private namespace, which this script creates, so
// that a page's own globals of the same names neither break nor replace them.
(function () {
  'use strict';
  const SHARED_KEY = '__NORV_SHARED__';
  let shared = window[SHARED_KEY];
  if (!shared) {
    shared = {};
    Object.defineProperty(window, SHARED_KEY, { value: shared, writable: false, enumerable: false, configurable: false });
  }
  if (shared.links) return;

  // Two-label suffixes under which a site's root domain has three labels; the
  // last three are public page-hosting services, where every user is a site.
  const MULTI_PART_PUBLIC_SUFFIXES = new Set([
    'co.uk', 'org.uk', 'ac.uk', 'gov.uk', 'com.au', 'net.au', 'org.au', 'co.jp', 'ne.jp', 'or.jp',
    'co.kr', 'co.in', 'com.br', 'com.cn', 'com.tw', 'com.hk', 'com.sg',
    'github.io', 'gitlab.io', 'pages.dev',
  ]);

  function normalizePopupUrl(url) {
    if (url === undefined) return 'about:blank';
    if (typeof url === 'string' && url.trim() === '') return 'about:blank';
    return url;
  }

  const DISABLED_VALUES = new Set(['0', 'no', 'false']);
  const SIZE_FEATURES = ['width', 'height', 'innerwidth', 'innerheight'];

  // Whether a window.open call asks for a sized popup window.
  function requestsPopupWindow(name, specs) {
    if (typeof specs !== 'string') return false;
    try {
      const target = String(name).toLowerCase();
      if (target === '_self' || target === '_top' || target === '_parent') return false;
    } catch (e) {
      return false;
    }
    const features = new Map();
    for (const piece of specs.replace(/\s*=\s*/g, '=').split(/[\s,]+/)) {
      if (!piece) continue;
      const parts = piece.split('=');
      features.set(parts[0].toLowerCase(), (parts[1] || '').toLowerCase());
    }
    const enabled = (key) => features.has(key) && !DISABLED_VALUES.has(features.get(key));
    // Without an opener the popup cannot be handed its address afterwards.
    if (enabled('noopener') || enabled('noreferrer')) return false;
    if (features.has('popup')) return enabled('popup');
    return SIZE_FEATURES.some((key) => features.has(key) && parseFloat(features.get(key)) > 0);
  }

  function platformText() {
    const nav = window.navigator;
    if (!nav) return '';
    const hints = nav.userAgentData;
    return (hints && hints.platform) || nav.platform || nav.userAgent || '';
  }

  // Whether a sized popup opens as a real popup that can answer its opener,
  // which is what a sign-in flow needs. This shell's web view keeps a popup's
  // opener on every platform it runs on (a sign-in page in the popup posts
  // to window.opener and closes itself), Linux included, so the platform
  // text does not take it away.
  function opensSignInPopups() {
    return true;
  }

  function getRootDomain(hostname) {
    const host = String(hostname || '').toLowerCase();
    const labels = host.split('.').filter(Boolean);
    if (labels.length <= 1) return host;
    const lastTwo = labels.slice(-2).join('.');
    if (labels.length >= 3 && MULTI_PART_PUBLIC_SUFFIXES.has(lastTwo)) return labels.slice(-3).join('.');
    return lastTwo;
  }

  function parseAbsolute(text) {
    try {
      return new URL(text);
    } catch (e) {
      return null;
    }
  }

  // A matcher (url, baseUrl): the configured pattern anywhere in the address,
  // else the same host or the same root domain as the base.
  function createInternalUrlMatcher(pattern) {
    let regex = null;
    if (typeof pattern === 'string' && pattern !== '') {
      try {
        regex = new RegExp(pattern);
      } catch (error) {
        console.warn('[Norv] Invalid internal_url_regex pattern:', error);
      }
    }
    return function isInternal(url, baseUrl) {
      try {
        if (regex) return regex.test(String(url));
        const address = parseAbsolute(String(url));
        const base = parseAbsolute(String(baseUrl));
        if (!address || !base) return false;
        // Addresses without a host (mailto:, about:) name no site.
        if (!address.hostname || !base.hostname) return false;
        return address.hostname === base.hostname || getRootDomain(address.hostname) === getRootDomain(base.hostname);
      } catch (e) {
        return false;
      }
    };
  }

  function pageConfig() {
    const config = window.norvConfig;
    return config && typeof config === 'object' ? config : {};
  }

  const ROUTED_TARGETS = new Set(['', '_blank', '_new', '_self']);

  // The nearest anchor with an href around an event's target, or null.
  function linkAround(target) {
    if (!target || typeof target.closest !== 'function') return null;
    const anchor = target.closest('a');
    return anchor && anchor.hasAttribute('href') ? anchor : null;
  }

  function anchorTarget(anchor) {
    return (anchor.getAttribute('target') || '').toLowerCase();
  }

  // mailto: and tel: links go to the system's handler; a bubble-phase click
  // listener, so the link's own handlers and the document's run first.
  function handleProtocolLinkClick(event, openExternal) {
    if (event.defaultPrevented) return;
    const anchor = linkAround(event.target);
    if (!anchor || anchor.hasAttribute('download')) return;
    if (!ROUTED_TARGETS.has(anchorTarget(anchor))) return;
    const address = anchor.href;
    if (typeof address !== 'string' || !/^(?:mailto|tel):/i.test(address)) return;
    const config = pageConfig();
    if (config.force_internal_navigation === true) return;
    const isInternal = createInternalUrlMatcher(config.internal_url_regex);
    if (isInternal(address, config.url || window.location.href)) return;
    event.preventDefault();
    openExternal(address);
  }

  Object.defineProperty(shared, 'links', {
    value: Object.freeze({
      normalizePopupUrl, requestsPopupWindow, opensSignInPopups, getRootDomain, createInternalUrlMatcher,
      handleProtocolLinkClick, platformText, linkAround, anchorTarget, pageConfig,
    }),
    enumerable: true,
  });

  // ---- the shell's popup policy, at window.open ----
  // The shell opens a page's new window only with new_window, for a sized
  // window or for about:blank. The engine names a new window's features only
  // after the shell has handed it a web view, so a call the shell refuses
  // would still get a window (one that closes again); such a call gets none
  // here, and the page's own fallback (a sign-in address in the current
  // window, say) runs. The shell decides again once the features are known.

  // The window features as the engine reads them: keys and values between
  // white space, "=" and ",", a key alone meaning yes, a number read from the
  // value's start.
  const FEATURE_SEPARATORS = ' \t\n\v\f\r=,';
  const isFeatureSeparator = (c) => FEATURE_SEPARATORS.includes(c);
  const asciiLower = (text) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
  function featureNumber(value) {
    if (value === '' || /^(?:yes|true)$/i.test(value)) return 1;
    const digits = /^[+-]?[0-9]+/.exec(value);
    const number = digits ? Number(digits[0]) : 0;
    return number >= -2147483648 && number <= 2147483647 ? number : 0;
  }
  function asksForSize(features) {
    const text = String(features);
    let width = 0;
    let height = 0;
    for (let i = 0; i < text.length;) {
      while (i < text.length && isFeatureSeparator(text[i])) i++;
      const keyStart = i;
      while (i < text.length && !isFeatureSeparator(text[i])) i++;
      const key = asciiLower(text.slice(keyStart, i));
      while (i < text.length && text[i] !== '=' && text[i] !== ',' && isFeatureSeparator(text[i])) i++;
      let value = '';
      if (i < text.length && isFeatureSeparator(text[i])) {
        while (i < text.length && isFeatureSeparator(text[i]) && text[i] !== ',') i++;
        const valueStart = i;
        while (i < text.length && !isFeatureSeparator(text[i])) i++;
        value = text.slice(valueStart, i);
      }
      if (key === 'width' || key === 'innerwidth') width = featureNumber(value);
      else if (key === 'height' || key === 'innerheight') height = featureNumber(value);
    }
    return width > 0 && height > 0;
  }

  function admitsNewWindow(url, features) {
    if (pageConfig().new_window === true) return true;
    if (features !== undefined && asksForSize(features)) return true;
    const text = url === undefined ? '' : String(url);
    if (text === '') return true;
    const address = (() => {
      try {
        return new URL(text, document.baseURI);
      } catch (e) {
        return null;
      }
    })();
    // An address the engine cannot read is its to refuse.
    return !address || (address.protocol === 'about:' && address.pathname === 'blank');
  }

  const engineOpen = window.open;

  // A window the engine has just made for a call is on its empty first page,
  // where no page script has run. Every page these scripts run in marks its
  // window (the engine runs them in each page it loads, about:blank too), and
  // a call marks the window it is handed, which may stay on that empty page
  // (a two-stage popup): a window once handed to the page stays the page's
  // whatever it loads since, also one sent back to about:blank, and also
  // after its opener reloaded.
  const KNOWN_MARK = '__norvKnownWindow';
  function markKnown(w) {
    try {
      if (!Object.prototype.hasOwnProperty.call(w, KNOWN_MARK)) {
        Object.defineProperty(w, KNOWN_MARK, { value: true, enumerable: false });
      }
    } catch (e) { /* another origin's page: it is no new window */ }
  }
  markKnown(window);

  // Whether `w`, given for a call under a name, is a window the call has
  // just made: a window of its own (not this tab nor one of its frames) on
  // the empty first page of a new window, unmarked. A name a window or frame
  // holds, of any origin, reaches that one instead; the engine knows every
  // name, also those the page cannot read.
  function isNewWindow(w) {
    try {
      if (w === window.top || w.top !== w) return false;
      return w.location.href === 'about:blank' && !Object.prototype.hasOwnProperty.call(w, KNOWN_MARK);
    } catch (e) {
      return false;
    }
  }

  // A call without a name, or with "_blank", makes a new window: one the
  // shell would refuse gets none, and the engine is not asked. A call under
  // any other name goes to the engine, which finds the window or frame of
  // that name; when it made a new one instead, the shell would refuse it,
  // so it is closed at once (before its address loads) and the call gets
  // none.
  function open(url, target, features) {
    const name = target === undefined ? '' : String(target);
    const anyName = name === '' || asciiLower(name) === '_blank';
    const admitted = admitsNewWindow(url, features);
    if (!admitted && anyName) return null;
    const popup = engineOpen.apply(this, arguments);
    if (!popup) return popup;
    if (!admitted && (popup.closed || isNewWindow(popup))) {
      try {
        popup.close();
      } catch (e) { /* closed already */ }
      return null;
    }
    markKnown(popup);
    return popup;
  }
  try {
    window.open = open;
  } catch (e) { /* read-only: the shell's own refusal stands */ }
})();
