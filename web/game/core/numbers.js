// Rounding and padding shared by the whole game.

// Nearest integer with halves going up, also for negative values.
export const nearest = (v) => Math.floor(v + 0.5);

// Two digits with a leading zero: 7 -> "07".
export const pad2 = (n) => String(n).padStart(2, '0');
