// The endless seeded slope, computed on demand and never stored.
export * from './constants.js';
export * from './hash.js';
export * from './seed.js';
export * from './raw.js';
export * from './planner.js';
export * from './lanes.js';
export * from './lift.js';
export * from './signs.js';
export * from './obstacles.js';
export * from './path.js';
