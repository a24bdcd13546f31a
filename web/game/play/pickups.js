// Pickups, frags, helicopters, birds, thunder and the fox.
export function foxStep() {}
export function rescueWatch() {}
export function heliStep() {}
export function rescueStep() {}
export function grenadeStep() {}
export function thunderStep() {}
export function birdStep() {}
export function pepperStep() {}
export function invStep() {}
export function throwGrenade() {}
export function spawnFireHeli() {}
// The page-wide thunder: countdown to the next, time since the last, its bolt.
export const thunderState = { countdown: 30, sinceLast: 9, bolt: null };
export function thunderInit() {}
