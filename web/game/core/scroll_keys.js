// Reading a long list by the keyboard. A list of text alone (no control in
// it) gives Tab nothing to stop at, so a panel that scrolls over it would be
// read by a mouse wheel only: such a list takes the focus itself, and while
// it has it the arrow keys, Page Up and Page Down, Home and End scroll what
// holds it. The menu keys keep the arrows from their default everywhere (they
// steer and start runs), and the engines differ on which box the others would
// scroll, so the list scrolls by itself.

// The boxes that scroll `el` into and out of sight, nearest first: those
// that scroll their content up and down and have more of it than they show.
export function scrollers(el) {
  const boxes = [];
  for (let p = el.parentElement; p && p !== document.body; p = p.parentElement) {
    if (/auto|scroll/.test(getComputedStyle(p).overflowY) && p.scrollHeight > p.clientHeight + 1) boxes.push(p);
  }
  return boxes;
}

// One press of an arrow key, in the box's own pixels, as the engines scroll.
const LINE = 40;

// Where a key takes the box's scroll position, or null for a key it leaves.
function target(key, box) {
  const page = Math.max(LINE, box.clientHeight - LINE);
  switch (key) {
    case 'ArrowDown': return box.scrollTop + LINE;
    case 'ArrowUp': return box.scrollTop - LINE;
    case 'PageDown': return box.scrollTop + page;
    case 'PageUp': return box.scrollTop - page;
    case 'Home': return 0;
    case 'End': return box.scrollHeight;
    default: return null;
  }
}

// `keyScrolled(list, name)`: makes `list` a stop of Tab named `name`, drawn
// with the theme's focus (class "keylist"), that scrolls its box by the keys.
export function keyScrolled(list, name) {
  list.tabIndex = 0;
  list.classList.add('keylist');
  list.setAttribute('role', 'region');
  list.setAttribute('aria-label', name);
  list.addEventListener('keydown', (e) => {
    if (e.target !== list || e.ctrlKey || e.altKey || e.metaKey || e.shiftKey) return;
    const box = scrollers(list)[0];
    const to = box ? target(e.key, box) : null;
    if (to === null) return;
    e.preventDefault();
    box.scrollTop = Math.max(0, Math.min(to, box.scrollHeight - box.clientHeight));
  });
  return list;
}
