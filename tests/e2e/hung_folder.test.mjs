// The web data folder on a file system that has stopped taking data, as on
// a hung network mount: it shows what the folder held but holds every new
// file, write and change unanswered. Start-up must not wait on it.
import { test } from 'node:test';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { startShell, probeShell, freshHome, findWindow } from '../support/shell.mjs';

const hungFolder = process.env.NORV_HUNG_FOLDER ?? 'build/tests/norv_hung_folder';

// unshare's arguments that lay the hung file system over `folder` for
// `then` alone (a mount namespace of its own), the pid of its server written
// to `pidFile`, and then run `then`.
const mountHung = (folder, pidFile, then) => ['-m', 'sh', '-c', '"$1" "$2" "$3" && exec "$0"', then, hungFolder, folder,
  pidFile];

// Ends the hung file system whose server's pid is in `pidFile`: what it
// held fails, and nothing waits on it any more.
function endHung(pidFile) {
  if (existsSync(pidFile)) process.kill(Number(readFileSync(pidFile, 'utf8')), 'SIGKILL');
}

// Why such a folder cannot be made here, or '' where it can.
function cannotHang() {
  if (!hungFolder || !existsSync(hungFolder)) return 'the hung file system was not built, as libfuse3 is missing';
  if (process.getuid() !== 0) return 'mounting a file system for the shell alone needs root';
  if (!existsSync('/dev/fuse')) return 'there is no /dev/fuse';
  const home = freshHome();
  const pidFile = join(home, 'pid');
  mkdirSync(join(home, 'folder'));
  const tried = spawnSync('unshare', mountHung(join(home, 'folder'), pidFile, 'true'), { encoding: 'utf8', timeout: 30000 });
  endHung(pidFile);
  return tried.status === 0 ? '' : `no FUSE file system can be mounted: ${tried.stderr.trim() || tried.error}`;
}

test('a web data folder that has stopped taking data, as on a hung network mount: the main window shows, and SIGTERM ends the program, run after run', async (t) => {
  const why = cannotHang();
  if (why) {
    t.skip(why);
    return;
  }
  // The folder as a run leaves it: the engine reads what it keeps there
  // before it shows a page, and waits for it.
  const home = freshHome();
  const used = startShell({ home, probe: '1' });
  try {
    await used.waitForLine(/^load finished norv norv:\/\/localhost\/index\.html/);
  } finally {
    await used.stop();
  }
  // Two runs, one after the other, on one mount that stays hung: what the
  // first leaves waiting there must not hold the second.
  const pidFile = join(home, 'hung-folder.pid');
  const runs = join(home, 'run');
  const twoRuns = '"$1" "$2" "$3" || exit 9\nfor run in 1 2; do "$0" & echo $! > "$4.$run"; wait $!; echo "run $run ended $?"; done';
  const shell = startShell({ home, executable: 'unshare',
    args: ['-m', 'sh', '-c', twoRuns, probeShell, hungFolder, join(home, 'config', 'Murlo Varnek'), pidFile, runs] });
  try {
    for (const run of [1, 2]) {
      findWindow('Murlo Varnek', 60);
      const pid = Number(readFileSync(`${runs}.${run}`, 'utf8'));
      process.kill(pid, 'SIGTERM');
      await shell.waitForLine(new RegExp(`^run ${run} ended 0$`), 15000);
    }
  } finally {
    endHung(pidFile);
    // A run that has not ended is ended with the test (only one that has
    // not: an ended one's number may be another process's by now).
    for (const run of [1, 2]) {
      const started = `${runs}.${run}`;
      if (existsSync(started) && !shell.lines.some((l) => l.text.startsWith(`run ${run} ended`))) {
        try { process.kill(Number(readFileSync(started, 'utf8')), 'SIGKILL'); } catch { /* gone */ }
      }
    }
    await shell.stop();
  }
});
