// The result screens: what a finished run shows (the overlay's texts and the
// stats panel), the two-player result and the small per-player result panels.
import { currentRun, currentPlayer, playerCount, playerRuns, withP, isBusyMode } from '../core/state.js';
import { byId, show, hide, makeEl, group } from '../core/dom.js';
import { nearest } from '../core/numbers.js';
import { runScore, formatTime, fixed } from '../play/score.js';
import { tsunamiOf } from '../play/run.js';
import { playerName } from '../progress/profiles.js';
import { stopMusic } from '../sound/audio.js';
import { finLayout, stsShow } from './overlay.js';
import { hidePopups } from './popups.js';
import { showWorld } from './start_dialog.js';

const TIMES = '\u00d7';
const CHECK = '\u2713';
const MIDDLE_DOT = ' \u00b7 ';

function tile(className, label, value) {
  const box = makeEl('div', null, className);
  box.append(makeEl('small'), makeEl('b'));
  box.firstChild.textContent = label;
  box.lastChild.textContent = value;
  return box;
}

function row(label, value) {
  const r = makeEl('div', null, 'r');
  r.append(makeEl('span'), makeEl('span'));
  r.firstChild.textContent = label;
  r.lastChild.textContent = value;
  return r;
}

// The stats of `currentRun` as page nodes. Every value is set as text, so a
// stored name or label can never become markup.
export function renderStats(why, tsunami, returnOnly) {
  const run = currentRun;
  const score = runScore(run);
  const body = makeEl('div', null, 'stats');
  body.append(tile(returnOnly ? 'hero sm' : 'hero', 'Score', group(score.total)));
  const sub = makeEl('div', null, 'sub3');
  sub.append(
    tile('', 'Distance', group(score.dist) + 'm'),
    tile('', 'Time', formatTime(run.runTime)),
    tile('', 'Top speed', fixed(run.topSpeed / 6, 1) + 'm/s'),
  );
  body.append(sub);
  const list = makeEl('div', null, 'rl');
  const endedBy = why === 'avalanche' ? (tsunami ? 'Tsunami' : 'Avalanche') : run.endBy || 'Crash';
  list.append(
    row('Ended by', endedBy),
    row('Average speed', fixed(score.avg, 1) + 'm/s'),
    row('Trick points', String(score.pts)),
    row('Speed bonus', TIMES + fixed(score.mult, 2)),
  );
  // Shown only when what they would show is not zero.
  const airTime = fixed(run.airTime, 1);
  const climbed = nearest(run.climbed / 6);
  const optional = [
    ['Air time', Number(airTime), airTime + 's'],
    ['Tricks landed', run.tricks, String(run.tricks)],
    ['Best combo', run.bestCombo > 1 ? run.bestCombo : 0, run.bestCombo + ' tricks'],
    ['Bunny hops', run.hops, String(run.hops)],
    ['Climbed', climbed, climbed + 'm'],
    ['Lift rides', run.liftRides, String(run.liftRides)],
    ['People set on fire', run.cookedRun, String(run.cookedRun)],
    ['Trees burned', run.treesBurnedTotal, String(run.treesBurnedTotal)],
    ['Birds roasted', run.birdsBurnt, String(run.birdsBurnt)],
    ['Helicopters downed', run.heliKills, String(run.heliKills)],
    ['Near misses', run.nearMiss, String(run.nearMiss)],
  ];
  for (const [label, value, textValue] of optional) if (value) list.append(row(label, textValue));
  body.append(list);
  if (run.runAchievements.length) {
    const heading = makeEl('h2', null, 'ah');
    heading.append(makeEl('span'), makeEl('span', null, 'cnt'));
    heading.firstChild.textContent = 'Achievements unlocked';
    heading.lastChild.textContent = String(run.runAchievements.length);
    const achievements = makeEl('div', null, 'rl one ach');
    for (const title of run.runAchievements) {
      const r = makeEl('div', null, 'r');
      r.append(makeEl('span', null, 'ck'), makeEl('span'));
      r.firstChild.textContent = CHECK;
      r.lastChild.textContent = title;
      achievements.append(r);
    }
    body.append(heading, achievements);
  }
  if (returnOnly) return body;
  const panel = byId('stsb');
  if (!panel) return body;
  panel.replaceChildren(body);
  const line = byId('ovT');
  if (line) body.firstChild.after(line);
  return body;
}

// Small result panel of player i while the other player skis on.
export function showWP(i) {
  const panel = byId('wp' + (i + 1));
  if (!panel) return;
  const run = playerRuns[i];
  const score = runScore(run);
  const heading = makeEl('h3');
  heading.textContent = run.cause === 'avalanche' ? 'Buried!' : 'Wipeout!';
  const line = makeEl('p');
  line.textContent = group(score.dist) + 'm' + MIDDLE_DOT + group(score.total) + ' pts' + MIDDLE_DOT + formatTime(run.runTime);
  panel.replaceChildren(heading, line);
  panel.style.left = i === 0 ? '25%' : '75%';
  show(panel);
}

export function twoOver() {
  if (playerRuns.some((run) => isBusyMode(run.mode))) {
    playerRuns.forEach((run, i) => { if (run.mode === 'over') showWP(i); });
    return;
  }
  stopMusic();
  hide(byId('wp1'));
  hide(byId('wp2'));
  const [t1, t2] = playerRuns.map((run) => runScore(run).total);
  byId('ovH').textContent = t1 === t2 ? 'Tied' : t1 > t2 ? 'Player 1 wins!' : 'Player 2 wins!';
  byId('ovT').textContent = '';
  byId('ovC').textContent = 'Press Space or X to race again.';
  const columns = makeEl('div', null, 'two');
  columns.style.display = 'grid';
  columns.style.gridTemplateColumns = '1fr 1fr';
  columns.style.gap = '18px';
  for (let i = 0; i < 2; i++) {
    const column = makeEl('div');
    const heading = makeEl('h3', null, 'ph');
    heading.textContent = 'Player ' + (i + 1);
    column.append(heading, withP(i, () => renderStats(currentRun.cause, tsunamiOf(currentRun), true)));
    columns.append(column);
  }
  byId('stsb').replaceChildren(columns);
  finLayout(true, false);
  byId('go').textContent = 'Race again (Space)';
  show(byId('ov'), 'flex');
  stsShow(true);
}

// A run has ended (play/run.js): the overlay's texts and the result screen of
// the current player; `records` tells whether the run set a new best.
export function showRunOver(why, tsunami, records) {
  if (playerCount === 2 && currentPlayer === 1) {
    hidePopups();
    twoOver();
    return;
  }
  byId('ovH').textContent = tsunami ? 'Swept Under' : why === 'avalanche' ? 'Buried!' : 'Wipeout!';
  byId('ovT').textContent = records.newBest ? `New high score, ${playerName}!`
    : records.newDaily ? `New best for ${records.dailyDate}, ${playerName}!` : '';
  byId('ovC').textContent = 'Press Space to restart your run.';
  // The Daily line under the choices names the best the run may have set.
  showWorld();
  hidePopups();
  if (playerCount === 2) {
    twoOver();
    return;
  }
  renderStats(why, tsunami);
  finLayout(true, true);
  byId('go').textContent = 'Restart run (Space)';
  show(byId('ov'), 'flex');
  stsShow(true);
}
