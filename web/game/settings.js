// Run settings (Turbo Mode, weather, control style...).
export let TURBO = false;
export let SMOOTH = false;
export function loadRunSettings() {}
