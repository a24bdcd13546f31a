// The view: its size in logical pixels, which the pixel grid sets on every
// resize (picture/grid.js) and the simulation reads to aim the pointer and to
// place things just outside the view; and the View setting, how far down the
// view the skier sits, with the margins that other systems use to decide what
// counts as near the screen.
import { storeGet } from './storage.js';
import { readViewPercent } from './keys.js';

// ---- size (set by the pixel grid) ----
export let cssPixelScale = 2;
export let DPR = 1;
export let backingScale = 2;
export let fullViewW = 1;
export let viewW = 1;
export let viewH = 1;

export function setViewSize(size) {
  ({ DPR, cssPixelScale, backingScale, fullViewW, viewW, viewH } = size);
}

// ---- the View setting ----

// The skier's height on the screen as a fraction of the view height.
export let viewFraction = 0.3;

export function setViewFraction(v) {
  viewFraction = Math.min(0.9, Math.max(0.1, v));
}

// Stored as an integer percentage, 10 to 90; anything else reads as 30.
export function loadViewSetting() {
  viewFraction = readViewPercent(storeGet('murloski-vpos')) / 100;
}

// Never less than 30 % of the view above the skier and 70 % below.
export const VTOP = () => Math.max(0.3, viewFraction);
export const VBOT = () => Math.max(0.7, 1 - viewFraction);
