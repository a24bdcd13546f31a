// Navigation and window actions: the native window, history steps and the
// home address through the shell (the page's own history where it cannot),
// full screen, close and quit.

import { navigateTo } from './external_links.js';
import { canInvoke, config, ignore, invoke, isMac, isTop, native } from './page.js';

const WINDOW_CLOSE_DELAY_MS = 150;
const LOCAL_ASSET_ORIGIN = 'norv://localhost';

// Closing at once can cut off the page's own unload work.
export function delayWindowClose() {
  if (isTop && isMac()) {
    const close = window.close;
    let closing = false;
    try {
      window.close = function () {
        if (closing) return;
        closing = true;
        setTimeout(() => close.call(window), WINDOW_CLOSE_DELAY_MS);
      };
    } catch (e) { /* read-only */ }
  }
}

export function currentWindow() {
  try {
    return native && native.window ? native.window.getCurrentWindow() : null;
  } catch (e) {
    return null;
  }
}

function packagedHomeUrl() {
  const c = config();
  if (!c.url) return null;
  if (c.url_type === 'local') return LOCAL_ASSET_ORIGIN + '/' + c.url;
  return c.url;
}
function fallbackNavigate(action) {
  if (action === 'reload') window.location.reload();
  else if (action === 'back') window.history.back();
  else if (action === 'forward') window.history.forward();
  else if (action === 'home') {
    const home = packagedHomeUrl();
    if (home) navigateTo(home);
  }
}
export function nativeNavigate(action) {
  if (!canInvoke) {
    fallbackNavigate(action);
    return;
  }
  invoke('webview_navigate', { action }).catch(() => fallbackNavigate(action));
}

export async function toggleNativeFullscreen(appWindow) {
  try {
    const fullscreen = await appWindow.isFullscreen();
    const element = document.fullscreenElement || document.webkitFullscreenElement;
    const exit = document.exitFullscreen || document.webkitExitFullscreen;
    if (element && typeof exit === 'function') {
      await exit.call(document);
      return;
    }
    await appWindow.setFullscreen(!fullscreen);
  } catch (error) {
    console.warn('[Norv] Failed to toggle native fullscreen:', error);
  }
}
export function closeCurrentWindow() {
  const appWindow = currentWindow();
  if (appWindow) appWindow.close().catch(ignore);
}
export function quitApp() {
  invoke('quit_app').catch(ignore);
}
