// Keeps the colour the page paints under everything, once the document has
// been parsed, and says that it has: each window on the content manager then
// asks its own page for it (shell/gtk/gtk_page_background.cpp), so that the
// window's own background takes it before the web view's first frame. The
// shell runs it in a script world of its own, in the top document only:
// pages can neither see nor call it.
(() => {
  // What a colour shows over the engine's white, and how much of it shows
  // (0 to 255), as a canvas draws it: any form of colour the style gives
  // (rgb(), rgba(), color(srgb ...), other spaces) is read as the engine reads it.
  const canvas = document.createElementNS('http://www.w3.org/1999/xhtml', 'canvas');
  canvas.width = canvas.height = 1;
  const pen = canvas.getContext('2d');
  const drawn = (colour) => {
    pen.clearRect(0, 0, 1, 1);
    pen.fillStyle = 'transparent';
    pen.fillStyle = colour;
    pen.fillRect(0, 0, 1, 1);
    const alpha = pen.getImageData(0, 0, 1, 1).data[3];
    pen.globalCompositeOperation = 'destination-over';
    pen.fillStyle = '#fff';
    pen.fillRect(0, 0, 1, 1);
    pen.globalCompositeOperation = 'source-over';
    const [r, g, b] = pen.getImageData(0, 0, 1, 1).data;
    return { colour: `rgb(${r}, ${g}, ${b})`, opaque: alpha === 255, clear: alpha === 0 };
  };
  const colours = [document.documentElement, document.body].map((e) => drawn(e ? getComputedStyle(e).backgroundColor : ''));
  const { colour, opaque } = colours.find((c) => !c.clear) || drawn('#fff');
  globalThis.pageBackground = { page: document, colour, opaque };
  window.webkit.messageHandlers.pageBackground.postMessage(null);
})();
