// Stateless integer hashing: the only source of the world's repeatable
// randomness.

// A number in [0, 1) from three integers, each taken modulo 2^32.
export function hash(a, b, c) {
  let h = (Math.imul(a | 0, 374761393) + Math.imul(b | 0, 668265263) + Math.imul(c | 0, 1274126177)) | 0;
  h = Math.imul(h ^ (h >>> 13), 1274126177);
  return ((h ^ (h >>> 16)) >>> 0) / 4294967296;
}

// 32-bit FNV-1a over the text's character codes, as a signed integer.
export function strSeed(text) {
  let h = 2166136261 | 0;
  for (let i = 0; i < text.length; i++) h = Math.imul(h ^ text.charCodeAt(i), 16777619);
  return h | 0;
}
