// The avalanche of Professional runs.
export function avalancheStep() {}
export function avStep() {}
export function avFront() { return -Infinity; }
