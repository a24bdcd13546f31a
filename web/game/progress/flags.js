// Country flags that a player can carry.
export function isFlag() { return false; }
