// Keyboard, pointer and gamepad input of the run.
export function attachInput() {}
export function padPoll() {}
// Forgets the previous buttons of a player's gamepad, so a held button does
// not count as a new press in the next run.
export function padForget() {}
