// Keyboard shortcuts: history, zoom, scrolling, closing, quitting, home,
// copying the address and full screen.

import { copyPageAddress } from './clipboard.js';
import { closeCurrentWindow, currentWindow, nativeNavigate, quitApp, toggleNativeFullscreen } from './navigation.js';
import { config, isMac, isNonMacDesktop } from './page.js';
import { setZoom, zoomIn, zoomOut } from './zoom.js';

const shortcuts = {
  '[': () => nativeNavigate('back'),
  ']': () => nativeNavigate('forward'),
  '-': zoomOut,
  '=': zoomIn,
  '+': zoomIn,
  '0': () => setZoom('100%'),
  r: () => nativeNavigate('reload'),
  ArrowUp: () => window.scrollTo(0, 0),
  ArrowDown: () => window.scrollTo(0, document.body ? document.body.scrollHeight : 0),
};
const windowShortcuts = {
  w: closeCurrentWindow,
  q: quitApp,
  l: copyPageAddress,
};
const shiftShortcuts = {
  h: () => nativeNavigate('home'),
};
const altShortcuts = {
  ArrowLeft: () => nativeNavigate('back'),
  ArrowRight: () => nativeNavigate('forward'),
};
const own = (map, key) => (Object.prototype.hasOwnProperty.call(map, key) ? map[key] : null);

function handleShortcut(event) {
  const action = own(shortcuts, event.key);
  if (!action) return;
  event.preventDefault();
  action();
}
export function handleWebShortcut(event) {
  if (isNonMacDesktop() && event.ctrlKey) handleShortcut(event);
  else if (isMac() && event.metaKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) handleShortcut(event);
}
export function handleWindowShortcut(event) {
  if (!isNonMacDesktop() || event.defaultPrevented || event.repeat) return;
  const key = typeof event.key === 'string' ? event.key : '';
  const { ctrlKey: ctrl, shiftKey: shift, altKey: alt, metaKey: meta } = event;
  let action = null;
  if (ctrl && !shift && !alt && !meta) action = own(windowShortcuts, key.toLowerCase());
  else if (ctrl && shift && !alt && !meta) action = config().page_popup ? null : own(shiftShortcuts, key.toLowerCase());
  else if (alt && !ctrl && !shift && !meta) action = own(altShortcuts, key);
  if (!action) return;
  event.preventDefault();
  action();
}
export function handleWindowFullscreenShortcut(event) {
  if (event.key !== 'F11' || event.repeat || !event.isTrusted || !isNonMacDesktop()) return;
  const appWindow = currentWindow();
  if (!appWindow) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  toggleNativeFullscreen(appWindow);
}
