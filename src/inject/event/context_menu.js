// The context menu over images, videos and links: download, copy the
// address, open in the browser.

import { copyText } from './clipboard.js';
import { downloadFile, getFilenameFromUrl, isDownloadableFile, isSpecialDownload, triggerNativeDownload } from './downloads.js';
import { openWithShell } from './external_links.js';
import { isChineseLanguage, parse } from './page.js';

const MENU_THEMES = {
  dark: { background: '#2d2d2d', border: '1px solid #404040', color: '#ffffff',
    shadow: '0 4px 16px rgba(0, 0, 0, 0.4)', divider: '#404040', hover: '#404040' },
  light: { background: '#ffffff', border: '1px solid #e0e0e0', color: '#333333',
    shadow: '0 4px 16px rgba(0, 0, 0, 0.15)', divider: '#f0f0f0', hover: '#d0d0d0' },
};
const MENU_CONFIG = {
  id: 'norv-context-menu', minWidth: '120px', borderRadius: '6px', fontSize: '13px', zIndex: '999999',
  fontFamily: "-apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, sans-serif", itemPadding: '8px 16px',
  itemLineHeight: '1.2', itemBorderRadius: '3px', itemTransition: 'background-color 0.1s ease',
};
const MENU_TEXTS = {
  en: { image: 'Download Image', video: 'Download Video', file: 'Download File', copy: 'Copy Address',
    browser: 'Open in Browser' },
  zh: { image: '下载图片', video: '下载视频', file: '下载文件', copy: '复制地址', browser: '浏览器打开' },
};

function firstCssUrl(style) {
  const match = /url\(\s*(['"]?)(.*?)\1\s*\)/.exec(style || '');
  return match ? match[2] : null;
}
// What a right click landed on: media with its address, a link, or nothing.
function contextTarget(target) {
  if (!target || target.nodeType !== 1) return null;
  if (target.tagName === 'IMG') return { kind: 'image', url: target.src };
  if (target.tagName === 'VIDEO') return { kind: 'video', url: target.src || target.currentSrc };
  const background = target.style && target.style.backgroundImage ? firstCssUrl(target.style.backgroundImage) : null;
  if (background) return { kind: 'image', url: background };
  const styled = target.closest('[style*="background-image"]');
  const inherited = styled ? firstCssUrl(styled.getAttribute('style')) : null;
  if (inherited) return { kind: 'image', url: inherited };
  const anchor = target.closest('a[href]');
  return anchor ? { kind: 'link', url: anchor.href } : null;
}

function absoluteMediaUrl(url) {
  if (/^(?:http|data:|blob:)/.test(url)) return url;
  const address = parse(url, window.location.href);
  return address ? address.href : url;
}

export function installContextMenu() {
  const texts = isChineseLanguage() ? MENU_TEXTS.zh : MENU_TEXTS.en;
  let menu = null;
  const hide = () => {
    if (menu) menu.remove();
    menu = null;
  };

  function itemsFor(found) {
    const items = [];
    if (found.kind === 'image' || found.kind === 'video') {
      items.push({ text: found.kind === 'image' ? texts.image : texts.video, run: () => {
        const url = absoluteMediaUrl(found.url);
        const name = getFilenameFromUrl(url) || 'image';
        if (isSpecialDownload(url)) triggerNativeDownload(url, name);
        else downloadFile(url, name);
      } });
    } else if (isDownloadableFile(found.url)) {
      items.push({ text: texts.file, run: () => downloadFile(found.url, getFilenameFromUrl(found.url)) });
    }
    items.push({ text: texts.copy, run: () => copyText(found.url) });
    items.push({ text: texts.browser, run: () => openWithShell(found.url) });
    return items;
  }

  function show(event, found) {
    hide();
    const dark = !!(window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches);
    const theme = dark ? MENU_THEMES.dark : MENU_THEMES.light;
    menu = document.createElement('div');
    menu.id = MENU_CONFIG.id;
    Object.assign(menu.style, {
      position: 'fixed', background: theme.background, border: theme.border, boxShadow: theme.shadow,
      color: theme.color, padding: '4px 0', minWidth: MENU_CONFIG.minWidth, borderRadius: MENU_CONFIG.borderRadius,
      fontSize: MENU_CONFIG.fontSize, zIndex: MENU_CONFIG.zIndex, fontFamily: MENU_CONFIG.fontFamily,
      display: 'none', userSelect: 'none', webkitUserSelect: 'none',
    });
    for (const item of itemsFor(found)) {
      const row = document.createElement('div');
      row.textContent = item.text;
      Object.assign(row.style, {
        padding: MENU_CONFIG.itemPadding, lineHeight: MENU_CONFIG.itemLineHeight, cursor: 'pointer',
        fontWeight: '400', whiteSpace: 'nowrap', margin: '2px 4px', borderBottom: 'none',
        borderRadius: MENU_CONFIG.itemBorderRadius, transition: MENU_CONFIG.itemTransition,
      });
      row.addEventListener('mouseenter', () => { row.style.backgroundColor = theme.hover; });
      row.addEventListener('mouseleave', () => { row.style.backgroundColor = 'transparent'; });
      row.addEventListener('click', (e) => {
        e.preventDefault();
        e.stopPropagation();
        item.run();
        hide();
      });
      menu.appendChild(row);
    }
    (document.body || document.documentElement).appendChild(menu);
    menu.style.display = 'block';
    let left = event.clientX;
    let top = event.clientY;
    menu.style.left = left + 'px';
    menu.style.top = top + 'px';
    const rect = menu.getBoundingClientRect();
    if (left + rect.width > window.innerWidth) left -= rect.width;
    if (top + rect.height > window.innerHeight) top -= rect.height;
    menu.style.left = left + 'px';
    menu.style.top = top + 'px';
  }

  document.addEventListener('contextmenu', (event) => {
    const found = contextTarget(event.target);
    if (!found) return;
    event.preventDefault();
    event.stopPropagation();
    show(event, found);
  }, true);
  document.addEventListener('click', hide);
  document.addEventListener('keydown', (event) => { if (event.key === 'Escape') hide(); });
}
