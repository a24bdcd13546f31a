// Theme following: a page that marks itself dark or light asks the shell for
// the same window theme. Only the top document's markers count: a frame's
// own look says nothing about the window.
(function () {
  'use strict';
  let isTop = true;
  try {
    isTop = window.top === window;
  } catch (e) { /* a detached frame */ }
  if (!isTop) return;

  const FIRST_CHECK_MS = 500;
  const CHANGE_DEBOUNCE_MS = 200;
  const native = window.__NORV_NATIVE__;

  function marked(mode) {
    const root = document.documentElement;
    const body = document.body;
    return [root, body].some((el) => el && (el.classList.contains(mode) || el.getAttribute('data-theme') === mode))
      || (!!root && !!root.style && root.style.colorScheme === mode);
  }
  function pageMode() {
    if (marked('dark')) return 'dark';
    if (marked('light')) return 'light';
    return null;
  }
  function report() {
    const mode = pageMode();
    if (!mode || !native || !native.core) return;
    // A refused or failed request leaves the window as it is.
    native.core.invoke('update_theme_mode', { mode }).catch(() => {});
  }

  function start() {
    setTimeout(report, FIRST_CHECK_MS);
    let pending = null;
    const observer = new MutationObserver(() => {
      clearTimeout(pending);
      pending = setTimeout(report, CHANGE_DEBOUNCE_MS);
    });
    const watched = { attributes: true, attributeFilter: ['class', 'data-theme', 'style'] };
    if (document.documentElement) observer.observe(document.documentElement, watched);
    if (document.body) observer.observe(document.body, watched);
    const scheme = window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : null;
    if (scheme && typeof scheme.addEventListener === 'function') scheme.addEventListener('change', report);
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})();
