// The link router: clicks on links, window.open and forwarded frame links,
// kept in the application, opened outside, signed in or downloaded by the
// page configuration's rules.

import { downloadFile, getFilenameFromUrl, isDownloadRequired, isPreviewableMedia, isSpecialDownload, nativeDownloadAnchors } from './downloads.js';
import { handleExternalLink, navigateTo, openAuthNavigation } from './external_links.js';
import { connectForwardedLinks, frameLinkSlot } from './forwarded_links.js';
import { auth, config, isMac, isTop, isWeb, links, pageBase, parse } from './page.js';

const SIGN_IN_POPUP_FEATURES = 'width=1200,height=800,scrollbars=yes,resizable=yes';

export function installLinkRouting() {
  const forceInternal = config().force_internal_navigation === true;
  const newWindow = () => config().new_window === true;
  const matcher = links.createInternalUrlMatcher(config().internal_url_regex);
  const isInternalUrl = (url) => matcher(url, window.location.href);
  let pendingBlankLink = null;

  let savedOpen = window.open;
  const originalWindowOpen = (url, name, specs) => savedOpen.call(window, url, name, specs);

  const opensInBrowser = (event) => (isMac() ? event.metaKey : event.ctrlKey);
  const shouldBypassNorvLinkHandling = (raw) => /^(?:javascript:|#)/i.test(String(raw || '').trim());

  function openLinkInBrowser(event, anchor) {
    if (!anchor || !anchor.hasAttribute('href') || anchor.hasAttribute('download')) return false;
    const raw = anchor.getAttribute('href');
    if (shouldBypassNorvLinkHandling(raw)) return false;
    const address = parse(raw, document.baseURI);
    if (!isWeb(address)) return false;
    event.preventDefault();
    event.stopImmediatePropagation();
    handleExternalLink(address.href);
    return true;
  }

  function openMiddleClickedLink(event) {
    if (event.button !== 1 || !event.target || typeof event.target.closest !== 'function') return;
    openLinkInBrowser(event, event.target.closest('a'));
  }

  function restoreTargetLater(anchor, target) {
    setTimeout(() => anchor.setAttribute('target', target), 0);
  }

  function detectAnchorElementClick(event) {
    const el = event.target;
    if (!el || typeof el.closest !== 'function') return;
    const anchor = el.closest('a');
    if (!anchor || nativeDownloadAnchors.has(anchor)) return;
    if (opensInBrowser(event) && openLinkInBrowser(event, anchor)) return;
    const targetText = anchor.getAttribute('target') || '';
    const target = targetText.toLowerCase();
    const hasHref = anchor.hasAttribute('href');
    if (!hasHref && target === '_blank') {
      // The page gives the link its address during the click.
      anchor.setAttribute('target', '_self');
      pendingBlankLink = { event, anchor, url: null };
      restoreTargetLater(anchor, targetText);
      return;
    }
    if (!hasHref) return;
    const raw = anchor.getAttribute('href');
    if (shouldBypassNorvLinkHandling(raw)) return;
    const resolved = parse(raw, document.baseURI);
    if (!resolved) return;
    const address = resolved.href;
    if (/^(?:mailto|tel):$/.test(resolved.protocol)) return;
    const filename = anchor.getAttribute('download') || getFilenameFromUrl(address);

    if (auth.isAuthLink(address)) {
      console.log('[Norv] Handling OAuth navigation in-app:', auth.loggable(resolved));
      event.preventDefault();
      event.stopPropagation();
      if (newWindow()) openAuthNavigation(originalWindowOpen, address, '_blank', SIGN_IN_POPUP_FEATURES);
      else navigateTo(address);
      return;
    }
    if (target === '_blank' || target === '_new') {
      if (forceInternal) {
        event.preventDefault();
        event.stopPropagation();
        navigateTo(address);
      } else if (isInternalUrl(address)) {
        // Kept in the application: the page's own handlers still run.
        anchor.setAttribute('target', '_self');
        if (newWindow()) {
          pendingBlankLink = { event, anchor, url: address };
          restoreTargetLater(anchor, targetText);
        }
      } else {
        event.preventDefault();
        if (target === '_blank') event.stopPropagation();
        handleExternalLink(address);
      }
      return;
    }
    if (isDownloadRequired(address, anchor)) {
      if (isSpecialDownload(address)) return;
      event.preventDefault();
      event.stopPropagation();
      downloadFile(address, filename);
      return;
    }
    if (target === '' || target === '_self') {
      if (isPreviewableMedia(address) || isInternalUrl(address) || forceInternal) return;
      event.preventDefault();
      event.stopPropagation();
      handleExternalLink(address);
    }
    // Named frames, _top and _parent are the browser's.
  }

  function routeLateNewTabLink(event, anchor) {
    const address = parse(anchor.href);
    if (!isWeb(address)) return;
    if (forceInternal || auth.isAuthLink(address.href)) {
      event.preventDefault();
      navigateTo(address.href);
    } else if (isInternalUrl(address.href)) {
      if (newWindow()) {
        event.preventDefault();
        originalWindowOpen(address.href, '_blank');
      }
    } else {
      event.preventDefault();
      handleExternalLink(address.href);
    }
  }

  function openUnhandledBlankLink(event) {
    const pending = pendingBlankLink;
    pendingBlankLink = null;
    if (!pending || pending.event !== event || event.defaultPrevented) return;
    if (pending.url) {
      event.preventDefault();
      originalWindowOpen(pending.url, '_blank');
    } else {
      routeLateNewTabLink(event, pending.anchor);
    }
  }

  function openWindow(url, name, specs) {
    const normalized = links.normalizePopupUrl(url);
    let text;
    try {
      text = String(normalized).trim();
    } catch (e) {
      return originalWindowOpen(normalized, name, specs);
    }
    if (/^about:blank(?:[?#]|$)/i.test(text)) return originalWindowOpen(normalized, name, specs);
    if (text.startsWith('#')) {
      const fragment = parse(text, window.location.href);
      if (fragment) navigateTo(fragment.href);
      return window;
    }
    if (/^javascript:/i.test(text)) return originalWindowOpen(normalized, name, specs);
    if (links.opensSignInPopups() && links.requestsPopupWindow(name, specs)) {
      const resolved = parse(text, window.location.href);
      const address = resolved ? resolved.href : '';
      const ownSite = isTop ? isInternalUrl(address) : matcher(address, config().url || window.location.href);
      if (/^https?:/i.test(address) && (auth.isAuthPopup(address, name) || (!newWindow() && ownSite))) {
        const popup = originalWindowOpen(address, name, specs);
        if (popup) return popup;
      }
    }
    if (auth.isAuthPopup(text, name)) {
      const resolved = parse(text, pageBase());
      return openAuthNavigation(originalWindowOpen, resolved ? resolved.href : normalized, name, specs);
    }
    const resolved = parse(text, pageBase());
    if (!resolved) return originalWindowOpen(normalized, name, specs);
    const address = resolved.href;
    if (!isInternalUrl(address)) {
      if (forceInternal) return originalWindowOpen(address, name, specs);
      handleExternalLink(address);
      return null;
    }
    if (!newWindow()) {
      navigateTo(address);
      return window;
    }
    return originalWindowOpen(address, name, specs);
  }

  window.addEventListener('click', (event) => links.handleProtocolLinkClick(event, handleExternalLink));
  window.addEventListener('click', openUnhandledBlankLink);
  document.addEventListener('click', detectAnchorElementClick, true);
  document.addEventListener('auxclick', openMiddleClickedLink, true);
  try {
    window.open = openWindow;
  } catch (e) {
    // A page that made window.open read-only keeps its own.
    savedOpen = window.open;
  }

  connectForwardedLinks((address) => {
    if (forceInternal || isInternalUrl(address) || auth.isAuthLink(address)) return;
    if (frameLinkSlot()) handleExternalLink(address);
  });
}
