// The direction check the two room checks share (the game's imports,
// web/check_rooms.mjs; the shell's includes, src/check_rooms.mjs): every edge
// between two rooms against the table of the rooms each room may reach.
//   edges: [from, to] paths; rooms: { room: [rooms it may reach] };
//   roomOf(path): its room, or `top` for the top-level files that may reach
//   anything and that no room may reach;
//   words: { verb: 'imports', base: 'import', topFiles: 'the top-level wiring' }.
// Gives each offending edge as a readable line, sorted, once.
export function againstRooms(edges, rooms, roomOf, top, words) {
  const { verb, base, topFiles } = words;
  const problems = [];
  for (const [from, to] of edges) {
    const a = roomOf(from);
    const b = roomOf(to);
    if (a === b || a === top) continue;
    if (b === top) problems.push(`${from} ${verb} ${to}: nothing in a room may ${base} ${topFiles}`);
    else if (!(a in rooms)) problems.push(`${from} is in an unknown room "${a}"`);
    else if (!(b in rooms)) problems.push(`${from} ${verb} ${to} in an unknown room "${b}"`);
    else if (!rooms[a].includes(b)) {
      const allowed = rooms[a].length ? `only ${rooms[a].join(', ')}` : 'nothing outside itself';
      problems.push(`${from} ${verb} ${to}: ${a} may ${base} ${allowed}`);
    }
  }
  return [...new Set(problems)].sort();
}
