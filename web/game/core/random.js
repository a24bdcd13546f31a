// The game's one source of randomness: uniform in [0, 1), drawn afresh at each
// use. Only the world is repeatable, through its hash.
export const rnd = () => Math.random();
