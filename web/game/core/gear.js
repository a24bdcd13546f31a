// The ski set-ups a player can wear, as far as the simulation needs them: the
// default skis and whether a set-up is a snowboard. The figures draw the rest
// (picture/figures/boards.js).
export const DEFAULT_SKI = '#2f6fe0';

export function isSurf(spec) {
  return typeof spec === 'string' && spec.startsWith('surf');
}
