// Country flags that a player can carry.
export function isFlag() { return false; }
// The Flag panel's grid.
export function renderFlags() {}
