// The panels that progression keeps up to date. The panel modules fill these
// entries when they are connected; until then (and in node tests) a refresh
// does nothing, so the logic below the panels never imports them.
export const views = Object.seal({
  renderAch: () => {},
  renderScarves: () => {},
  renderFlags: () => {},
  renderProf: () => {},
  renderHS: () => {},
  // the Gear panel's Skis or Snowboards sub-tab follows the worn ski
  gearSubTabForSki: () => {},
  // a message on the Profiles panel for 3.5 s
  profMsg: () => {},
});
