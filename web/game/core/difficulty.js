// The selected difficulty: "normal" (no avalanche) or "pro". Each run copies
// it at its start; the lanes read it for where they end.
export let selectedDiff = 'normal';
// A difficulty chosen by a custom seed during a run waits for the next start.
export let pendingDiff = null;

export function setSelectedDiff(diff) {
  selectedDiff = diff === 'pro' ? 'pro' : 'normal';
}
export function setPendingDiff(diff) {
  pendingDiff = diff === 'pro' || diff === 'normal' ? diff : null;
}

export const DIFF_TEXT = Object.freeze({
  normal: 'Normal: No avalanche. Just you and the slope.',
  pro: 'Professional: An avalanche chases you after 1,500m.',
});
