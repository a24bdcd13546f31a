// The primary pointer button and the pad's square button held down: page-wide
// input that the powers read (input.js sets them).
export let lmbDown = false;
export let padSq = false;
export function setLmbDown(on) { lmbDown = !!on; }
export function setPadSq(on) { padSq = !!on; }
