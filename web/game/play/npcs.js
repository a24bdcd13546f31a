// Computer skiers on the slope.
export function npcStep() {}
export function robotOf() { return false; }
