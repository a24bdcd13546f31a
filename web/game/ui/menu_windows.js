// The windows of the overlay that nothing may cover while they are open: the
// panels, the Settings panel's Quit box, and the welcome dialog with its
// Quit box. While any is open the overlay carries the class "menu", under
// which the style sheet lays the pop-up messages and status lines (all of
// them after it in the page) beneath it: a message standing still through a
// pause would hide the Quit box and its "Return to Desktop?". The toast is
// moved clear of the windows instead, so that an achievement is still seen.
import { byId, isShown } from '../core/dom.js';
import { screenRect } from './geometry.js';

const MENU_WINDOWS = ['stp', 'qtw', 'rsp', 'achp', 'hsp', 'thp', 'scp', 'flp', 'crp', 'chp', 'prp', 'wlc', 'wqt'];

const menuOpen = () => MENU_WINDOWS.some((id) => isShown(byId(id)));

// Screen rectangles of the open ones.
export function openMenuRects() {
  const rects = [];
  for (const id of MENU_WINDOWS) {
    const el = byId(id);
    if (!isShown(el)) continue;
    const r = screenRect(el);
    if (r.width > 0 && r.height > 0) rects.push(r);
  }
  return rects;
}

// Marks the overlay as soon as one opens or the last one closes (before the
// next paint, so no click meets the old layers), then calls `onChange`.
export function watchMenus(onChange) {
  const mark = () => {
    byId('ov')?.classList.toggle('menu', menuOpen());
    onChange();
  };
  const observer = new MutationObserver(mark);
  for (const id of MENU_WINDOWS) {
    const el = byId(id);
    if (el) observer.observe(el, { attributes: true, attributeFilter: ['style'] });
  }
  mark();
}
