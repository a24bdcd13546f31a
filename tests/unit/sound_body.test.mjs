// A track's body read as a stream into one buffer of the announced length.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readBody } from '../../web/game/sound/tracks.js';

// A response whose body arrives in the given pieces, announcing `length`.
function responseOf(pieces, length) {
  const body = new ReadableStream({
    start(controller) {
      for (const piece of pieces) controller.enqueue(Uint8Array.from(piece));
      controller.close();
    },
  });
  const headers = length === undefined ? {} : { 'Content-Length': String(length) };
  const response = new Response(body, { headers });
  // With a length the body is read as it comes, never gathered at its end.
  if (length > 0) response.arrayBuffer = () => { throw new Error('gathered at the end'); };
  return response;
}

test('the body comes out whole whatever length was announced', async () => {
  const pieces = [[1, 2, 3], [4], [5, 6, 7, 8]];
  const whole = [1, 2, 3, 4, 5, 6, 7, 8];
  for (const [label, length] of [['exact', 8], ['shorter than announced', 20], ['longer than announced', 3], ['none', undefined]]) {
    const bytes = await readBody(responseOf(pieces, length));
    assert.ok(bytes instanceof ArrayBuffer, label);
    assert.deepEqual([...new Uint8Array(bytes)], whole, label);
  }
  assert.equal((await readBody(responseOf([], 0))).byteLength, 0, 'an empty body');
});
