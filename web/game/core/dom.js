// Small helpers for the page's own elements.
export const byId = (id) => document.getElementById(id);

export function show(el, display = 'block') {
  if (el) el.style.display = display;
}
export function hide(el) {
  if (el) el.style.display = 'none';
}
export function isShown(el) {
  return !!el && el.style.display !== 'none' && el.style.display !== '';
}

// Makes an element with an id, class list and optional role.
export function makeEl(tag, id, className, role) {
  const el = document.createElement(tag);
  if (id) el.id = id;
  if (className) el.className = className;
  if (role) el.setAttribute('role', role);
  return el;
}

// Digit grouping with commas: 12345 -> "12,345".
export function group(n) {
  return String(Math.trunc(n)).replace(/\B(?=(\d{3})+(?!\d))/g, ',');
}
