// The style injector: adds CSS to a page, also where the page's content
// security policy blocks style elements (a constructable sheet then).
(function () {
  'use strict';
  const INJECT_STYLE_KEY = '__NORV_INJECT_STYLE__';
  if (typeof window[INJECT_STYLE_KEY] === 'function') return;

  const adoptedSheetsById = new Map();

  // Comments, strings and escapes are skipped; at-keywords are decoded, so an
  // escaped or upper-case @import counts while one in a comment does not.
  const HEX_ESCAPE = '\\\\[0-9a-f]{1,6}[\\t\\n\\f\\r ]?';
  const CHAR_ESCAPE = '\\\\[^\\n\\r\\f]';
  const TOKEN = new RegExp(
    '\\/\\*[\\s\\S]*?(?:\\*\\/|$)' +
    '|"(?:\\\\[\\s\\S]|[^"\\\\])*"' +
    "|'(?:\\\\[\\s\\S]|[^'\\\\])*'" +
    '|' + HEX_ESCAPE + '|' + CHAR_ESCAPE +
    '|@((?:[a-z0-9_\\-\\u0080-\\uffff]|' + HEX_ESCAPE + '|' + CHAR_ESCAPE + ')+)',
    'gi');

  function decodeEscapes(name) {
    return name.replace(new RegExp(HEX_ESCAPE + '|' + CHAR_ESCAPE, 'gi'), (escape) => {
      const hex = /^\\([0-9a-f]{1,6})/i.exec(escape);
      if (!hex) return escape.slice(1);
      const code = parseInt(hex[1], 16);
      return code === 0 || code > 0x10ffff ? '\ufffd' : String.fromCodePoint(code);
    });
  }

  function containsImport(css) {
    TOKEN.lastIndex = 0;
    let match;
    while ((match = TOKEN.exec(css)) !== null) {
      if (match[1] !== undefined && decodeEscapes(match[1]).toLowerCase() === 'import') return true;
      if (match[0] === '') TOKEN.lastIndex += 1;
    }
    return false;
  }

  function adoptSheet(css, id) {
    try {
      if (typeof CSSStyleSheet !== 'function' || !('adoptedStyleSheets' in document)) return null;
      if (containsImport(css)) return null;
      const sheet = new CSSStyleSheet();
      sheet.replaceSync(css);
      document.adoptedStyleSheets = [...document.adoptedStyleSheets, sheet];
      if (!document.adoptedStyleSheets.includes(sheet)) return null;
      if (id) adoptedSheetsById.set(id, sheet);
      return sheet;
    } catch (e) {
      return null;
    }
  }

  function injectStyle(css, id) {
    if (id) {
      const existing = document.getElementById(id);
      if (existing) return existing;
      const adopted = adoptedSheetsById.get(id);
      if (adopted) {
        try {
          if (document.adoptedStyleSheets.includes(adopted)) return adopted;
        } catch (e) { /* forget it below */ }
        adoptedSheetsById.delete(id);
      }
    }
    const style = document.createElement('style');
    if (id) style.id = id;
    style.textContent = css;
    const parent = document.head || document.body || document.documentElement;
    if (parent) parent.appendChild(style);
    if (style.sheet) return style;
    const sheet = adoptSheet(css, id);
    if (sheet) {
      style.remove();
      return sheet;
    }
    return style;
  }

  window[INJECT_STYLE_KEY] = injectStyle;
})();
