// Which power the player being stepped can use: fire breath, the chainsaw
// and its charges, rocks, and the kippah that keeps fire breath back.
import { currentRun, latches, kit } from '../core/state.js';
import { POWER, HEAD_ACC } from '../core/items.js';
import { progression } from '../core/progression.js';

// Chainsaw charges per run.
export const SAWMAX = 5;

const power = () => kit.gear[POWER];

export function kippahOn() {
  return kit.gear[HEAD_ACC] === 'kippah' && progression.accessoryOn('kippah');
}
export function flameOk() {
  return power() === 'flame' && progression.isUnlocked('pyro') && !kippahOn();
}
export function sawOk() {
  return power() === 'saw' && progression.isUnlocked('tolvar');
}
export function snowOk() {
  return power() === 'snow' && progression.isUnlocked('far');
}
export function beerOn() {
  return power() === 'beer';
}
// Fire breath equipped and earned, but the kippah is worn.
export const kosherBlock = () => progression.kosherBlock();

export function sawLeft() {
  return Math.max(0, SAWMAX - (currentRun.sawUsed || 0));
}
export function sawLive() {
  return sawOk() && sawLeft() > 0;
}
// Spends one charge; the trigger is let go with the last. Returns the
// charges left.
export function sawUse() {
  currentRun.sawUsed = (currentRun.sawUsed || 0) + 1;
  const left = sawLeft();
  if (left <= 0) latches.firing = false;
  return left;
}
