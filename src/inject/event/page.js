// What every part of the page's desktop behaviour shares: the private
// namespace the first script made, where this document sits, the bridge to
// the shell, the platform and the page configuration, addresses, language.
export const shared = window.__NORV_SHARED__;
export const links = shared ? shared.links : undefined;
export const auth = shared ? shared.auth : undefined;

export let isTop = true;
try {
  isTop = window.top === window;
} catch (e) { /* a detached frame */ }

export const native = window.__NORV_NATIVE__;
export const canInvoke = !!(native && native.core && typeof native.core.invoke === 'function');
export function invoke(command, args) {
  if (!canInvoke) return Promise.reject(new Error('[Norv] native bridge unavailable'));
  return native.core.invoke(command, args);
}
export const ignore = () => {};

export const FRAME_MESSAGE = 'norv:frame-external-link';
export const OPENABLE_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

export function getDesktopPlatform() {
  return links.platformText();
}
export const isMac = () => /mac/i.test(getDesktopPlatform());
export function isNonMacDesktop() {
  return /win|linux/i.test(getDesktopPlatform());
}
export function config() {
  return links.pageConfig();
}
export function hasImmersiveHeader(cfg) {
  const c = cfg && typeof cfg === 'object' ? cfg : config();
  return isMac() ? c.hide_title_bar === true : c.hide_window_decorations === true;
}

export function parse(text, base) {
  try {
    return base === undefined ? new URL(text) : new URL(text, base);
  } catch (e) {
    return null;
  }
}
export const isWeb = (address) => !!address && (address.protocol === 'http:' || address.protocol === 'https:');
const hasHost = (address) => address.host !== '';
export function sameOrigin(a, b) {
  return !!a && !!b && hasHost(a) && a.protocol === b.protocol && a.host === b.host;
}
// The page's address without its query and fragment.
export function pageBase() {
  const base = parse(window.location.href);
  if (!base) return window.location.href;
  base.search = '';
  base.hash = '';
  return base.href;
}
export function errorText(error) {
  return error && typeof error === 'object' && 'message' in error ? String(error.message) : String(error);
}

export function getUserLanguage() {
  return navigator.language || navigator.userLanguage;
}
export function isChineseLanguage(language) {
  const lang = language === undefined ? getUserLanguage() : language;
  return !!lang && (String(lang).startsWith('zh') || /CN|TW|HK/.test(String(lang)));
}
