// Fire breath, the chainsaw, thrown snow, burning signs, rain and drunkenness.
import { currentRun } from '../core/state.js';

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
// Chainsaw charges per run, and those left in the current run.
export const SAWMAX = 5;
export function sawLeft() { return Math.max(0, SAWMAX - (currentRun.sawUsed || 0)); }
export function eyeNo() { return false; }
// How far the can is raised while drinking, 0 to 1.
export let beerUp = 0;
export function kosherTry() {}
export function throwSnow() {}
