// Fixed places, sizes and limits of the world. One unit is one logical pixel;
// six units make a metre.

export const unitsPerMetre = 6;
const M = unitsPerMetre;

export const XLIM = 7500 * M;
export const XMAX = XLIM - 10;
export const XSAFE = XLIM - 50;
export const clampSafeX = (x) => Math.max(-XSAFE, Math.min(XSAFE, x));

export const CABIN = Object.freeze({ x: -40, y: -8 });
export const CTREE = Object.freeze({ obstacleType: 0, x: 9, y: -20, obstacleKey: 'cabin-tree' });

export const foxY = 20000 * M;
export const beachStart = 100010 * M;
export const seaStart = 100050 * M;
export const boatStart = 100150 * M;
// Trees and dead trees stop standing shortly before the beach.
export const treelineEnd = 100000 * M;

export const cellW = 44;
export const cellH = 64;

export const TREE = 0, DEAD = 1, ROCK = 2, MOGUL = 3, RAMP = 4;
export const obstacleHalfWidths = Object.freeze([9, 9, 9, 8, 13]);

export const greenHalfWidth = 28;
export const blueHalfWidth = 20;
export const liftLaneHalfWidth = 16;
export const laneStart = 5 * M;
export const liftLaneStart = 50 * M;
export const proLaneEnd = 1501 * M;
export const planRowH = 16;
