// Run settings (Turbo Mode, weather, control style...).
export let TURBO = false;
export let SMOOTH = false;
export function loadRunSettings() {}

// Weather, light and scenery switches of the Run Settings.
export let FOG = false;
export let RAIN = false;
export let NIGHT = false;
export let auroraMode = 'auto';
export let SWAY = true;

export function setSceneSettings({ fog = FOG, rain = RAIN, night = NIGHT, aurora = auroraMode, sway = SWAY }) {
  FOG = !!fog;
  RAIN = !!rain;
  NIGHT = !!night;
  auroraMode = aurora === 'on' || aurora === 'off' ? aurora : 'auto';
  SWAY = !!sway;
}
