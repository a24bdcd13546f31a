// The page's desktop behaviour: link and popup routing, keyboard shortcuts,
// zoom per origin, clipboard fixes, the drag strip, the context menu,
// download routing, and notifications and the badge through the shell. Runs
// in every frame; says itself where it acts only at the top. Nothing here is
// published on the page's window. The modules of this folder are bundled into
// the one script event.js at build time (src/inject/bundle_event.mjs); this is
// its start.

import { handleClipboardPasteFallback, handleClipboardShortcut, handlePaste } from './clipboard.js';
import { installContextMenu } from './context_menu.js';
import { installDragStrip } from './drag_strip.js';
import { installForwardedLinks } from './forwarded_links.js';
import { installLinkRouting } from './link_routing.js';
import { delayWindowClose } from './navigation.js';
import { installNotifications } from './notifications.js';
import { config, getDesktopPlatform, hasImmersiveHeader, shared } from './page.js';
import { handleWebShortcut, handleWindowFullscreenShortcut, handleWindowShortcut } from './shortcuts.js';
import { setDefaultZoom } from './zoom.js';

function start() {
  installDragStrip();
  if (config().disabled_web_shortcuts !== true) {
    document.addEventListener('keydown', handleWindowFullscreenShortcut, true);
    document.addEventListener('keyup', handleWebShortcut);
    window.addEventListener('keydown', handleWindowShortcut);
  }
  document.addEventListener('keydown', handleClipboardShortcut, true);
  document.addEventListener('keyup', handleClipboardPasteFallback, true);
  document.addEventListener('paste', handlePaste, true);
  installLinkRouting();
  try {
    setDefaultZoom();
  } catch (error) {
    console.error('[Norv] Failed to set the default zoom:', error);
  }
  // The Enter that confirms an input-method candidate is not the page's.
  document.addEventListener('keydown', (event) => {
    if ((event.key === 'Enter' && event.keyCode === 229) || event.key === 'Process') event.stopPropagation();
  }, true);
  installContextMenu();
}

if (shared && shared.links && shared.auth && !shared.page) {
  installNotifications();
  installForwardedLinks();
  delayWindowClose();

  Object.defineProperty(shared, 'page', {
    value: Object.freeze({ hasImmersiveHeader, getDesktopPlatform }),
    enumerable: true,
  });

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
}
