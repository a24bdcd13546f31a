// Achievements, the per-step checks that unlock them, and the worn items as
// the figures and the simulation ask for them (through core/progression.js).
import { DEFAULT_SKI } from '../core/gear.js';

export function unlock() {}
export function isUnlocked() { return false; }
export function loadAchievementTable() {}

// Per play step, after play has kept the run's top speed and air time
// (play/report.js): the distance, speed, style, hop, climb and avalanche
// checks.
export function checkAch() {}
export function renderAch() {}
// The Gear panel: its lists, and the sub-tab (skis or snowboards) that
// follows the worn ski when the panel opens.
export function renderScarves() {}
export function gearSubTabForSki() {}
// The secret-word row of the Settings panel (field "cdi", message "cdm").
export function redeemCode() {}
// The equipped ski's colour spec.
export function skiCol() { return DEFAULT_SKI; }
// The worn pieces as the figures draw them; nothing is worn until the item
// tables exist. An accessory spec is the item's two colours [main, second]
// with at most one mark set on the array: acc (the item id), mask, snork or
// belt; with no mark it is a scarf.
export function scarfCol() { return null; }
export function hxCol() { return null; }
export function SCS(body) { return body ? [body] : []; }
export function hatOn() { return null; }
// Whether the worn body or head accessory is `id` and usable.
export function accessoryOn() { return false; }
