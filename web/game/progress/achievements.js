// Unlocking achievements (with their toasts, rewards and equips) and the
// per-step checks that unlock the distance, speed, style, hop, climb and
// avalanche achievements.
import { currentRun, currentPlayer, playerCount, isBusyMode, kit } from '../core/state.js';
import { BODY } from '../core/items.js';
import { sfx, toast } from '../play/report.js';
import { ACH_BY_ID, REWARDS, TWO_PLAYER_ACH } from './achievement_table.js';
import { unlockedAchievements } from './unlocks.js';
import { saveProfile } from './record.js';
import { wearBody, wearHat, wearSki, wearPower } from './gear.js';
import { views } from './views.js';

const EQUIP = {
  body: wearBody,
  bodyIfEmpty: (id) => { if (kit.gear[BODY] === 'none') wearBody(id); },
  hat: wearHat,
  ski: wearSki,
  power: wearPower,
};

// `unlock(id)`: marks an achievement of the table unlocked for the profile,
// notes it in the run, saves, queues its toast and any reward note (putting
// the reward on), plays the sound and refreshes the list. With two players,
// or while player 2 is stepped, only the three shared achievements unlock.
export function unlock(id) {
  const row = ACH_BY_ID.get(id);
  if (!row) return;
  if ((playerCount === 2 || currentPlayer === 1) && !TWO_PLAYER_ACH.has(id)) return;
  if (unlockedAchievements.has(id)) return;
  unlockedAchievements.add(id);
  if (id !== 'fren' && id !== 'summoner' && isBusyMode(currentRun.mode)) currentRun.runAchievements.push(row[1]);
  saveProfile();
  toast(id, row[1], row[2]);
  const reward = REWARDS.get(id);
  if (reward) {
    toast('', reward.title, reward.text);
    if (reward.equip) {
      EQUIP[reward.equip[0]](reward.equip[1]);
      saveProfile();
      views.renderScarves();
    }
  }
  sfx('ach');
  views.renderAch();
}

// Distances in metres and the achievements they unlock, in checking order;
// `pro` ones only on a run that is not Normal.
const DISTANCES = [
  [2500, 'varnek'], [10000, 'far', true], [10000, 'legend'], [15000, 'peak'], [25000, 'gold'],
  [35000, 'boarders'], [50000, 'space'], [100000, 'mlegend'], [100000, 'whitefri', true],
];
const STYLES = [[2500, 'style'], [5000, 'style2'], [20000, 'style3'], [50000, 'style4']];
const FAST = 59.95;
const TURBO_GRACE = 3.2;

// `checkAch(dt)`: the checks for the run being stepped, after play has kept
// its top speed and air time.
export function checkAch(dt) {
  const run = currentRun;
  const m = run.y / 6;
  for (const [at, id, pro] of DISTANCES) {
    if (m >= at && (!pro || run.diff !== 'normal')) unlock(id);
  }
  if (run.mode === 'play' && run.speed / 6 >= FAST && !(run.turbo && run.runTime < TURBO_GRACE)) {
    run.fastHold += dt;
    if (run.fastHold >= 3) unlock('speed');
  } else {
    run.fastHold = 0;
  }
  for (const [at, id] of STYLES) if (run.style >= at) unlock(id);
  if (run.hops >= 10) unlock('hop');
  if (run.climbed / 6 >= 30) unlock('goat');
  if (run.avalanche) {
    const g = run.y - run.avalanche.y;
    if (g > 0 && g < 40) run.avalancheNear += dt;
    else if (g >= 60) run.avalancheNear = 0;
    if (run.avalancheNear >= 5) unlock('close');
  }
}
