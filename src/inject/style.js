// Site styles: every page's root scroll bar is hidden (scrolling still
// works), a few known sites get small adjustments, and a window without its
// own frame gets the style of the drag strip that event.js adds.
(function () {
  'use strict';
  const SCROLLBAR_RULE = 'html::-webkit-scrollbar { display: none !important; }';
  const DRAG_STRIP_RULE = `#norv-top-dom {
  position: fixed; top: 0; left: 0; width: 100%; height: 20px; background: transparent;
  cursor: -webkit-grab; cursor: grab; -webkit-app-region: drag;
  -webkit-user-select: none; user-select: none; z-index: 99999;
}
#norv-top-dom:active { cursor: -webkit-grabbing; cursor: grabbing; }`;
  // Below the window buttons of a macOS window whose title bar is hidden.
  const BELOW_BUTTONS = '28px';

  // content: CSS on every platform; immersive: CSS only on macOS with the
  // title bar hidden.
  const siteStyles = [
    { hosts: ['github.com', 'gist.github.com'],
      immersive: `.AppHeader, .Header { padding-top: ${BELOW_BUTTONS} !important; }` },
    { hosts: ['youtube.com', 'm.youtube.com'],
      content: 'ytd-mealbar-promo-renderer, ytm-mealbar-promo-renderer { display: none !important; }',
      immersive: `#masthead-container, ytd-masthead { padding-top: ${BELOW_BUTTONS} !important; }` },
    { hosts: ['x.com', 'twitter.com'],
      content: '[data-testid="BottomBar"], [data-testid="sheetDialog"] { display: none !important; }',
      immersive: `header[role="banner"] > div { padding-top: ${BELOW_BUTTONS} !important; }` },
    { hosts: ['reddit.com'],
      content: 'shreddit-async-loader[bundlename="app_install_banner"], .XPromoPopupRpl { display: none !important; }',
      immersive: `reddit-header-large, header.v2 { padding-top: ${BELOW_BUTTONS} !important; }` },
    { hosts: ['medium.com'],
      content: '.branch-journeys-top, [data-testid="headerSignUpButton"] { display: none !important; }' },
    { hosts: ['wikipedia.org'],
      content: '.mw-page-container { max-width: 1200px !important; margin: 0 auto !important; }' },
    { hosts: ['stackoverflow.com'],
      content: '#left-sidebar, .js-consent-banner { display: none !important; } #content { margin: 0 auto !important; }' },
    { hosts: ['news.ycombinator.com'],
      content: '#hnmain { width: min(100%, 960px) !important; margin: 0 auto !important; }' },
    { hosts: ['notion.so', 'notion.site'],
      immersive: `.notion-topbar { padding-top: ${BELOW_BUTTONS} !important; }` },
    { hosts: ['figma.com'],
      immersive: `[class*="toolbar_view"] { padding-top: ${BELOW_BUTTONS} !important; }` },
    { hosts: ['linear.app'],
      immersive: `body { padding-top: ${BELOW_BUTTONS} !important; }` },
    { hosts: ['discord.com', 'ptb.discord.com'],
      immersive: `[class*="titleBar"] { height: ${BELOW_BUTTONS} !important; }` },
    { hosts: ['gmail.com'],
      immersive: `header[role="banner"] { padding-top: ${BELOW_BUTTONS} !important; }` },
  ];

  function matchedEntries(host) {
    return siteStyles.filter((entry) => entry.hosts.some((name) => host === name || host.endsWith('.' + name)));
  }

  function inject(css, id) {
    const injectStyle = window.__NORV_INJECT_STYLE__;
    if (typeof injectStyle === 'function') {
      injectStyle(css, id);
      return;
    }
    if (document.getElementById(id) || !document.head) return;
    const style = document.createElement('style');
    style.id = id;
    style.textContent = css;
    document.head.appendChild(style);
  }

  function start() {
    const config = window.norvConfig && typeof window.norvConfig === 'object' ? window.norvConfig : {};
    const matched = matchedEntries(String(window.location.hostname || '').toLowerCase());
    const siteStylesOn = config.site_styles !== false;
    const content = [SCROLLBAR_RULE, ...(siteStylesOn ? matched.map((entry) => entry.content || '') : [])];
    inject(content.join('\n'), 'norv-content-style');

    const shared = window.__NORV_SHARED__;
    const page = shared && shared.page;
    if (!page || !page.hasImmersiveHeader(config)) return;
    // The window's own rules stay with site styles off.
    const onMac = /Mac/i.test(navigator.userAgent || '');
    const immersive = onMac ? matched.filter((entry) => entry.immersive).map((entry) => entry.immersive) : [];
    inject([...immersive, DRAG_STRIP_RULE].join('\n'), 'norv-top-padding-style');
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})();
