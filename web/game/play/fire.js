// Fire breath, the chainsaw, thrown snow, burning signs, rain and drunkenness.
export function beerStep() {}
export function fireStep() {}
export function sawStep() {}
export function snowStep() {}
export function signStep() {}
export function rainStep() {}
export function clearDrunk() {}
export function isDrunk() { return false; }
export function flameOk() { return false; }
export function sawOk() { return false; }
export function snowOk() { return false; }
export function sawLive() { return false; }
export function eyeNo() { return false; }
// How far the can is raised while drinking, 0 to 1.
export let beerUp = 0;
export function kosherTry() {}
export function throwSnow() {}
