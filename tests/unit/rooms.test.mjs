import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkRooms } from '../../web/check_rooms.mjs';

const gameDir = fileURLToPath(new URL('../../web/game', import.meta.url));

// The game's modules copied aside with extra import lines planted in them.
async function problemsWith(planted) {
  const dir = mkdtempSync(join(tmpdir(), 'rooms-'));
  try {
    cpSync(gameDir, dir, { recursive: true });
    for (const [file, line] of planted) appendFileSync(join(dir, file), `\n${line}\n`);
    return await checkRooms(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('the game as it stands: imports run one way and nothing imports in a circle', async () => {
  assert.deepEqual(await problemsWith([]), []);
});

test('a planted import against the rooms fails with the offending edge', async () => {
  const cases = [
    ['play/physics.js', "import '../ui/hud.js';", 'play/physics.js imports ui/hud.js: play may import only core, world'],
    ['world/lanes.js', "import '../play/score.js';", 'world/lanes.js imports play/score.js: world may import only core'],
    ['core/dom.js', "import '../world/hash.js';", 'core/dom.js imports world/hash.js: core may import nothing outside itself'],
    ['sound/audio.js', "import '../progress/flags.js';", 'sound/audio.js imports progress/flags.js: sound may import only core, world, play'],
    ['picture/walls.js', "import '../main.js';", 'picture/walls.js imports main.js: nothing in a room may import the top-level wiring'],
  ];
  for (const [file, line, expected] of cases) {
    const problems = await problemsWith([[file, line]]);
    assert.ok(problems.includes(expected), `${file}: ${problems.join('; ')}`);
  }
});

test('a planted circle fails, also inside one room', async () => {
  const problems = await problemsWith([
    ['core/random.js', "import './calendar.js';"],
    ['core/calendar.js', "import './random.js';"],
  ]);
  assert.equal(problems.length, 1, problems.join('; '));
  assert.match(problems[0], /^import circle: core\/(calendar|random)\.js -> core\/(random|calendar)\.js -> core\/\1\.js$/);
});
