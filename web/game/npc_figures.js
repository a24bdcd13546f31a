// The computer skiers' figures. Nothing is drawn for them yet.
export function npcDraw(npc, x, y) {}
