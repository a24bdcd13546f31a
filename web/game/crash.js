// The crash and the tumble that follows it.
export function crash() {}
export function crashStep() {}
