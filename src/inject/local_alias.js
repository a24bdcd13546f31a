// The native handle under the framework's global name, on the program's own
// pages only, so page code written for that API (the game's Quit) finds it.
(function () {
  if (window.__NORV_SHELL__) return;
  if (location.protocol === 'norv:' || location.host === 'localhost') window.__NORV_SHELL__ = window.__NORV_NATIVE__;
})();
