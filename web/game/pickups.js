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
export function thunderInit() {}
