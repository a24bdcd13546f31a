// The windows of the overlay that nothing may cover while they are open: the
// panels, the Settings panel's Quit box, and the welcome dialog with its
// Quit box. While any is open the overlay carries the class "menu", under
// which the style sheet lays the pop-up messages and status lines (all of
// them after it in the page) beneath it: a message standing still through a
// pause would hide the Quit box and its "Return to Desktop?". The toast is
// moved clear of the windows instead, so that an achievement is still seen,
// and clear of the start dialog too, or of a run's result with its Restart
// button in the dialog's place: a first crash's achievement hid that button.
import { byId, isShown } from '../core/dom.js';
import { screenRect, isVisible } from './geometry.js';

const MENU_WINDOWS = ['stp', 'qtw', 'rsp', 'achp', 'hsp', 'thp', 'scp', 'flp', 'crp', 'chp', 'prp', 'wlc', 'wqt'];
// The column of the title box and the start dialog, which holds the stats
// panel and the choices with Restart at the end of a run. The style sheet
// shows it at page start, so it counts while it is rendered at all.
const START_COLUMN = 'stk';
// Their showing, hiding and sizing move the start column.
const OVERLAY_PARTS = ['ov', 'stk', 'col', 'sts'];

const menuOpen = () => MENU_WINDOWS.some((id) => isShown(byId(id)));

// Screen rectangles of the open windows, and of the start column while the
// overlay shows it.
export function openMenuRects() {
  const rects = [];
  const add = (el) => {
    const r = screenRect(el);
    if (r.width > 0 && r.height > 0) rects.push(r);
  };
  for (const id of MENU_WINDOWS) {
    const el = byId(id);
    if (isShown(el)) add(el);
  }
  const column = byId(START_COLUMN);
  if (isVisible(column)) add(column);
  return rects;
}

// Marks the overlay as soon as one window opens or the last one closes
// (before the next paint, so no click meets the old layers), then calls
// `onChange`, as the start column's coming, going or moving does too, and a
// scroll of the overlay.
export function watchMenus(onChange) {
  const mark = () => {
    byId('ov')?.classList.toggle('menu', menuOpen());
    onChange();
  };
  const observer = new MutationObserver(mark);
  for (const id of [...MENU_WINDOWS, ...OVERLAY_PARTS]) {
    const el = byId(id);
    if (el) observer.observe(el, { attributes: true, attributeFilter: ['style'] });
  }
  byId('ov')?.addEventListener('scroll', onChange, { passive: true });
  mark();
}
