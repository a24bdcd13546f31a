// What the current profile has unlocked: achievements and the items of the
// secret words, one namespace (`isUnlocked`). Sets, so that only ids that
// were added count, whatever text is asked about.
export const unlockedAchievements = new Set();
export const secretUnlocks = new Set();

export function isUnlocked(id) {
  return unlockedAchievements.has(id) || secretUnlocks.has(id);
}

// An item with no unlock id is free; otherwise its id must be unlocked.
export function usable(item) {
  return !!item && (!item.unlock || isUnlocked(item.unlock));
}
