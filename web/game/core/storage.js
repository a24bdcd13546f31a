// The one guarded gate to local storage. The store can be missing, throw on
// access (privacy modes, a full quota) or hold text that another version or a
// curious user wrote, so every read has a default and every write may fail
// without the game noticing.

function backing() {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

// Stored text of a key, or `fallback` when missing or unreadable.
export function storeGet(key, fallback = null) {
  try {
    const value = backing()?.getItem(key);
    return typeof value === 'string' ? value : fallback;
  } catch {
    return fallback;
  }
}

// Stores text; returns whether the store took it.
export function storeSet(key, text) {
  try {
    const store = backing();
    if (!store) return false;
    store.setItem(key, String(text));
    return true;
  } catch {
    return false;
  }
}

export function storeRemove(key) {
  try {
    backing()?.removeItem(key);
  } catch { /* the value simply stays */ }
}

// Parsed JSON of a key, or `fallback` when missing, unreadable or not JSON.
export function storeGetJSON(key, fallback = null) {
  const text = storeGet(key);
  if (text === null) return fallback;
  try {
    return JSON.parse(text);
  } catch {
    return fallback;
  }
}

export function storeSetJSON(key, value) {
  return storeSet(key, JSON.stringify(value));
}

// Every stored key, in the store's own order; empty when it cannot be read.
export function storeKeys() {
  const keys = [];
  try {
    const store = backing();
    if (!store) return keys;
    for (let i = 0; i < store.length; i++) {
      const key = store.key(i);
      if (typeof key === 'string') keys.push(key);
    }
  } catch { /* an unreadable store has no keys to offer */ }
  return keys;
}
