// The page's desktop behaviour: link and popup routing, keyboard shortcuts,
// zoom per origin, clipboard fixes, the drag strip, the context menu,
// download routing, and notifications and the badge through the shell. Runs in every frame; says itself where it acts only at
// the top. Nothing here is published on the page's window.
(function () {
  'use strict';
  const shared = window.__NORV_SHARED__;
  if (!shared || !shared.links || !shared.auth || shared.page) return;
  const links = shared.links;
  const auth = shared.auth;

  let isTop = true;
  try {
    isTop = window.top === window;
  } catch (e) { /* a detached frame */ }

  const native = window.__NORV_NATIVE__;
  const canInvoke = !!(native && native.core && typeof native.core.invoke === 'function');
  function invoke(command, args) {
    if (!canInvoke) return Promise.reject(new Error('[Norv] native bridge unavailable'));
    return native.core.invoke(command, args);
  }
  const ignore = () => {};

  const FRAME_MESSAGE = 'norv:frame-external-link';
  const OPENABLE_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  const SIGN_IN_POPUP_FEATURES = 'width=1200,height=800,scrollbars=yes,resizable=yes';
  const WINDOW_CLOSE_DELAY_MS = 150;
  const LOCAL_ASSET_ORIGIN = 'norv://localhost';
  const ZOOM_KEY = 'htmlZoom';

  // ---- Platform -------------------------------------------------------

  function getDesktopPlatform() {
    return links.platformText();
  }
  const isMac = () => /mac/i.test(getDesktopPlatform());
  function isNonMacDesktop() {
    return /win|linux/i.test(getDesktopPlatform());
  }
  function config() {
    return links.pageConfig();
  }
  function hasImmersiveHeader(cfg) {
    const c = cfg && typeof cfg === 'object' ? cfg : config();
    return isMac() ? c.hide_title_bar === true : c.hide_window_decorations === true;
  }

  function parse(text, base) {
    try {
      return base === undefined ? new URL(text) : new URL(text, base);
    } catch (e) {
      return null;
    }
  }
  const isWeb = (address) => !!address && (address.protocol === 'http:' || address.protocol === 'https:');
  const hasHost = (address) => address.host !== '';
  function sameOrigin(a, b) {
    return !!a && !!b && hasHost(a) && a.protocol === b.protocol && a.host === b.host;
  }
  // The page's address without its query and fragment.
  function pageBase() {
    const base = parse(window.location.href);
    if (!base) return window.location.href;
    base.search = '';
    base.hash = '';
    return base.href;
  }
  function errorText(error) {
    return error && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);
  }

  // ---- Language and downloads -------------------------------------------

  function getUserLanguage() {
    return navigator.language || navigator.userLanguage;
  }
  function isChineseLanguage(language) {
    const lang = language === undefined ? getUserLanguage() : language;
    return !!lang && (String(lang).startsWith('zh') || /CN|TW|HK/.test(String(lang)));
  }

  const DOWNLOADABLE_FILE_EXTENSIONS = {
    documents: ['pdf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'txt', 'rtf', 'odt', 'ods', 'odp', 'pages',
      'numbers', 'key', 'epub', 'mobi'],
    archives: ['zip', 'rar', '7z', 'tar', 'gz', 'gzip', 'bz2', 'xz', 'lzma', 'deb', 'rpm', 'pkg', 'msi', 'exe', 'dmg',
      'apk', 'ipa'],
    data: ['csv', 'sql', 'db', 'sqlite'],
    scripts: ['sh', 'bat', 'ps1'],
    fonts: ['ttf', 'otf', 'woff', 'woff2', 'eot'],
    design: ['ai', 'psd', 'sketch', 'fig', 'xd'],
    system: ['iso', 'img', 'bin', 'torrent', 'jar', 'war', 'indd', 'fla', 'swf', 'raw'],
  };
  const ALL_DOWNLOADABLE_EXTENSIONS = new Set(Object.values(DOWNLOADABLE_FILE_EXTENSIONS).flat());
  const PREVIEWABLE_MEDIA_EXTENSIONS = new Set([
    'png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'tiff', 'tif', 'avif', 'heic', 'heif',
    'mp4', 'webm', 'mov', 'm4v', 'mkv', 'avi', 'ogv', 'mp3', 'wav', 'ogg', 'flac', 'aac', 'm4a',
  ]);
  const DOWNLOAD_PATH_PATTERNS = ['/download/'];
  const nativeDownloadAnchors = new WeakSet();

  function getExtension(url) {
    const address = parse(String(url));
    if (!address) return '';
    const path = address.pathname.toLowerCase();
    const dot = path.lastIndexOf('.');
    return dot < 0 ? '' : path.slice(dot + 1);
  }
  function isPreviewableMedia(url) {
    return PREVIEWABLE_MEDIA_EXTENSIONS.has(getExtension(url));
  }
  function isDownloadableFile(url) {
    if (isPreviewableMedia(url)) return false;
    const address = parse(String(url));
    if (!address) return false;
    if (address.searchParams.has('download') || address.searchParams.has('attachment')) return true;
    if (ALL_DOWNLOADABLE_EXTENSIONS.has(getExtension(url))) return true;
    const path = address.pathname.toLowerCase();
    return DOWNLOAD_PATH_PATTERNS.some((fragment) => path.includes(fragment));
  }

  // Characters that cannot stand in a file name, controls and format characters.
  const UNSAFE_NAME = /[\\/:*?"<>|\u0000-\u001f\u007f-\u009f\p{Cf}]/u;
  function decodeFilenameSegment(segment) {
    let decoded;
    try {
      decoded = decodeURIComponent(segment);
    } catch (e) {
      return segment;
    }
    return UNSAFE_NAME.test(decoded) ? segment : decoded;
  }

  function getFilenameFromUrl(url) {
    const stamp = () => new Date().toISOString().replace(/[:.]/g, '-');
    const text = String(url);
    const address = parse(text);
    if (!address) return 'image-' + stamp() + '.png';
    // A data: address has no file name: its "path" is the content itself.
    if (address.protocol !== 'data:') {
      const path = address.pathname;
      const name = decodeFilenameSegment(path.slice(path.lastIndexOf('/') + 1));
      if (name !== '' && name.includes('.')) return name;
    }
    let extension;
    if (text.startsWith('data:image/')) {
      const rest = text.slice(11);
      const ends = [rest.indexOf(';'), rest.indexOf(',')].filter((i) => i >= 0);
      extension = rest.slice(0, ends.length ? Math.min(...ends) : rest.length).split('+')[0];
      if (extension === 'jpeg') extension = 'jpg';
    } else if (text.includes('jpg') || text.includes('jpeg')) extension = 'jpg';
    else if (text.includes('png')) extension = 'png';
    else if (text.includes('gif')) extension = 'gif';
    else if (text.includes('webp')) extension = 'webp';
    else if (text.includes('svg')) extension = 'svg';
    else extension = 'png';
    return 'image-' + stamp() + '.' + extension;
  }

  function showDownloadError(filename) {
    const chinese = isChineseLanguage();
    const message = (chinese ? '下载失败: ' : 'Download failed: ') + filename;
    try {
      const Notify = window.Notification;
      if (Notify && Notify.permission === 'granted') {
        new Notify(chinese ? '下载错误' : 'Download Error', { body: message });
        return;
      }
    } catch (e) { /* a page's own Notification that fails: log instead */ }
    console.error(message);
  }

  function isDownloadRequired(url, anchorElement) {
    const named = anchorElement && anchorElement.getAttribute && anchorElement.getAttribute('download');
    return !!named || isDownloadableFile(url);
  }
  function isSpecialDownload(url) {
    return /^(?:blob|data):/i.test(String(url));
  }

  function triggerNativeDownload(url, filename) {
    const anchor = document.createElement('a');
    anchor.href = url;
    anchor.download = filename || '';
    anchor.style.display = 'none';
    nativeDownloadAnchors.add(anchor);
    (document.body || document.documentElement).appendChild(anchor);
    anchor.click();
    anchor.remove();
  }

  // Another origin's file, when the command is refused: the web view ignores
  // the download attribute there and would navigate the page to the file, so
  // it is fetched in a hidden frame instead and the page stays as it is.
  const REFUSED_DOWNLOAD_FRAME_MS = 60000;
  function downloadInHiddenFrame(url) {
    const frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.src = url;
    (document.body || document.documentElement).appendChild(frame);
    setTimeout(() => frame.remove(), REFUSED_DOWNLOAD_FRAME_MS);
  }

  const REFUSED_DOWNLOAD = /^(?:Command )?download_file not allowed\b/;
  async function downloadFile(url, filename) {
    try {
      const address = parse(String(url), window.location.href);
      const page = parse(window.location.href);
      if (window.norvNativeDownloads === true && (isSpecialDownload(url) || sameOrigin(address, page))) {
        triggerNativeDownload(url, filename);
        return;
      }
      const params = {
        url, filename, language: getUserLanguage(), user_agent: navigator.userAgent, page_url: window.location.href,
      };
      try {
        await invoke('download_file', { params });
      } catch (error) {
        if (REFUSED_DOWNLOAD.test(errorText(error))) {
          if (sameOrigin(address, page) || isSpecialDownload(url)) triggerNativeDownload(url, filename);
          else downloadInHiddenFrame(address ? address.href : String(url));
          return;
        }
        console.error('Failed to download file:', filename, error);
        showDownloadError(filename);
      }
    } catch (error) {
      console.error('Failed to download file:', filename, error);
    }
  }

  // ---- Notifications and badge (installed at document start) -----------

  // The platform reports no click on a desktop notification: a window that
  // regains focus soon after one arrived in the background counts as one.
  const FOCUS_CLICK_WINDOW_MS = 60000;
  const MAX_TRACKED_NOTIFICATIONS = 200;

  function installNotifications() {
    if (!canInvoke || typeof EventTarget !== 'function' || typeof Event !== 'function') return;
    let permission = 'granted';
    let pageManagedBadge = false;
    let autoBadgeActive = false;
    const liveNotifications = new Map();
    let notifSeq = 0;
    let pendingFocusClick = null;
    let interactionSeq = 0;
    const notificationIds = new WeakMap();
    const handlerTables = new WeakMap();

    // Old engines cannot call the event-target constructor: their objects
    // are document fragments given the class's prototype.
    let Base = EventTarget;
    try {
      new EventTarget();
    } catch (e) {
      Base = function FragmentTarget() {
        const target = document.createDocumentFragment();
        Object.setPrototypeOf(target, new.target.prototype);
        return target;
      };
      Base.prototype = Object.create(EventTarget.prototype, { constructor: { value: Base } });
    }

    function normalizeBadgeCount(count) {
      if (typeof count !== 'number' || !Number.isFinite(count)) throw new TypeError('Badge count must be a finite number.');
      const whole = Math.floor(count);
      return whole > 0 ? Math.min(whole, 99999) : null;
    }
    function setBadgeCount(count) {
      pageManagedBadge = true;
      autoBadgeActive = false;
      invoke('set_dock_badge', { count }).catch(ignore);
    }
    function setBadgeLabel(label) {
      pageManagedBadge = true;
      autoBadgeActive = false;
      invoke('set_dock_badge_label', { label }).catch(ignore);
    }
    function clearBadge() {
      invoke('clear_dock_badge').catch(ignore);
    }
    function countNotification() {
      if (pageManagedBadge) return;
      autoBadgeActive = true;
      invoke('increment_dock_badge').catch(ignore);
    }

    function setAppBadge(count) {
      if (count === undefined) {
        // A label that is no number clears the shell's badge.
        setBadgeLabel('•');
        return Promise.resolve();
      }
      let normalized;
      try {
        normalized = normalizeBadgeCount(count);
      } catch (error) {
        return Promise.reject(error);
      }
      if (normalized === null) {
        pageManagedBadge = false;
        autoBadgeActive = false;
        clearBadge();
      } else {
        setBadgeCount(normalized);
      }
      return Promise.resolve();
    }
    function clearAppBadge() {
      pageManagedBadge = false;
      autoBadgeActive = false;
      clearBadge();
      return Promise.resolve();
    }

    function dispatch(target, type) {
      target.dispatchEvent(new Event(type));
    }
    function clickNotification(id) {
      const notification = liveNotifications.get(id);
      if (!notification) return;
      pendingFocusClick = null;
      dispatch(notification, 'click');
    }

    const pick = (value, fallback) => (value === null || value === undefined ? fallback : value);

    class NorvNotification extends Base {
      constructor(title, options) {
        super();
        const o = options !== null && typeof options === 'object' ? options : {};
        this.title = title === undefined ? '' : String(title);
        this.body = String(pick(o.body, ''));
        this.tag = String(pick(o.tag, ''));
        this.data = pick(o.data, null);
        this.dir = String(pick(o.dir, 'auto'));
        this.lang = String(pick(o.lang, ''));
        this.silent = !!pick(o.silent, false);
        this.requireInteraction = !!pick(o.requireInteraction, false);
        this.timestamp = pick(o.timestamp, Date.now());
        let icon = String(o.icon || '');
        if (icon.startsWith('/')) icon = window.location.origin + icon;
        this.icon = icon;

        notifSeq += 1;
        const id = 'norv-' + notifSeq + '-' + Math.random().toString(36).slice(2, 10);
        notificationIds.set(this, id);
        if (this.tag !== '') {
          for (const other of [...liveNotifications.values()]) if (other.tag === this.tag) other.close();
        }
        liveNotifications.set(id, this);
        while (liveNotifications.size > MAX_TRACKED_NOTIFICATIONS) liveNotifications.values().next().value.close();

        let background = true;
        try {
          background = !document.hasFocus();
        } catch (e) { /* focus cannot be asked: count it as background */ }
        const raisedAt = Date.now();
        const seqAtRaise = interactionSeq;
        const notifSeqAtRaise = notifSeq;
        pendingFocusClick = null;

        const params = { id, title: this.title, body: this.body, icon: this.icon, silent: this.silent };
        invoke('send_notification', { params }).then((outcome) => {
          if (liveNotifications.get(id) !== this) {
            // Closed or replaced while the shell showed it.
            invoke('close_notification', { id }).catch(ignore);
            return;
          }
          const result = outcome && typeof outcome === 'object' ? outcome : {};
          const unread = interactionSeq === seqAtRaise;
          if (result.suppressed === true) {
            liveNotifications.delete(id);
            if (unread && !pageManagedBadge) autoBadgeActive = true;
            return;
          }
          if (unread && notifSeq === notifSeqAtRaise && background && result.nativeClick !== true) {
            pendingFocusClick = { id, at: raisedAt };
          }
          dispatch(this, 'show');
          if (unread) countNotification();
        }, () => {
          if (liveNotifications.get(id) !== this) return;
          liveNotifications.delete(id);
          dispatch(this, 'error');
        });
      }

      close() {
        const id = notificationIds.get(this);
        if (id === undefined || liveNotifications.get(id) !== this) return;
        liveNotifications.delete(id);
        if (pendingFocusClick && pendingFocusClick.id === id) pendingFocusClick = null;
        invoke('close_notification', { id }).catch((error) => console.warn('[Norv] Failed to withdraw notification:', error));
        setTimeout(() => dispatch(this, 'close'), 0);
      }

      static requestPermission(callback) {
        if (typeof callback === 'function') callback(permission);
        return Promise.resolve(permission);
      }

      static get permission() {
        return permission;
      }

      static set permission(value) {
        permission = value;
      }
    }

    for (const type of ['click', 'close', 'show', 'error']) {
      Object.defineProperty(NorvNotification.prototype, 'on' + type, {
        configurable: true,
        enumerable: true,
        get() {
          const table = handlerTables.get(this);
          return (table && table[type]) || null;
        },
        set(handler) {
          let table = handlerTables.get(this);
          if (!table) handlerTables.set(this, (table = {}));
          if (table[type]) this.removeEventListener(type, table[type]);
          table[type] = null;
          if (typeof handler === 'function') {
            table[type] = handler;
            this.addEventListener(type, handler);
          }
        },
      });
    }

    const interaction = () => {
      interactionSeq += 1;
      pendingFocusClick = null;
      if (!pageManagedBadge && autoBadgeActive) {
        autoBadgeActive = false;
        clearBadge();
      }
    };
    window.addEventListener('click', interaction, true);
    window.addEventListener('keydown', interaction, true);
    window.addEventListener('focus', (event) => {
      if (event.target !== window) return;
      interactionSeq += 1;
      const pending = pendingFocusClick;
      pendingFocusClick = null;
      if (pending && Date.now() - pending.at <= FOCUS_CLICK_WINDOW_MS) clickNotification(pending.id);
    });

    const define = (target, name, value) => {
      try {
        Object.defineProperty(target, name, { value, configurable: true, writable: true });
      } catch (e) { /* the page's own definition stays */ }
    };
    define(window, 'Notification', NorvNotification);
    define(window, '__norvNotificationClick', clickNotification);
    define(navigator, 'setAppBadge', setAppBadge);
    define(navigator, 'clearAppBadge', clearAppBadge);
  }
  installNotifications();

  // ---- Opening addresses outside --------------------------------------

  // Only web, mail and telephone addresses, resolved against the page, go to
  // the system's handler; from a subframe they go to the top window.
  function handleExternalLink(url) {
    const address = parse(String(url), window.location.href);
    if (!address || !OPENABLE_SCHEMES.has(address.protocol)) {
      console.warn('Cannot open special URL with shell:', String(url));
      return;
    }
    if (!isTop) {
      window.top.postMessage({ type: FRAME_MESSAGE, url: address.href }, '*');
      return;
    }
    openWithShell(address.href);
  }
  function openWithShell(url) {
    const address = parse(String(url), window.location.href);
    if (!address || !OPENABLE_SCHEMES.has(address.protocol)) {
      console.warn('Cannot open special URL with shell:', String(url));
      return;
    }
    const opened = native && native.shell && typeof native.shell.open === 'function'
      ? native.shell.open(address.href) : Promise.reject(new Error('[Norv] native bridge unavailable'));
    opened.catch((error) => console.error('Failed to open URL with shell:', address.href, error));
  }

  function navigateTo(url) {
    window.location.href = url;
  }

  function shouldNavigateAuthInCurrentWindow() {
    return /mac|linux/i.test(getDesktopPlatform());
  }
  function canNavigateAuthUrl(url) {
    const text = String(url).trim().toLowerCase();
    return text !== '' && text !== 'about:blank';
  }
  function openAuthNavigation(originalWindowOpen, url, name, specs) {
    if (auth.isAppleAuthPopup(url, name)) {
      const popup = originalWindowOpen(url, name, specs);
      if (popup) return popup;
    }
    if (shouldNavigateAuthInCurrentWindow() && canNavigateAuthUrl(url)) {
      navigateTo(url);
      return window;
    }
    const popup = originalWindowOpen(url, name, specs);
    if (!popup) {
      navigateTo(url);
      return window;
    }
    return popup;
  }

  // ---- Frame links (installed at document start) ------------------------

  // A frame may have an address opened only while the user is acting in
  // this page, and only a few times a second.
  const FRAME_LINKS_PER_SECOND = 3;
  const frameLinkTimes = [];
  function userIsActing() {
    const activation = navigator.userActivation;
    return !!activation && activation.isActive;
  }
  function frameLinkSlot() {
    const now = Date.now();
    while (frameLinkTimes.length && now - frameLinkTimes[0] >= 1000) frameLinkTimes.shift();
    if (frameLinkTimes.length >= FRAME_LINKS_PER_SECOND) return false;
    frameLinkTimes.push(now);
    return true;
  }

  function isNestedFrame(source, parent, depth) {
    if (depth > 32) return false;
    const frames = parent.frames;
    for (let i = 0; i < frames.length; i += 1) {
      const frame = frames[i];
      if (frame === source || isNestedFrame(source, frame, depth + 1)) return true;
    }
    return false;
  }

  let openFrameLink = null;
  let pendingFrameLinks = [];

  function routeFrameLink(source, href) {
    try {
      if (!isNestedFrame(source, window, 0)) return;
      const address = parse(href);
      if (!address || !OPENABLE_SCHEMES.has(address.protocol)) return;
      if (openFrameLink) openFrameLink(address.href);
      else pendingFrameLinks.push({ source, href });
    } catch (error) {
      console.error('[Norv] Failed to route frame link:', error);
    }
  }

  window.addEventListener('message', (event) => {
    let url;
    try {
      const data = event.data;
      if (!data || typeof data !== 'object' || data.type !== FRAME_MESSAGE || typeof data.url !== 'string') return;
      if (!event.source || event.source === window) return;
      url = data.url;
    } catch (e) {
      return;
    }
    if (!userIsActing()) return;
    routeFrameLink(event.source, url);
  });
  window.addEventListener('pagehide', () => { pendingFrameLinks = []; });

  if (isTop && isMac()) {
    // Closing at once can cut off the page's own unload work.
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

  // ---- Navigation, zoom and window actions ------------------------------

  function currentWindow() {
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
  function nativeNavigate(action) {
    if (!canInvoke) {
      fallbackNavigate(action);
      return;
    }
    invoke('webview_navigate', { action }).catch(() => fallbackNavigate(action));
  }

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
  function setZoom(zoom) {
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
  function zoomIn() {
    setZoom(Math.min(storedZoom() + 10, 200) + '%');
  }
  function zoomOut() {
    setZoom(Math.max(storedZoom() - 10, 30) + '%');
  }
  // The zoom belongs to the web view, not the page, so only the top document
  // sets it, and an origin without a stored zoom gets the configured default
  // rather than keeping the previous origin's.
  function setDefaultZoom() {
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

  async function toggleNativeFullscreen(appWindow) {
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
  function closeCurrentWindow() {
    const appWindow = currentWindow();
    if (appWindow) appWindow.close().catch(ignore);
  }
  function quitApp() {
    invoke('quit_app').catch(ignore);
  }

  function copyThroughTextArea(text) {
    const area = document.createElement('textarea');
    area.value = text;
    area.readOnly = true;
    area.style.cssText = 'position: fixed; top: 0; left: 0; opacity: 0;';
    (document.body || document.documentElement).appendChild(area);
    area.select();
    try {
      document.execCommand('copy');
    } catch (e) { /* nothing more to try */ }
    area.remove();
  }
  function copyText(text) {
    const clipboard = navigator.clipboard;
    if (!clipboard || typeof clipboard.writeText !== 'function') {
      copyThroughTextArea(text);
      return;
    }
    clipboard.writeText(text).catch(() => copyThroughTextArea(text));
  }
  function copyPageAddress() {
    copyText(window.location.href);
  }

  // ---- Shortcuts --------------------------------------------------------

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
  function handleWebShortcut(event) {
    if (isNonMacDesktop() && event.ctrlKey) handleShortcut(event);
    else if (isMac() && event.metaKey && (event.key === 'ArrowUp' || event.key === 'ArrowDown')) handleShortcut(event);
  }
  function handleWindowShortcut(event) {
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
  function handleWindowFullscreenShortcut(event) {
    if (event.key !== 'F11' || event.repeat || !event.isTrusted || !isNonMacDesktop()) return;
    const appWindow = currentWindow();
    if (!appWindow) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    toggleNativeFullscreen(appWindow);
  }

  // ---- Clipboard fixes --------------------------------------------------

  const CLIPBOARD_PASTE_FALLBACK_TTL_MS = 5000;
  const NON_TEXT_INPUT_TYPES = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range',
    'reset', 'submit']);
  let armedPaste = null;

  const inputType = (el) => String(el.getAttribute('type') || 'text').toLowerCase();
  function isEditable(el) {
    return !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable === true);
  }
  function canTakePaste(el) {
    if (!el) return false;
    if (el.tagName === 'INPUT') return !NON_TEXT_INPUT_TYPES.has(inputType(el)) && !el.disabled && !el.readOnly;
    if (el.tagName === 'TEXTAREA') return !el.disabled && !el.readOnly;
    return el.isContentEditable === true;
  }
  function selectAllOf(el) {
    if (typeof el.select === 'function') {
      el.select();
      return;
    }
    const range = document.createRange();
    range.selectNodeContents(el);
    const selection = window.getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
  }
  function insertText(el, text) {
    if (!text) return;
    let inserted = false;
    try {
      inserted = document.execCommand('insertText', false, text);
    } catch (e) { /* fall through to the range replacement */ }
    if (inserted || typeof el.setRangeText !== 'function') return;
    if (el.tagName !== 'TEXTAREA' && !(el.tagName === 'INPUT' && !NON_TEXT_INPUT_TYPES.has(inputType(el)))) return;
    try {
      const end = el.value.length;
      const start = el.selectionStart === null ? end : el.selectionStart;
      el.setRangeText(text, start, el.selectionEnd === null ? start : el.selectionEnd, 'end');
      el.dispatchEvent(new Event('input', { bubbles: true }));
    } catch (e) { /* an input type without a selection */ }
  }

  const clipboardEvent = (event) => event.isTrusted && isNonMacDesktop();
  function handleClipboardShortcut(event) {
    if (!clipboardEvent(event) || !event.ctrlKey || event.metaKey || event.altKey || event.shiftKey) return;
    const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
    const focused = document.activeElement;
    if (key === 'c') {
      const selected = String(window.getSelection ? window.getSelection() : '') !== '';
      if (!isEditable(focused) && !selected) return;
      document.execCommand('copy');
      event.preventDefault();
    } else if (key === 'x') {
      if (!isEditable(focused)) return;
      document.execCommand('cut');
      event.preventDefault();
    } else if (key === 'v') {
      // The web view's own paste goes first: it keeps images and rich text.
      if (!canTakePaste(focused)) return;
      if (event.repeat) {
        if (armedPaste && armedPaste.element === focused) armedPaste.at = Date.now();
        return;
      }
      armedPaste = { element: focused, at: Date.now() };
    } else if (key === 'a') {
      if (!isEditable(focused)) return;
      selectAllOf(focused);
      event.preventDefault();
    }
  }
  function handleClipboardPasteFallback(event) {
    if (!clipboardEvent(event) || typeof event.key !== 'string' || event.key.toLowerCase() !== 'v') return;
    const armed = armedPaste;
    armedPaste = null;
    if (!armed || Date.now() - armed.at > CLIPBOARD_PASTE_FALLBACK_TTL_MS) return;
    const el = armed.element;
    if (document.activeElement !== el || !canTakePaste(el)) return;
    const clipboard = navigator.clipboard;
    if (!clipboard || typeof clipboard.readText !== 'function') return;
    clipboard.readText().then((text) => insertText(el, text), ignore);
  }
  function handlePaste() {
    armedPaste = null;
  }

  // ---- Context menu -----------------------------------------------------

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

  function installContextMenu() {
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

  // ---- Drag strip -------------------------------------------------------

  // Only the top document: a strip in a subframe would cover the frame's top
  // edge and move nothing but the window.
  function installDragStrip() {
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

  // ---- Link router ------------------------------------------------------

  function installLinkRouting() {
    const forceInternal = config().force_internal_navigation === true;
    const newWindow = () => config().new_window === true;
    const matcher = links.createInternalUrlMatcher(config().internal_url_regex);
    const isInternalUrl = (url) => matcher(url, window.location.href);
    let pendingBlankLink = null;

    let savedOpen = window.open;
    const originalWindowOpen = (url, name, specs) => savedOpen.call(window, url, name, specs);

    const opensInBrowser = (event) => (isMac() ? event.metaKey : event.ctrlKey);
    const shouldBypassNorvLinkHandling = (raw) => /^(?:javascript:|#)/i.test(String(raw || '').trim());

    function openLinkInBrowser(event, anchor) {
      if (!anchor || !anchor.hasAttribute('href') || anchor.hasAttribute('download')) return false;
      const raw = anchor.getAttribute('href');
      if (shouldBypassNorvLinkHandling(raw)) return false;
      const address = parse(raw, document.baseURI);
      if (!isWeb(address)) return false;
      event.preventDefault();
      event.stopImmediatePropagation();
      handleExternalLink(address.href);
      return true;
    }

    function openMiddleClickedLink(event) {
      if (event.button !== 1 || !event.target || typeof event.target.closest !== 'function') return;
      openLinkInBrowser(event, event.target.closest('a'));
    }

    function restoreTargetLater(anchor, target) {
      setTimeout(() => anchor.setAttribute('target', target), 0);
    }

    function detectAnchorElementClick(event) {
      const el = event.target;
      if (!el || typeof el.closest !== 'function') return;
      const anchor = el.closest('a');
      if (!anchor || nativeDownloadAnchors.has(anchor)) return;
      if (opensInBrowser(event) && openLinkInBrowser(event, anchor)) return;
      const targetText = anchor.getAttribute('target') || '';
      const target = targetText.toLowerCase();
      const hasHref = anchor.hasAttribute('href');
      if (!hasHref && target === '_blank') {
        // The page gives the link its address during the click.
        anchor.setAttribute('target', '_self');
        pendingBlankLink = { event, anchor, url: null };
        restoreTargetLater(anchor, targetText);
        return;
      }
      if (!hasHref) return;
      const raw = anchor.getAttribute('href');
      if (shouldBypassNorvLinkHandling(raw)) return;
      const resolved = parse(raw, document.baseURI);
      if (!resolved) return;
      const address = resolved.href;
      if (/^(?:mailto|tel):$/.test(resolved.protocol)) return;
      const filename = anchor.getAttribute('download') || getFilenameFromUrl(address);

      if (auth.isAuthLink(address)) {
        console.log('[Norv] Handling OAuth navigation in-app:', auth.loggable(resolved));
        event.preventDefault();
        event.stopPropagation();
        if (newWindow()) openAuthNavigation(originalWindowOpen, address, '_blank', SIGN_IN_POPUP_FEATURES);
        else navigateTo(address);
        return;
      }
      if (target === '_blank' || target === '_new') {
        if (forceInternal) {
          event.preventDefault();
          event.stopPropagation();
          navigateTo(address);
        } else if (isInternalUrl(address)) {
          // Kept in the application: the page's own handlers still run.
          anchor.setAttribute('target', '_self');
          if (newWindow()) {
            pendingBlankLink = { event, anchor, url: address };
            restoreTargetLater(anchor, targetText);
          }
        } else {
          event.preventDefault();
          if (target === '_blank') event.stopPropagation();
          handleExternalLink(address);
        }
        return;
      }
      if (isDownloadRequired(address, anchor)) {
        if (isSpecialDownload(address)) return;
        event.preventDefault();
        event.stopPropagation();
        downloadFile(address, filename);
        return;
      }
      if (target === '' || target === '_self') {
        if (isPreviewableMedia(address) || isInternalUrl(address) || forceInternal) return;
        event.preventDefault();
        event.stopPropagation();
        handleExternalLink(address);
      }
      // Named frames, _top and _parent are the browser's.
    }

    function routeLateNewTabLink(event, anchor) {
      const address = parse(anchor.href);
      if (!isWeb(address)) return;
      if (forceInternal || auth.isAuthLink(address.href)) {
        event.preventDefault();
        navigateTo(address.href);
      } else if (isInternalUrl(address.href)) {
        if (newWindow()) {
          event.preventDefault();
          originalWindowOpen(address.href, '_blank');
        }
      } else {
        event.preventDefault();
        handleExternalLink(address.href);
      }
    }

    function openUnhandledBlankLink(event) {
      const pending = pendingBlankLink;
      pendingBlankLink = null;
      if (!pending || pending.event !== event || event.defaultPrevented) return;
      if (pending.url) {
        event.preventDefault();
        originalWindowOpen(pending.url, '_blank');
      } else {
        routeLateNewTabLink(event, pending.anchor);
      }
    }

    function openWindow(url, name, specs) {
      const normalized = links.normalizePopupUrl(url);
      let text;
      try {
        text = String(normalized).trim();
      } catch (e) {
        return originalWindowOpen(normalized, name, specs);
      }
      if (/^about:blank(?:[?#]|$)/i.test(text)) return originalWindowOpen(normalized, name, specs);
      if (text.startsWith('#')) {
        const fragment = parse(text, window.location.href);
        if (fragment) navigateTo(fragment.href);
        return window;
      }
      if (/^javascript:/i.test(text)) return originalWindowOpen(normalized, name, specs);
      if (links.opensSignInPopups() && links.requestsPopupWindow(name, specs)) {
        const resolved = parse(text, window.location.href);
        const address = resolved ? resolved.href : '';
        const ownSite = isTop ? isInternalUrl(address) : matcher(address, config().url || window.location.href);
        if (/^https?:/i.test(address) && (auth.isAuthPopup(address, name) || (!newWindow() && ownSite))) {
          const popup = originalWindowOpen(address, name, specs);
          if (popup) return popup;
        }
      }
      if (auth.isAuthPopup(text, name)) {
        const resolved = parse(text, pageBase());
        return openAuthNavigation(originalWindowOpen, resolved ? resolved.href : normalized, name, specs);
      }
      const resolved = parse(text, pageBase());
      if (!resolved) return originalWindowOpen(normalized, name, specs);
      const address = resolved.href;
      if (!isInternalUrl(address)) {
        if (forceInternal) return originalWindowOpen(address, name, specs);
        handleExternalLink(address);
        return null;
      }
      if (!newWindow()) {
        navigateTo(address);
        return window;
      }
      return originalWindowOpen(address, name, specs);
    }

    window.addEventListener('click', (event) => links.handleProtocolLinkClick(event, handleExternalLink));
    window.addEventListener('click', openUnhandledBlankLink);
    document.addEventListener('click', detectAnchorElementClick, true);
    document.addEventListener('auxclick', openMiddleClickedLink, true);
    try {
      window.open = openWindow;
    } catch (e) {
      // A page that made window.open read-only keeps its own.
      savedOpen = window.open;
    }

    openFrameLink = (address) => {
      if (forceInternal || isInternalUrl(address) || auth.isAuthLink(address)) return;
      if (frameLinkSlot()) handleExternalLink(address);
    };
    const queued = pendingFrameLinks;
    pendingFrameLinks = [];
    for (const { source, href } of queued) routeFrameLink(source, href);
  }

  // ---- Start-up ---------------------------------------------------------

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

  Object.defineProperty(shared, 'page', {
    value: Object.freeze({ hasImmersiveHeader, getDesktopPlatform }),
    enumerable: true,
  });

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})();
