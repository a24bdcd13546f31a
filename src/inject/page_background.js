// Reports the colour the page paints under everything, once the document has
// been parsed, so that the window's own background takes it before the web
// view's first frame. The shell runs it in a script world of its own, in the
// top document only: pages can neither see nor call it.
(() => {
  const clear = (colour) => !colour || colour === 'transparent' || /^rgba\(.*,\s*0\)$/.test(colour);
  const colours = [document.documentElement, document.body].map((e) => e ? getComputedStyle(e).backgroundColor : '');
  // The address names the page: a popup shares its opener's handler.
  window.webkit.messageHandlers.pageBackground.postMessage({
    address: location.href,
    colour: colours.find((c) => !clear(c)) || 'rgb(255, 255, 255)',
  });
})();
