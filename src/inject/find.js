// Find in page, for windows that enable it: a small panel with a search
// field, a match counter and previous, next and close buttons; matches are
// highlighted (custom highlights where the engine has them, marks
// elsewhere) and the current one is scrolled into view.
(function () {
  'use strict';
  if (window.__NORV_FIND_SCRIPT__) return;
  window.__NORV_FIND_SCRIPT__ = true;

  const PANEL_ID = 'norv-find-panel';
  const STYLE_ID = 'norv-find-style';
  const MARK_ATTR = 'data-norv-find';
  const ACTIVE_ATTR = 'data-norv-find-active';
  const MATCH_HIGHLIGHT = 'norv-find-match';
  const ACTIVE_HIGHLIGHT = 'norv-find-active';
  const MAX_MATCHES = 1000;
  const SEARCH_DEBOUNCE_MS = 120;
  const SKIPPED_TAGS = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'INPUT', 'TEXTAREA', 'SELECT', 'OPTION']);

  const config = window.norvConfig;
  const enabled = !!config && typeof config === 'object' && config.enable_find === true;

  let panel = null;
  let input = null;
  let counter = null;
  let status = null;
  let matches = [];
  let activeIndex = -1;
  let query = '';
  let truncated = false;
  let marks = [];
  let observer = null;
  let pendingSearch = null;
  let isOpen = false;

  function getState() {
    return { enabled, isOpen, query, matchCount: matches.length, activeIndex, truncated };
  }

  const usesHighlights = () => typeof CSS !== 'undefined' && !!CSS.highlights && typeof Highlight === 'function';

  // ---- Style and panel --------------------------------------------------

  const STYLE = `
#${PANEL_ID} { position: fixed; top: 14px; right: 14px; z-index: 2147483647; display: none;
  min-width: 278px; max-width: min(420px, calc(100vw - 28px)); box-sizing: border-box; padding: 8px;
  border: 1px solid rgba(0, 0, 0, 0.14); border-radius: 8px; background: rgba(255, 255, 255, 0.96);
  color: #1f2328; box-shadow: 0 10px 26px rgba(0, 0, 0, 0.18);
  font: 13px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
  -webkit-backdrop-filter: blur(16px); backdrop-filter: blur(16px); }
#${PANEL_ID}[data-visible="true"] { display: flex; align-items: center; gap: 6px; }
#${PANEL_ID} input { flex: 1; min-width: 0; height: 28px; box-sizing: border-box; padding: 0 8px;
  border: 1px solid rgba(0, 0, 0, 0.16); border-radius: 6px; background: #fff; color: #1f2328; outline: none;
  font: inherit; }
#${PANEL_ID} input:focus { border-color: #3b82f6; box-shadow: 0 0 0 2px rgba(59, 130, 246, 0.16); }
#${PANEL_ID} [data-norv-find-counter] { min-width: 42px; color: #5f6b7a; text-align: center; font-size: 12px;
  white-space: nowrap; }
#${PANEL_ID} button { width: 28px; height: 28px; padding: 0; border: none; border-radius: 6px;
  background: transparent; color: #30363d; font-size: 15px; cursor: pointer; }
#${PANEL_ID} button:hover { background: rgba(0, 0, 0, 0.08); }
#${PANEL_ID} [data-norv-find-status] { position: absolute; top: calc(100% + 4px); left: 10px; color: #d1242f;
  font-size: 12px; white-space: nowrap; }
@media (prefers-color-scheme: dark) {
  #${PANEL_ID} { border-color: rgba(255, 255, 255, 0.16); background: rgba(31, 35, 40, 0.94); color: #f0f3f6;
    box-shadow: 0 10px 26px rgba(0, 0, 0, 0.36); }
  #${PANEL_ID} input { border-color: rgba(255, 255, 255, 0.18); background: rgba(255, 255, 255, 0.08); color: #f0f3f6; }
  #${PANEL_ID} [data-norv-find-counter] { color: #b7c0cc; }
  #${PANEL_ID} button { color: #f0f3f6; }
  #${PANEL_ID} button:hover { background: rgba(255, 255, 255, 0.12); }
}
::highlight(${MATCH_HIGHLIGHT}) { background-color: rgba(255, 214, 10, 0.58); }
::highlight(${ACTIVE_HIGHLIGHT}) { background-color: rgba(255, 149, 0, 0.9); }
mark[${MARK_ATTR}] { background-color: rgba(255, 214, 10, 0.58); color: inherit; padding: 0; }
mark[${MARK_ATTR}][${ACTIVE_ATTR}] { background-color: rgba(255, 149, 0, 0.9); }
`;

  function ensureStyle() {
    if (document.getElementById(STYLE_ID)) return;
    const inject = window.__NORV_INJECT_STYLE__;
    if (typeof inject === 'function') {
      inject(STYLE, STYLE_ID);
      return;
    }
    const style = document.createElement('style');
    style.id = STYLE_ID;
    style.textContent = STYLE;
    const parent = document.head || document.body || document.documentElement;
    if (parent) parent.appendChild(style);
  }

  function button(text, label, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.title = label;
    b.setAttribute('aria-label', label);
    b.addEventListener('click', action);
    return b;
  }

  function ensurePanel() {
    ensureStyle();
    if (panel) return;
    panel = document.createElement('div');
    panel.id = PANEL_ID;
    panel.setAttribute('role', 'search');
    panel.setAttribute('aria-label', 'Find in page');
    input = document.createElement('input');
    input.type = 'search';
    input.autocomplete = 'off';
    input.spellcheck = false;
    input.placeholder = 'Find';
    input.setAttribute('aria-label', 'Find in page');
    counter = document.createElement('span');
    counter.setAttribute('data-norv-find-counter', '');
    counter.textContent = '0/0';
    status = document.createElement('span');
    status.setAttribute('data-norv-find-status', '');
    panel.append(input, counter, button('<', 'Find Previous', () => previous()), button('>', 'Find Next', () => next()),
      button('x', 'Close Find', () => close()), status);
    input.addEventListener('input', () => schedule(() => input.value));
    input.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        if (event.shiftKey) previous();
        else next();
      } else if (event.key === 'Escape') {
        close();
      } else {
        return;
      }
      event.preventDefault();
      event.stopPropagation();
    });
    (document.body || document.documentElement).appendChild(panel);
  }

  function updateCounter() {
    if (!counter) return;
    counter.textContent = (activeIndex + 1) + '/' + matches.length + (truncated ? '+' : '');
    status.textContent = query !== '' && matches.length === 0 ? 'No results' : '';
  }

  // ---- Searching --------------------------------------------------------

  function skippedElement(el) {
    if (el === panel) return true;
    if (SKIPPED_TAGS.has(String(el.tagName).toUpperCase())) return true;
    if (el.isContentEditable === true || el.getAttribute('contenteditable') === 'true') return true;
    return el.hidden === true || el.getAttribute('aria-hidden') === 'true';
  }

  function collectMatches(text) {
    const needle = text.toLocaleLowerCase();
    const found = [];
    let cut = false;
    const root = document.body;
    if (needle === '' || !root || typeof document.createTreeWalker !== 'function') return { found, cut };
    const filters = window.NodeFilter || {};
    const SHOW_TEXT = filters.SHOW_TEXT || 4;
    const ACCEPT = filters.FILTER_ACCEPT || 1;
    const REJECT = filters.FILTER_REJECT || 2;
    // One verdict per element and search: the walk meets each ancestor often.
    const verdicts = new Map();
    const skipped = (el) => {
      if (!el || el === root.parentNode) return false;
      if (verdicts.has(el)) return verdicts.get(el);
      const verdict = skippedElement(el) || skipped(el.parentElement);
      verdicts.set(el, verdict);
      return verdict;
    };
    const walker = document.createTreeWalker(root, SHOW_TEXT, {
      acceptNode: (node) => (node.data === '' || skipped(node.parentElement) ? REJECT : ACCEPT),
    });
    const step = Math.max(needle.length, 1);
    // Ranges only for the highlight registry: the document keeps every live
    // range up to date on each change, and marking changes it a lot.
    const withRanges = usesHighlights();
    for (let node = walker.nextNode(); node && !cut; node = walker.nextNode()) {
      const haystack = node.data.toLocaleLowerCase();
      for (let i = haystack.indexOf(needle); i >= 0; i = haystack.indexOf(needle, i + step)) {
        const end = i + needle.length;
        // Lower-casing may have changed the text's length here.
        if (end > node.length) continue;
        let range = null;
        if (withRanges) {
          range = document.createRange();
          range.setStart(node, i);
          range.setEnd(node, end);
        }
        found.push({ node, start: i, end, range, mark: null });
        if (found.length >= MAX_MATCHES) {
          cut = true;
          break;
        }
      }
    }
    return { found, cut };
  }

  function clearHighlights() {
    if (usesHighlights()) {
      CSS.highlights.delete(MATCH_HIGHLIGHT);
      CSS.highlights.delete(ACTIVE_HIGHLIGHT);
    }
    const parents = new Set();
    for (const mark of document.querySelectorAll('[' + MARK_ATTR + ']')) {
      const parent = mark.parentNode;
      if (!parent) continue;
      parent.replaceChild(document.createTextNode(mark.textContent), mark);
      parents.add(parent);
    }
    for (const parent of parents) parent.normalize();
    marks = [];
  }

  function highlightMatches() {
    if (usesHighlights()) {
      CSS.highlights.set(MATCH_HIGHLIGHT, new Highlight(...matches.map((m) => m.range)));
      return;
    }
    // Each node's matches from the last to the first: splitting off one
    // leaves the earlier ones' offsets in the same node.
    for (let i = matches.length - 1; i >= 0; i -= 1) {
      const match = matches[i];
      const mark = document.createElement('mark');
      mark.setAttribute(MARK_ATTR, '');
      try {
        match.node.splitText(match.end);
        const text = match.node.splitText(match.start);
        text.parentNode.replaceChild(mark, text);
        mark.appendChild(text);
        match.mark = mark;
        marks.push(mark);
      } catch (e) { /* a match that cannot be wrapped stays unmarked */ }
    }
    marks.reverse();
  }

  function showActive() {
    const active = matches[activeIndex];
    if (usesHighlights()) {
      if (active) CSS.highlights.set(ACTIVE_HIGHLIGHT, new Highlight(active.range));
      else CSS.highlights.delete(ACTIVE_HIGHLIGHT);
    } else {
      for (const mark of marks) mark.toggleAttribute(ACTIVE_ATTR, !!active && mark === active.mark);
    }
    if (!active) return;
    const target = active.mark || (active.range ? active.range.startContainer : active.node).parentElement;
    if (target && typeof target.scrollIntoView === 'function') target.scrollIntoView({ block: 'center', inline: 'nearest' });
  }

  function observe() {
    if (!document.body || typeof MutationObserver !== 'function') return;
    if (!observer) {
      observer = new MutationObserver((records) => {
        if (!isOpen || query === '') return;
        if (panel && records.every((r) => panel.contains(r.target))) return;
        schedule(() => query);
      });
    }
    observer.observe(document.body, { childList: true, characterData: true, subtree: true });
  }
  function stopObserving() {
    if (observer) observer.disconnect();
  }

  function cancelPendingSearch() {
    clearTimeout(pendingSearch);
    pendingSearch = null;
  }
  function schedule(latest) {
    cancelPendingSearch();
    pendingSearch = setTimeout(() => {
      pendingSearch = null;
      runSearch(latest());
    }, SEARCH_DEBOUNCE_MS);
  }

  function runSearch(text) {
    cancelPendingSearch();
    query = text === undefined ? query : String(text);
    stopObserving();
    clearHighlights();
    if (query === '') {
      matches = [];
      activeIndex = -1;
      truncated = false;
      updateCounter();
    } else {
      const { found, cut } = collectMatches(query);
      matches = found;
      truncated = cut;
      activeIndex = matches.length ? 0 : -1;
      highlightMatches();
      updateCounter();
      showActive();
    }
    if (isOpen) observe();
    return getState();
  }

  // ---- The public functions ---------------------------------------------

  function move(by) {
    if (query === '' && input && input.value !== '') runSearch(input.value);
    if (matches.length === 0) return getState();
    activeIndex = (activeIndex + by + matches.length) % matches.length;
    stopObserving();
    showActive();
    if (isOpen) observe();
    updateCounter();
    return getState();
  }
  function next() {
    return enabled ? move(1) : getState();
  }
  function previous() {
    return enabled ? move(-1) : getState();
  }
  function open() {
    if (!enabled) return getState();
    ensurePanel();
    panel.setAttribute('data-visible', 'true');
    isOpen = true;
    observe();
    requestAnimationFrame(() => {
      input.focus();
      input.select();
    });
    if (input.value !== '') return runSearch(input.value);
    updateCounter();
    return getState();
  }
  function close() {
    if (!enabled) return getState();
    cancelPendingSearch();
    isOpen = false;
    if (panel) panel.removeAttribute('data-visible');
    clearHighlights();
    stopObserving();
    matches = [];
    activeIndex = -1;
    truncated = false;
    updateCounter();
    return getState();
  }
  // Without a text, the last query is searched again.
  function search(text) {
    if (!enabled) return getState();
    const state = runSearch(text);
    if (input) input.value = query;
    return state;
  }

  function getFindShortcutAction(event) {
    if (!enabled || !event) return '';
    if (/macintosh|mac os x/i.test(navigator.userAgent || '')) return '';
    if (!event.ctrlKey || event.metaKey || event.altKey) return '';
    const key = typeof event.key === 'string' ? event.key.toLowerCase() : '';
    if (key === 'f' && !event.shiftKey) return 'open';
    if (key === 'g') return event.shiftKey ? 'previous' : 'next';
    return '';
  }

  const api = { open, close, next, previous, search, getState, getFindShortcutAction };
  window.norvFind = Object.freeze({ ...api });

  if (enabled) {
    // Bubble phase: a site with its own find keeps its shortcut.
    window.addEventListener('keydown', (event) => {
      if (event.defaultPrevented) return;
      const action = getFindShortcutAction(event);
      if (!action) return;
      event.preventDefault();
      api[action]();
    });
  }
})();
