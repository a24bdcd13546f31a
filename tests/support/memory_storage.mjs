// A local store for node tests: the Web Storage calls the game makes, kept
// in a Map, so key(i) gives the keys in the order they were first stored.
export class MemoryStorage {
  constructor(entries = {}) {
    this.map = new Map();
    for (const [k, v] of Object.entries(entries)) this.map.set(k, String(v));
  }
  get length() { return this.map.size; }
  key(i) { return [...this.map.keys()][i] ?? null; }
  getItem(k) { return this.map.has(k) ? this.map.get(k) : null; }
  setItem(k, v) { this.map.set(String(k), String(v)); }
  removeItem(k) { this.map.delete(k); }
  clear() { this.map.clear(); }
  json(k) { return JSON.parse(this.getItem(k)); }
}

// A store that refuses every access, as some privacy modes do.
export const throwingStorage = {
  get length() { throw new Error('denied'); },
  key() { throw new Error('denied'); },
  getItem() { throw new Error('denied'); },
  setItem() { throw new Error('quota'); },
  removeItem() { throw new Error('denied'); },
};
