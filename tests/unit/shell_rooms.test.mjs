import { test } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkRooms } from '../../src/check_rooms.mjs';

const srcDir = fileURLToPath(new URL('../../src', import.meta.url));

// The shell's sources copied aside with extra include lines planted in them.
function problemsWith(planted) {
  const dir = mkdtempSync(join(tmpdir(), 'shell-rooms-'));
  try {
    cpSync(srcDir, dir, { recursive: true });
    for (const [file, line] of planted) appendFileSync(join(dir, file), `\n${line}\n`);
    return checkRooms(dir);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

test('the shell as it stands: includes run one way', () => {
  assert.deepEqual(problemsWith([]), []);
});

test('a planted include against the rooms fails with the offending include', () => {
  const cases = [
    ['commands/small_commands.cpp', '#include "startup/startup_values.h"',
      'commands/small_commands.cpp includes startup/startup_values.h: commands may include only windows, downloads, state, shell, permissions, assets, inject, config, util'],
    ['permissions/permissions.cpp', '#include "shell/page_bridge.h"',
      'permissions/permissions.cpp includes shell/page_bridge.h: permissions may include only assets, config, util'],
    ['util/log.cpp', '#include "config/config.h"',
      'util/log.cpp includes config/config.h: util may include nothing outside itself'],
    ['shell/window_state.h', '#include "shell/gtk/gtk_app.h"',
      'shell/window_state.h includes shell/gtk/gtk_app.h: shell may include only permissions, assets, inject, config, util'],
    ['windows/popups.cpp', '#include "main.cpp"',
      'windows/popups.cpp includes main.cpp: nothing in a room may include the top-level files'],
    ['state/shared_state.h', '#include <gtk/gtk.h>',
      'state/shared_state.h includes <gtk/gtk.h>: GTK, GLib and WebKit only in shell/gtk'],
    ['shell/page_bridge.h', '#include <glib.h>',
      'shell/page_bridge.h includes <glib.h>: GTK, GLib and WebKit only in shell/gtk'],
  ];
  for (const [file, line, expected] of cases) {
    const problems = problemsWith([[file, line]]);
    assert.deepEqual(problems, [expected], file);
  }
});

test('the GTK backend may include the toolkit and the layer above it', () => {
  assert.deepEqual(problemsWith([['shell/gtk/gtk_tray.cpp', '#include <webkit2/webkit2.h>\n#include "shell/page_bridge.h"']]), []);
});
