// The drag strip: the window moves by a strip along the page's top edge
// where the page has no title bar of its own.

import { currentWindow, toggleNativeFullscreen } from './navigation.js';
import { hasImmersiveHeader, ignore, isTop } from './page.js';

// Only the top document: a strip in a subframe would cover the frame's top
// edge and move nothing but the window.
export function installDragStrip() {
  if (!isTop || !document.body) return;
  let strip = document.getElementById('norv-top-dom');
  if (!strip && hasImmersiveHeader()) {
    strip = document.createElement('div');
    strip.id = 'norv-top-dom';
    document.body.appendChild(strip);
  }
  const appWindow = currentWindow();
  if (!strip || !appWindow) return;
  strip.addEventListener('touchstart', () => { appWindow.startDragging().catch(ignore); });
  strip.addEventListener('mousedown', (event) => {
    event.preventDefault();
    if (event.buttons === 1 && event.detail !== 2) appWindow.startDragging().catch(ignore);
  });
  strip.addEventListener('dblclick', () => toggleNativeFullscreen(appWindow));
}
