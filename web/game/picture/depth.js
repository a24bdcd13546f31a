// The depth list of a view: the upright things of the slope, put in any
// order with the y of their foot and drawn from the top down, so that what
// stands lower in the picture covers what stands behind it. Entries are
// pooled, so a frame allocates no list items: sort y, the order of insertion
// (ties keep it), a painter and its four arguments.
const pool = [];
const depth = [];

export function put(y, fn, a, b, c, d) {
  let e = pool[depth.length];
  if (!e) {
    e = { y: 0, seq: 0, fn: null, a: null, b: null, c: null, d: null };
    pool.push(e);
  }
  e.y = y;
  e.seq = depth.length;
  e.fn = fn;
  e.a = a;
  e.b = b;
  e.c = c;
  e.d = d;
  depth.push(e);
}

const bySortY = (p, q) => p.y - q.y || p.seq - q.seq;

// Draws the entries put since the last call, from the top down, and empties
// the list.
export function drawDepthList() {
  depth.sort(bySortY);
  for (let i = 0; i < depth.length; i++) {
    const e = depth[i];
    e.fn(e.a, e.b, e.c, e.d);
  }
  for (let i = 0; i < depth.length; i++) depth[i].a = depth[i].b = depth[i].c = depth[i].d = null;
  depth.length = 0;
}
