import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';

// Filled in by the real-window tests; for now the executable must exist.
test('the shell executable is built', () => {
  assert.ok(existsSync(process.env.NORV_EXECUTABLE));
});
