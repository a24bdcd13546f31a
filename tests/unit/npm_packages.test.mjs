import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));

// npm 11 runs a dependency's install scripts only where package.json allows
// them, and ends every install (the setup's too) with a warning naming the
// others; this is the list that warning prints. An npm without the command
// runs every install script and warns of none.
test('every installed package with an install script is allowed to run it', (t) => {
  const ls = spawnSync('npm', ['install-scripts', 'ls'], { cwd: root, encoding: 'utf8' });
  if (ls.status !== 0 && /Unknown command/.test(ls.stdout + ls.stderr)) {
    t.skip('this npm runs every install script');
    return;
  }
  assert.equal(ls.status, 0, ls.stderr);
  assert.doesNotMatch(ls.stdout + ls.stderr, /not yet covered/, ls.stdout);
});
