// The zoom per origin: kept in the page origin's storage under "htmlZoom",
// applied to the web view through the shell.

import { canInvoke, config, ignore, invoke, isTop } from './page.js';

const ZOOM_KEY = 'htmlZoom';

function readZoom() {
  try {
    return window.localStorage.getItem(ZOOM_KEY);
  } catch (e) {
    return null;
  }
}
function sendZoom(percent) {
  if (canInvoke) invoke('set_zoom', { percent }).catch(ignore);
}
export function setZoom(zoom) {
  let percent = parseFloat(String(zoom));
  if (!Number.isFinite(percent)) percent = 100;
  sendZoom(percent);
  try {
    window.localStorage.setItem(ZOOM_KEY, percent + '%');
  } catch (e) { /* storage unavailable: the zoom still applies */ }
}
function storedZoom() {
  const percent = parseFloat(readZoom() || '100%');
  return Number.isFinite(percent) ? percent : 100;
}
export function zoomIn() {
  setZoom(Math.min(storedZoom() + 10, 200) + '%');
}
export function zoomOut() {
  setZoom(Math.max(storedZoom() - 10, 30) + '%');
}
// The zoom belongs to the web view, not the page, so only the top document
// sets it, and an origin without a stored zoom gets the configured default
// rather than keeping the previous origin's.
export function setDefaultZoom() {
  if (!isTop) return;
  const stored = readZoom();
  if (stored) {
    setZoom(stored);
    return;
  }
  const zoom = config().zoom;
  if (zoom && zoom !== 100) setZoom(zoom + '%');
  else sendZoom(100);
}
