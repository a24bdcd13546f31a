// Computer skiers on the slope.
export function npcStep() {}
