// A track's body read as a stream into one buffer of the announced length,
// in a worker where the page can start one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { resolveObjectURL } from 'node:buffer';
import { readBody, fetchBody } from '../../web/game/sound/tracks.js';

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

// Workers that run the page's own worker source (taken back from its blob
// address) with a fetch of their own, and one that cannot run at all.
// Messages cross with the transfer a real worker makes.
const served = new Map();
class RunningWorker {
  static made = 0;

  constructor(url) {
    RunningWorker.made += 1;
    this.ready = resolveObjectURL(url).text().then((source) => {
      const run = new Function('postMessage', 'fetch', `let onmessage; ${source}; return (data) => onmessage({ data });`);
      const post = (data, transfer = []) => setImmediate(() => this.onmessage?.({ data: structuredClone(data, { transfer }) }));
      return run(post, async (address) => served.get(address)());
    });
  }

  postMessage(data) {
    this.ready.then((deliver) => setImmediate(() => deliver(data)));
  }

  terminate() {}
}
class BrokenWorker {
  constructor() {
    setImmediate(() => this.onerror?.({ message: 'blocked', preventDefault() {} }));
  }

  postMessage() {}

  terminate() {}
}

test('a track is read in a worker, on the page when no worker runs, and a refused file fails either way', async () => {
  const pieces = [[1, 2, 3], [4], [5, 6, 7, 8]];
  globalThis.location = { href: 'http://game.test/game.html' };
  served.set('http://game.test/t.wav', () => responseOf(pieces, 8));
  served.set('http://game.test/gone.wav', () => new Response('no', { status: 404 }));
  globalThis.fetch = async (file) => served.get(new URL(file, location.href).href)();
  try {
    for (const [label, WorkerClass] of [['worker', RunningWorker], ['no worker', BrokenWorker]]) {
      globalThis.Worker = WorkerClass;
      assert.deepEqual([...new Uint8Array(await fetchBody('t.wav'))], [1, 2, 3, 4, 5, 6, 7, 8], label);
      await assert.rejects(fetchBody('gone.wav'), /gone\.wav: HTTP 404/, label);
    }
    assert.equal(RunningWorker.made, 2, 'both reads of the first pass ran in workers');
  } finally {
    delete globalThis.Worker;
    delete globalThis.location;
    delete globalThis.fetch;
  }
});
