// Screen geometry of the page's zoomed interface elements. Every HUD element,
// pop-up and panel is zoomed by the interface scale `--uis`; a length written
// into one of them is multiplied by that scale, so positions measured on the
// screen are divided by it before they are written back.

// The interface scale, 1 when unset.
export function uiScale() {
  const v = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--uis'));
  return v > 0 ? v : 1;
}

// Engines disagree on what getBoundingClientRect reports for a zoomed
// element: some give screen pixels, others the element's own unzoomed
// pixels. One probe tells which, so rectangles can always be compared in
// screen pixels.
let rectsUnzoomed = null;
function engineReportsUnzoomed() {
  if (rectsUnzoomed !== null) return rectsUnzoomed;
  const probe = document.createElement('div');
  probe.style.cssText = 'position:fixed;left:0;top:0;width:100px;height:1px;zoom:0.5;visibility:hidden;pointer-events:none';
  document.body.appendChild(probe);
  rectsUnzoomed = probe.getBoundingClientRect().width > 75;
  probe.remove();
  return rectsUnzoomed;
}

// The element's zoom factor as its own style sets it.
function zoomOf(el) {
  const z = parseFloat(getComputedStyle(el).zoom);
  return z > 0 ? z : 1;
}

// The element's rectangle in screen pixels.
export function screenRect(el) {
  const r = el.getBoundingClientRect();
  if (!engineReportsUnzoomed()) return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  const z = zoomOf(el);
  return { left: r.left * z, top: r.top * z, right: r.right * z, bottom: r.bottom * z, width: r.width * z, height: r.height * z };
}

// Whether two rectangles overlap by more than a pixel each way.
export function overlaps(a, b) {
  return a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
}

// Rendered at all (neither it nor a parent is display: none).
export function isVisible(el) {
  return !!el && el.getClientRects().length > 0;
}
