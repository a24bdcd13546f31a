// The six themes by id, their names, and the one in force.
export const THEMES = Object.freeze(['classic', 'win10', 'win10d', 'gnome', 'gnomed', 'gnomeg']);
const DEFAULT_THEME = 'gnomeg';
export const themeLabels = Object.freeze({
  classic: 'Classic',
  win10: 'Windows 10 (Light)',
  win10d: 'Windows 10 (Dark)',
  gnome: 'GNOME (Light)',
  gnomed: 'GNOME (Dark)',
  gnomeg: 'GNOME (Gray)',
});

export let THEME = DEFAULT_THEME;
export function setCurrentTheme(id) {
  THEME = id;
}
