// What flies over the slope under gravity (rocks, puffs, gibs, chips,
// debris), and lists whose order does not matter.

// One step of flight: gravity on the upward speed, then the move.
export function fall(p, gravity, dt) {
  p.vh -= gravity * dt;
  p.x += p.vx * dt;
  p.y += p.vy * dt;
  p.height += p.vh * dt;
}

// Removes item i by moving the last one into its place.
export function removeAt(list, i) {
  list[i] = list[list.length - 1];
  list.pop();
}
