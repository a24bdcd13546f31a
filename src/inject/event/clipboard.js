// The clipboard: copying texts, and the keyboard's copy, cut, paste and
// select-all where the web view leaves them to the page.

import { ignore, isNonMacDesktop } from './page.js';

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
export function copyText(text) {
  const clipboard = navigator.clipboard;
  if (!clipboard || typeof clipboard.writeText !== 'function') {
    copyThroughTextArea(text);
    return;
  }
  clipboard.writeText(text).catch(() => copyThroughTextArea(text));
}
export function copyPageAddress() {
  copyText(window.location.href);
}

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
export function handleClipboardShortcut(event) {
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
export function handleClipboardPasteFallback(event) {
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
export function handlePaste() {
  armedPaste = null;
}
