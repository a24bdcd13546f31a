// Shared set-up for the tests of the slope's life (computer skiers, lift
// riders, the powers): a view of a real size, progression answers chosen per
// test, the events play reports, and skiers made to order.
import '../support/slope_units.mjs';
import { afterEach } from 'node:test';
import { setViewSize } from '../../web/game/core/view.js';
import { progression } from '../../web/game/core/progression.js';
import { kit, setPlayerCount, latches } from '../../web/game/core/state.js';
import { on } from '../../web/game/core/hub.js';
import { setSceneSettings } from '../../web/game/play/settings.js';
import { setLmbDown, setPadSq } from '../../web/game/play/held.js';
import { clearDrunk } from '../../web/game/play/beer.js';

export const VIEW = { viewW: 640, viewH: 400 };
setViewSize({ DPR: 1, cssPixelScale: 2, backingScale: 2, fullViewW: VIEW.viewW, ...VIEW });

const neutral = { ...progression };
const gear = [...kit.gear];

afterEach(() => {
  Object.assign(progression, neutral);
  kit.gear = [...gear];
  kit.stats = { tricks: 0, cannon: 0, super: 0 };
  setPlayerCount(1);
  setSceneSettings({ rain: false });
  setLmbDown(false);
  setPadSq(false);
  latches.firing = false;
  clearDrunk();
});

// Unlocks exactly these achievements; wears these accessories.
export function unlocked(...ids) {
  const set = new Set(ids);
  progression.isUnlocked = (id) => set.has(id);
  return set;
}
export function wearing(...ids) {
  progression.accessoryOn = (id) => ids.includes(id);
}

// Equips a power (slot 3) and optionally a head accessory (slot 5).
export function equip(power, head = 'none') {
  kit.gear = [gear[0], gear[1], gear[2], power, gear[4], head];
}

// Records the named events while fn runs: [[name, a, b, c], ...].
export function recording(names, fn) {
  const got = [];
  const offs = names.map((name) => on(name, (a, b, c) => got.push([name, a, b, c])));
  try {
    fn(got);
  } finally {
    for (const off of offs) off();
  }
  return got;
}

// A computer skier at (x, y), standing still unless asked otherwise.
export function skier(x, y, fields = {}) {
  return {
    x, y, angle: 0, target: 0, turnTimer: 99, baseSpeed: 0, crash: 0, colorIndex: 0,
    jacketTones: ['#200000', '#600000', '#a00000', '#c04040', '#e08080'],
    burn: 0, dead: false, deadTime: 0, airHeight: 0, vertSpeed: 0, lastRampKey: '',
    slideTime: null, fallSide: 0, rockPaid: false, mixRobot: null, rise: 0, gone: 0,
    hatColor: null, skinColor: null, skiColor: null, eyeSide: 0, ...fields,
  };
}
