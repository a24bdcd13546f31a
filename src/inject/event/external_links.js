// Opening addresses outside: web, mail and telephone addresses go to the
// system's handler, and sign-in addresses open where the platform wants them.

import { FRAME_MESSAGE, OPENABLE_SCHEMES, auth, getDesktopPlatform, isTop, native, parse } from './page.js';

// Only web, mail and telephone addresses, resolved against the page, go to
// the system's handler; from a subframe they go to the top window.
export function handleExternalLink(url) {
  const address = parse(String(url), window.location.href);
  if (!address || !OPENABLE_SCHEMES.has(address.protocol)) {
    console.warn('Cannot open special URL with shell:', String(url));
    return;
  }
  if (!isTop) {
    window.top.postMessage({ type: FRAME_MESSAGE, url: address.href }, '*');
    return;
  }
  openWithShell(address.href);
}
export function openWithShell(url) {
  const address = parse(String(url), window.location.href);
  if (!address || !OPENABLE_SCHEMES.has(address.protocol)) {
    console.warn('Cannot open special URL with shell:', String(url));
    return;
  }
  const opened = native && native.shell && typeof native.shell.open === 'function'
    ? native.shell.open(address.href) : Promise.reject(new Error('[Norv] native bridge unavailable'));
  opened.catch((error) => console.error('Failed to open URL with shell:', address.href, error));
}

export function navigateTo(url) {
  window.location.href = url;
}

// On macOS a sign-in address opens in the window itself; elsewhere, Linux
// included, in a popup that answers its opener (see opensSignInPopups).
function shouldNavigateAuthInCurrentWindow() {
  return /mac/i.test(getDesktopPlatform());
}
function canNavigateAuthUrl(url) {
  const text = String(url).trim().toLowerCase();
  return text !== '' && text !== 'about:blank';
}
export function openAuthNavigation(originalWindowOpen, url, name, specs) {
  if (auth.isAppleAuthPopup(url, name)) {
    const popup = originalWindowOpen(url, name, specs);
    if (popup) return popup;
  }
  if (shouldNavigateAuthInCurrentWindow() && canNavigateAuthUrl(url)) {
    navigateTo(url);
    return window;
  }
  const popup = originalWindowOpen(url, name, specs);
  if (!popup) {
    navigateTo(url);
    return window;
  }
  return popup;
}
