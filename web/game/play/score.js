// The score of a run and the time display, in integer hundredths so that
// halves round the same way on every machine.
import { unitsPerMetre } from '../world/constants.js';

// Nudge against binary fractions just below a half (0.5 stored as 0.4999...).
const EPS = 1e-7;

export function runDistance(run) {
  return Math.floor(Math.max(run.y, run.maxY) / unitsPerMetre);
}

// `RunScore` {dist, pts, avg, mult, total}.
export function runScore(run) {
  const dist = runDistance(run);
  const pts = Math.trunc(run.style);
  const avg = run.runTime > 0 ? dist / run.runTime : 0;
  const ratio = Math.max(0, Math.min(1, (avg - 20) / 22));
  const multHundredths = 100 + Math.floor(ratio * 100 + 0.5 + EPS);
  const total = Math.floor(((dist + pts) * multHundredths + 50) / 100);
  return { dist, pts, avg, mult: multHundredths / 100, total };
}

// Minutes, ":", and seconds with two decimals padded to five characters.
export function formatTime(t) {
  const hundredths = Math.max(0, Math.floor((Number(t) || 0) * 100 + 0.5 + EPS));
  const minutes = Math.floor(hundredths / 6000);
  const rest = hundredths % 6000;
  const secs = String(Math.floor(rest / 100)).padStart(2, '0');
  const frac = String(rest % 100).padStart(2, '0');
  return `${minutes}:${secs}.${frac}`;
}

// v with n decimals, halves rounded up.
export function fixed(v, n) {
  const scale = 10 ** n;
  return (Math.floor(v * scale + 0.5 + EPS) / scale).toFixed(n);
}
