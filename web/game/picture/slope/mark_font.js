// The lettering painted on the snow: distance marks and the finish banners.
// Glyphs are five rows tall, "#" ink and "." blank.
const MKG = {
  0: ['###', '#.#', '#.#', '#.#', '###'],
  1: ['.#.', '##.', '.#.', '.#.', '###'],
  2: ['###', '..#', '###', '#..', '###'],
  3: ['###', '..#', '###', '..#', '###'],
  4: ['#.#', '#.#', '###', '..#', '..#'],
  5: ['###', '#..', '###', '..#', '###'],
  6: ['###', '#..', '###', '#.#', '###'],
  7: ['###', '..#', '.#.', '.#.', '.#.'],
  8: ['###', '#.#', '###', '#.#', '###'],
  9: ['###', '#.#', '###', '..#', '###'],
  m: ['.....', '####.', '#.#.#', '#.#.#', '#.#.#'],
  W: ['#...#', '#...#', '#.#.#', '##.##', '#...#'],
  I: ['###', '.#.', '.#.', '.#.', '###'],
  N: ['#..#', '##.#', '#.##', '#..#', '#..#'],
  E: ['###', '#..', '##.', '#..', '###'],
  R: ['##.', '#.#', '##.', '#.#', '#.#'],
};

// Labels met so far; bounded by the marks along the lanes.
const MKC = new Map();

// The label's five text rows, glyphs joined by one blank column; characters
// the font lacks are left out.
export function markBits(label) {
  let rows = MKC.get(label);
  if (rows) return rows;
  const glyphs = [...label].map((ch) => MKG[ch]).filter(Boolean);
  rows = Object.freeze([0, 1, 2, 3, 4].map((r) => glyphs.map((g) => g[r]).join('.')));
  MKC.set(label, rows);
  return rows;
}

// Calls ink(column, row) for every inked cell of the label.
export function eachInk(label, ink) {
  const rows = markBits(label);
  for (let r = 0; r < 5; r++) {
    const row = rows[r];
    for (let c = 0; c < row.length; c++) if (row.charCodeAt(c) === 35) ink(c, r);
  }
}
