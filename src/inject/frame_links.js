// Link routing inside subframes: external destinations of a frame are handed
// to the top window, which opens them in the system's handler. Runs in every
// frame and acts only in subframes.
(function () {
  'use strict';
  let isTop = true;
  try {
    isTop = window.top === window;
  } catch (e) { /* a detached frame: treat it as the top */ }
  if (isTop) return;
  const shared = window.__NORV_SHARED__;
  if (!shared || !shared.links || !shared.auth || shared.frameLinks) return;
  Object.defineProperty(shared, 'frameLinks', { value: true, enumerable: true });

  const FRAME_MESSAGE = 'norv:frame-external-link';
  const OPENABLE = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  const links = shared.links;
  const auth = shared.auth;
  const config = links.pageConfig();
  const isInternal = links.createInternalUrlMatcher(config.internal_url_regex);
  const savedOpen = window.open;

  function resolve(text) {
    return new URL(text, document.baseURI || window.location.href);
  }

  function externalDestination(rawUrl, name) {
    try {
      if (config.force_internal_navigation === true) return null;
      if (typeof rawUrl !== 'string') return null;
      const text = rawUrl.trim();
      if (text === '' || text.startsWith('#')) return null;
      const address = resolve(text);
      if (!OPENABLE.has(address.protocol)) return null;
      if (auth.isAuthPopup(address.href, name)) return null;
      if (isInternal(address.href, config.url)) return null;
      return address.href;
    } catch (e) {
      return null;
    }
  }

  function forward(url) {
    window.top.postMessage({ type: FRAME_MESSAGE, url }, '*');
  }

  // A sign-in popup or, without new_window, a popup of the own site must stay
  // a real popup of this frame.
  function popupDestination(rawUrl, name, specs) {
    try {
      if (!links.opensSignInPopups() || !links.requestsPopupWindow(name, specs)) return null;
      const text = String(rawUrl).trim();
      if (text === '' || text.startsWith('#')) return null;
      const address = resolve(text);
      if (address.protocol !== 'http:' && address.protocol !== 'https:') return null;
      if (auth.isAuthPopup(address.href, name)) return address.href;
      if (config.new_window !== true && isInternal(address.href, config.url)) return address.href;
      return null;
    } catch (e) {
      return null;
    }
  }

  function isNamedTarget(name) {
    return name !== undefined && name !== null && name !== '' && String(name).toLowerCase() !== '_blank';
  }

  const open = function (url, name, specs) {
    const address = links.normalizePopupUrl(url);
    const popup = popupDestination(address, name, specs);
    if (popup) {
      const opened = savedOpen.call(window, popup, name, specs);
      if (opened) return opened;
    }
    // A named target may be an existing frame.
    if (isNamedTarget(name) && !(links.opensSignInPopups() && links.requestsPopupWindow(name, specs))) {
      return savedOpen.call(window, address, name, specs);
    }
    const external = externalDestination(address, name);
    if (external) {
      forward(external);
      return null;
    }
    return savedOpen.call(window, address, name, specs);
  };
  try {
    window.open = open;
  } catch (e) { /* the page made window.open read-only before us */ }

  window.addEventListener('click', (event) => links.handleProtocolLinkClick(event, forward));

  document.addEventListener('click', (event) => {
    const anchor = links.linkAround(event.target);
    if (!anchor || anchor.hasAttribute('download')) return;
    const target = links.anchorTarget(anchor);
    if (target !== '' && target !== '_blank' && target !== '_new' && target !== '_self') return;
    const destination = externalDestination(anchor.getAttribute('href'), '');
    if (!destination || /^(?:mailto|tel):/i.test(destination)) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    forward(destination);
  }, true);
})();
