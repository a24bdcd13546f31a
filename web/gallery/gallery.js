// The gallery: lays out every figure, pose, trick, hat, accessory, ski,
// computer skier and creature on one canvas so a person can look at them
// all at once. Test-only; window.galleryReady tells a test it is drawn.
import { resize, useContext, setFur, fillPx, fillContext } from '../game/picture/grid.js';
import { backingScale, cssPixelScale } from '../game/core/view.js';
import { currentRun } from '../game/core/state.js';
import { figureInputs } from '../game/picture/figures/figure_inputs.js';
import { skier, skierFaded, murloStand, drawLying, TRICK_NAMES } from '../game/picture/figures/characters.js';
import { HAT_IDS } from '../game/picture/figures/hats.js';
import { ACC_IDS } from '../game/picture/figures/accessories.js';
import { drawSaw, drawCrashSaw } from '../game/picture/figures/chainsaw.js';
import { drawFx } from '../game/picture/figures/crash_debris.js';
import { npcDraw } from '../game/picture/figures/npcs.js';
import { tree, dead, deadStump, rock, mogul, ramp } from '../game/picture/slope/scenery.js';
import { boat, boat2, tanker } from '../game/picture/slope/boats.js';
import { treeFire, burnFx } from '../game/picture/slope/flames.js';
import { rabbitPop } from '../game/picture/figures/creatures.js';
import { foxSleep, foxAwake } from '../game/units/fox.js';
import { installUnits } from '../game/units/index.js';
import { drawOneBird } from '../game/picture/figures/birds.js';
import { drawObs } from '../game/picture/slope/scenery.js';
import { drawRider } from '../game/picture/scene.js';
import { FLAGS } from '../game/picture/flags/flags.js';
import { pole, trailSign, winnerFlag } from '../game/picture/slope/course.js';
import { liftSprite, spinWheel, chairSprite, drawLiftRider } from '../game/picture/slope/chairlift.js';
import { cabin, drawPicnic, drawCake, drawFlag } from '../game/picture/slope/cabin.js';
import { blit } from '../game/picture/grid.js';
import { kit } from '../game/core/state.js';
import { rider, riderOn } from '../game/world/lift.js';

const CHARACTERS = ['murlo', 'husky', 'fox', 'rabbit'];
const SKI_SETUPS = ['#2f6fe0', '#2fa84f', '#ee7a1f', '#1c1c28', '#d62828', '#8a43c9', '#f2c91d', 'stripe',
  'surf', 'surf:#2fa84f', 'surf:#ee7a1f', 'surf:#d62828', 'surf:#8a43c9', 'surf:#f2c91d', 'surf:stripe', 'surfcool'];
const spec = (main, second, mark) => Object.assign([main, second], mark);
const BODY_PIECES = [
  ['red scarf', spec('#d62828', '#9c1c1c')], ['blue scarf', spec('#2f6fe0', '#1b3f9c')],
  ['gold scarf', spec('#1a1a1a', '#e0b020')], ['belt', spec('#111', '#3a3a42', { belt: 1 })],
  ['red belt', spec('#c8281f', '#f07a6a', { belt: 1 })], ['blue belt', spec('#2a5fd0', '#7fa8f0', { belt: 1 })],
  ['gold belt', spec('#111', '#f2c230', { belt: 1 })], ['snorkel', spec('#1d6fb8', '#f2a81d', { snork: 1 })],
  ['ski mask', spec('#222', '#ff9a2a', { mask: 1 })],
  ...ACC_IDS.map((id) => [id, spec('#888888', '#444444', { acc: id })]),
];

const CELL_W = 34, CELL_H = 40, FOOT = 30, PAGE_W = 600;
const sections = [];
function section(title, items) { sections.push({ title, items }); }
const item = (label, draw, w = CELL_W, h = CELL_H) => ({ label, draw, w, h });

// Runs draw with some run fields and gear queries set, then puts them back.
function withState(run, gear, draw) {
  const savedRun = {};
  for (const k of Object.keys(run)) savedRun[k] = currentRun[k];
  const savedGear = {};
  for (const k of Object.keys(gear)) savedGear[k] = figureInputs[k];
  Object.assign(currentRun, run);
  Object.assign(figureInputs, gear);
  try { draw(); } finally {
    Object.assign(currentRun, savedRun);
    Object.assign(figureInputs, savedGear);
  }
}
const fixed = (v) => () => v;
const asCharacter = (ch, draw) => {
  setFur(ch);
  try { draw(); } finally { setFur(null); }
};
const calm = { mode: 'play', speed: 40, anim: 1.3, dir: 0, crashTimer: 0, tumble: null, trick: null,
  airHeight: 0, eating: false, lift: null };

function poseItems(ch) {
  const fig = (label, run, gear = {}) => item(`${ch} ${label}`, (x, y) => asCharacter(ch,
    () => withState({ ...calm, ...run }, { scarfCol: fixed(BODY_PIECES[0][1]), ...gear }, () => skier(x + 17, y + FOOT))));
  return [
    fig('straight', {}), fig('left', { dir: -3 }), fig('right', { dir: 3 }), fig('hard left', { dir: -6 }),
    fig('air', { airHeight: 8 }),
    fig('fire', { dir: 1 }, { firing: fixed(true), flameOk: fixed(true) }),
    fig('blocked', {}, { firing: fixed(true), eyeNo: fixed(true) }),
    fig('saw', { dir: -1 }, { sawOk: fixed(true), firing: fixed(true) }),
    fig('eat', { eating: true, eatTime: 0.9 }),
    fig('cake', { eating: true, eatTime: 2.1 }, { isBirthday: fixed(true) }),
    fig('ball', { crashTimer: 1, tumble: { age: 0.3, rot: 0.8, airHeight: 3 } }),
    fig('dazed', { crashTimer: 1, tumble: { age: 1.5 } }),
    item(`${ch} sinking`, (x, y) => {
      fillPx(x + 1, y + FOOT + 1, CELL_W - 2, CELL_H - FOOT - 2, '#4fb8e0');
      asCharacter(ch, () => withState({ ...calm, crashTimer: 1, tumble: { age: 0.5, wet: true } }, {},
        () => skier(x + 17, y + FOOT)));
    }),
    item(`${ch} lift`, (x, y) => asCharacter(ch, () => withState(calm, {},
      () => murloStand(x + 17, y + FOOT, 0, 1, BODY_PIECES[1][1], '#2fa84f', 'beanier')))),
  ];
}

function trickItems(ch = 'murlo', progress = [0.2, 0.6]) {
  const out = [];
  for (const name of TRICK_NAMES) {
    for (const p of progress) {
      const ski = name === 'Kickflip' ? 'surf:#d62828' : '#d62828';
      out.push(item(`${name} ${p}`, (x, y) => asCharacter(ch, () => withState(
        { ...calm, airHeight: 6, trick: { name, trickProgress: p } },
        { skiCol: fixed(ski), hatOn: fixed('tophat') }, () => skier(x + 17, y + FOOT)))));
    }
  }
  return out;
}

// The powers as they show on the figure, the propeller beanie on every
// character, the faded figures and the chair ride.
function extraItems() {
  const piece = (id) => BODY_PIECES.find(([l]) => l === id)[1];
  const wearing = (p, gear = {}) => ({ scarfCol: fixed(p), SCS: fixed([p]), ...gear });
  const out = [];
  for (const ch of ['murlo', 'husky']) {
    out.push(item(`${ch} drinking`, (x, y) => asCharacter(ch, () => withState(calm,
      wearing(piece('beer'), { drinking: fixed(true) }), () => skier(x + 17, y + FOOT)))));
  }
  out.push(item('camera flash', (x, y) => withState({ ...calm, cameraFlashAt: performance.now() },
    wearing(piece('camera')), () => skier(x + 17, y + FOOT))));
  for (const ch of CHARACTERS) {
    out.push(item(`${ch} prop`, (x, y) => asCharacter(ch, () => withState({ ...calm, dir: 2 },
      wearing(piece('prop')), () => skier(x + 17, y + FOOT)))));
  }
  for (const ch of ['murlo', 'fox']) {
    out.push(item(`${ch} blink 45%`, (x, y) => asCharacter(ch, () => withState({ ...calm, dir: -2 },
      wearing(BODY_PIECES[1][1], { hatOn: fixed('crown') }), () => skierFaded(x + 17, y + FOOT, 0.45)))));
  }
  out.push(item('husky other 70%', (x, y) => asCharacter('husky', () => withState({ ...calm, dir: 3 },
    wearing(BODY_PIECES[0][1]), () => skierFaded(x + 17, y + FOOT, 0.7)))));
  for (const ch of ['murlo', 'rabbit']) {
    out.push(item(`${ch} chair ride`, (x, y) => asCharacter(ch, () => withState({ ...calm, lift: { chair: 1 } },
      { scarfCol: fixed(BODY_PIECES[1][1]), hatOn: fixed('beanieg') }, () => drawRider(x + 17, y + 28))), CELL_W, 52));
  }
  return out;
}

// Birds about 34 pixels above their ground point. The painter leaves out
// birds beyond the view's width, so each is drawn near the left edge and
// moved into its cell.
function birdItems() {
  const bird = (label, b) => item(label, (x, y) => withState({ ...calm, anim: 0.4 }, {}, () => {
    const c = fillContext;
    c.save();
    c.translate(x, y);
    try {
      drawOneBird({ x: 15, groundY: 44, age: 0, flapPhase: 0, facing: -1, ...b }, 0, 0);
    } finally {
      c.restore();
    }
  }), 30, 52);
  return [
    bird('bird wings up', { flapPhase: 1 }),
    bird('bird wings down', {}),
    bird('bird right', { facing: 1, flapPhase: 1 }),
    bird('bird burning', { burn: 1 }),
    bird('bird dead', { dead: true, burn: 1 }),
  ];
}

// A hat or piece in every pose: standing, lying, ball and flying.
function wornItems(label, hat, piece) {
  const worn = piece ? [piece] : [];
  return [
    item(label, (x, y) => withState(calm, {}, () => murloStand(x + 17, y + FOOT, 0, 1, piece, '#2f6fe0', hat, worn))),
    item(`${label} lie`, (x, y) => withState(calm, {}, () => drawLying(x + 17, y + FOOT, piece, hat, false, worn))),
    item(`${label} ball`, (x, y) => withState({ ...calm, crashTimer: 1, tumble: { age: 0.2, rot: 0 } },
      { scarfCol: fixed(piece), SCS: fixed(worn), hatOn: fixed(hat) }, () => skier(x + 17, y + FOOT - 4))),
    item(`${label} fly`, (x, y) => withState({ ...calm, airHeight: 1, trick: { name: 'Superman', trickProgress: 0.5 } },
      { scarfCol: fixed(piece), SCS: fixed(worn), hatOn: fixed(hat) }, () => skier(x + 17, y + FOOT + 2))),
  ];
}

function npcItems() {
  const out = [];
  for (let i = 0; i < 6; i++) {
    out.push(item(`skier ${i}`, (x, y) => withState(calm, {}, () => npcDraw({ colorIndex: i, angle: (i - 2.5) * 0.3, crash: 0 }, x + 17, y + FOOT))));
  }
  const robot = { robotOf: fixed(true) };
  const cases = [
    ['robot front', { colorIndex: 1, angle: 0, crash: 0, eyeSide: 1 }, robot],
    ['robot side', { colorIndex: 4, angle: -1.08, crash: 0, eyeSide: -1 }, robot],
    ['tumble', { colorIndex: 2, crash: 1, slideTime: 0.25, fallSide: 1 }, {}],
    ['robot tumble', { colorIndex: 3, crash: 1, slideTime: 0.4, fallSide: -1 }, robot],
    ['lying', { colorIndex: 5, crash: 1, slideTime: 2 }, {}],
    ['robot lying', { colorIndex: 0, crash: 1, slideTime: 2 }, robot],
    ['burning', { colorIndex: 0, angle: 0.3, crash: 0, burn: 1 }, {}],
    ['dead', { colorIndex: 0, dead: true, deadTime: 2 }, {}],
  ];
  for (const [label, s, gear] of cases) {
    out.push(item(label, (x, y) => withState(calm, gear, () => npcDraw(s, x + 17, y + FOOT))));
  }
  return out;
}

function creatureItems() {
  return [
    item('fox asleep', (x, y) => foxSleep(x + 17, y + FOOT, 0.3)),
    item('fox awake', (x, y) => foxAwake(x + 17, y + FOOT, -1, 0, 0)),
    item('fox run 1', (x, y) => foxAwake(x + 17, y + FOOT, -1, 1, 0)),
    item('fox run 2', (x, y) => foxAwake(x + 17, y + FOOT, 1, 2, 0)),
    item('rabbit 0.4 s', (x, y) => rabbitPop(x + 17, y + FOOT, 0.4)),
    item('rabbit 1.2 s', (x, y) => rabbitPop(x + 17, y + FOOT, 1.2)),
    item('rabbit 2.3 s', (x, y) => rabbitPop(x + 17, y + FOOT, 2.3)),
    item('saw', (x, y) => withState(calm, {}, () => drawSaw(x + 17, y + FOOT, false, 1))),
    item('saw running', (x, y) => withState(calm, {}, () => drawSaw(x + 17, y + FOOT, true, -1))),
    item('crash debris', (x, y) => withState({ ...calm, tumble: {
      skis: [{ x: 8, y: 20, h: 6, rot: 0.6 }, { x: 26, y: 24, h: 2, rot: 2.2 }],
      bits: [{ x: 12, y: 30, h: 5, life: 0.5 }, { x: 20, y: 28, h: 9, life: 0.2 }, { x: 24, y: 31, h: 1, life: 0.4 }],
    } }, {}, () => drawFx(-x, -y))),
    item('flung saw', (x, y) => withState(calm, {}, () => drawCrashSaw({ x: 17, y: FOOT, h: 6, rot: 0.7 }, -x, -y))),
  ];
}

// Star trees show only from 21 to 25 December: drawn with the clock there.
function atChristmas(draw) {
  const now = Date.now;
  const christmasEve = new Date(new Date().getFullYear(), 11, 24, 12).getTime();
  Date.now = () => christmasEve;
  try {
    draw();
  } finally {
    Date.now = now;
  }
}

// The obstacle sprites, each with its foot near the bottom of a bigger cell.
function sceneryItems() {
  const big = (label, w, h, draw) => item(label, (x, y) => withState(calm, {}, () => draw(x + (w >> 1), y + h - 9)), w, h);
  const out = [];
  for (let v = 0; v < 4; v++) out.push(big(`tree ${v}`, 30, 52, (x, y) => tree(x, y, v, false)));
  for (let v = 0; v < 4; v++) out.push(big(`star tree ${v}`, 30, 52, (x, y) => atChristmas(() => tree(x, y, v, true))));
  for (let v = 0; v < 4; v++) out.push(big(`dead ${v}`, 30, 52, (x, y) => dead(x, y, v)));
  out.push(big('stump', 30, 52, (x, y) => deadStump(x, y)));
  for (let v = 0; v < 3; v++) out.push(big(`rock ${v}`, 30, 52, (x, y) => rock(x, y, v)));
  for (let v = 0; v < 2; v++) out.push(big(`mogul ${v}`, 30, 52, (x, y) => mogul(x, y, v)));
  out.push(big('ramp', 34, 52, (x, y) => ramp(x, y)));
  out.push(big('burning tree', 30, 52, (x, y) => { tree(x, y, 1, false); treeFire(x, y, 7, 2); }));
  out.push(big('dying fire', 30, 52, (x, y) => { tree(x, y, 2, false); treeFire(x, y, 9, 5); }));
  out.push(big('burning person', 30, 52, (x, y) => burnFx(x, y, 3)));
  // Burnt out, still smoking: a tree turns to dead wood, dead wood to a charred stub with ash.
  for (const [label, type] of [['burnt tree', 0], ['charred stub', 1]]) {
    const o = { obstacleType: type, x: 0.25, y: 3000.5, obstacleKey: label };
    out.push(big(label, 30, 52, (x, y) => withState({ ...calm, burningTrees: new Map([[label, { age: 7 }]]) }, {},
      () => drawObs(o, x, y))));
  }
  for (const [c, m] of [[0, false], [7, true], [12, false]]) out.push(big(`sailboat ${c}`, 36, 52, (x, y) => boat(x, y, c, m)));
  for (const [c, m] of [[3, false], [10, true]]) out.push(big(`cruiser ${c}`, 36, 52, (x, y) => boat2(x, y, c, m)));
  for (const [c, m] of [[8, false], [13, true]]) out.push(big(`tanker ${c}`, 56, 52, (x, y) => tanker(x, y, c, m)));
  return out;
}

// The furniture of the mountain, each with its foot near the bottom of its cell.
function courseItems() {
  const at = (label, w, h, draw, run = {}) => item(label, (x, y) => withState({ ...calm, ...run }, {},
    () => draw(x + (w >> 1), y + h - 9)), w, h);
  const out = [];
  for (const [name, colour] of [['green', '#9fd0ad'], ['blue', '#9fbbe8'], ['lift', '#6b7686']]) {
    out.push(at(`pole ${name}`, 24, 40, (x, y) => pole(x, y, colour)));
  }
  for (const kind of [0, 1, 2]) out.push(at(`sign ${kind}`, 30, 46, (x, y) => trailSign(x, y, kind, null)));
  for (const [kind, age] of [[0, 1.5], [1, 4], [2, 8]]) {
    out.push(at(`sign burnt ${age} s`, 30, 46, (x, y) => trailSign(x, y, kind, { age }), { anim: 2.3 }));
  }
  for (const [side, colour, anim] of [[-1, '#9fd0ad', 0.3], [1, '#9fbbe8', 1.05]]) {
    out.push(at(`winner ${side}`, 48, 64, (x, y) => winnerFlag(x - 14 * side, y, side, colour), { anim }));
  }
  out.push(at('picnic', 40, 34, (x, y) => drawPicnic(x, y)));
  out.push(at('cake', 24, 30, (x, y) => drawCake(x, y)));
  out.push(at('cake flame 2', 24, 30, (x, y) => drawCake(x, y), { anim: 0.15 }));
  const flagId = [...FLAGS.keys()].find((id) => id !== 'none');
  out.push(at(`flag ${flagId}`, 40, 50, (x, y) => {
    const saved = kit.flag;
    kit.flag = flagId;
    try { drawFlag(x - 8, y); } finally { kit.flag = saved; }
  }, { anim: 0.7 }));
  out.push(at('cabin', 120, 110, (x, y) => cabin(x, y), { anim: 0.6 }));
  out.push(at('tower', 24, 46, (x, y) => blit(liftSprite(false), x, y)));
  out.push(at('station', 60, 66, (x, y) => { blit(liftSprite(true), x, y); spinWheel(x, y - 31); }, { anim: 0.4 }));
  // Chairs with riders: two people, a robot, a burning one, an empty chair.
  const seeds = [];
  for (let s = 1; seeds.length < 2; s++) if (riderOn(rider(s)) && rider(s).robotRoll >= 0.3) seeds.push(s);
  const chairCell = (label, draw) => at(label, 24, 40, (x, y) => { blit(chairSprite(), x, y - 4); draw(x, y - 4); });
  out.push(...seeds.map((seed) => chairCell(`rider ${seed}`, (x, y) => drawLiftRider(rider(seed), x, y, seed, false))));
  out.push(chairCell('robot rider', (x, y) => drawLiftRider(rider(seeds[0]), x, y, 3, true)));
  out.push(chairCell('burning rider', (x, y) => { drawLiftRider(rider(seeds[1]), x, y, 5, false); burnFx(x, y + 8, 5); }));
  out.push(chairCell('empty chair', () => {}));
  return out;
}

// The flags pixel by pixel at a cloth size and at the panels' icon size.
function flagItems(w, h) {
  return [...FLAGS].map(([, flag]) => item(flag.displayName, (x, y) => {
    const ox = x + ((CELL_W + 6 - w) >> 1), oy = y + 3;
    for (let py = 0; py < h; py++) {
      for (let px = 0; px < w; px++) fillPx(ox + px, oy + py, 1, 1, flag.painter(px, py, w, h));
    }
  }, CELL_W + 6, h + 12));
}

function buildSections() {
  for (const ch of CHARACTERS) section(`${ch}: poses`, poseItems(ch));
  section('tricks', trickItems());
  for (const ch of ['husky', 'fox', 'rabbit']) section(`tricks: ${ch}`, trickItems(ch, [0.6]));
  section('powers, propeller beanies, faded figures and the chair ride', extraItems());
  section('hats', HAT_IDS.flatMap((h) => wornItems(h, h, null)));
  section('body and head pieces', BODY_PIECES.flatMap(([label, piece]) => wornItems(label, null, piece)));
  section('skis and boards', SKI_SETUPS.map((s) => item(s, (x, y) => withState(calm, {},
    () => murloStand(x + 17, y + FOOT, Math.sin(0.36), Math.cos(0.36), null, s, null, [])))));
  section('computer skiers', npcItems());
  section('obstacles', sceneryItems());
  section('course, buildings and the chairlift', courseItems());
  section('creatures, saws and debris', [...creatureItems(), ...birdItems()]);
  section('flags', flagItems(36, 24));
  section('flag icons', flagItems(18, 12));
}

const TITLE_H = 12;
function layout() {
  let y = 4;
  for (const s of sections) {
    s.y = y;
    y += TITLE_H;
    let x = 4, rowH = 0;
    for (const it of s.items) {
      if (x + it.w > PAGE_W - 4) { x = 4; y += rowH; rowH = 0; }
      it.x = x; it.y = y;
      x += it.w; rowH = Math.max(rowH, it.h);
    }
    y += rowH + 6;
  }
  return y;
}

function label(c, text, x, y, size, colour) {
  c.save();
  c.setTransform(1, 0, 0, 1, 0, 0);
  c.font = `${size}px sans-serif`;
  c.fillStyle = colour;
  c.fillText(text, x * backingScale, y * backingScale);
  c.restore();
}

function main() {
  installUnits();
  resize();
  buildSections();
  const height = layout();
  const canvas = document.getElementById('gallery');
  const bs = backingScale;
  canvas.width = PAGE_W * bs;
  canvas.height = height * bs;
  canvas.style.width = `${PAGE_W * cssPixelScale}px`;
  canvas.style.height = `${height * cssPixelScale}px`;
  const c = canvas.getContext('2d');
  c.setTransform(bs, 0, 0, bs, 0, 0);
  c.imageSmoothingEnabled = false;
  useContext(c);
  fillPx(0, 0, PAGE_W, height, '#f4f8ff');
  for (const s of sections) {
    label(c, s.title, 4, s.y + 9, 3.2 * bs, '#1b2744');
    for (const it of s.items) {
      fillPx(it.x + 1, it.y + 1, it.w - 2, it.h - 2, '#eaf1fb');
      it.draw(it.x, it.y);
      label(c, it.label.slice(0, 14), it.x + 2, it.y + it.h - 2, 1.9 * bs, '#5a6b85');
    }
  }
  window.galleryReady = true;
  window.benchFigures = benchFigures;
}

// Times the figures that are drawn every frame (bench/figure_bench.mjs):
// milliseconds per figure for each pose, drawn n times into the canvas.
function benchFigures(n) {
  const scarf = BODY_PIECES[0][1], prop = BODY_PIECES.find(([l]) => l === 'prop')[1];
  const cases = {
    'murlo skiing': () => withState({ ...calm, dir: 2 }, {}, () => skier(40, 40)),
    'husky, scarf, hat, prop': () => asCharacter('husky', () => withState({ ...calm, dir: -3 },
      { scarfCol: fixed(scarf), SCS: fixed([scarf, prop]), hatOn: fixed('crown') }, () => skier(40, 40))),
    'backflip': () => withState({ ...calm, airHeight: 6, trick: { name: 'Backflip', trickProgress: 0.4 } }, {}, () => skier(40, 40)),
    'crash ball': () => withState({ ...calm, crashTimer: 1, tumble: { age: 0.3, rot: 1 } }, {}, () => skier(40, 40)),
  };
  const out = {};
  for (const [name, draw] of Object.entries(cases)) {
    for (let i = 0; i < 50; i++) draw();
    const t0 = performance.now();
    for (let i = 0; i < n; i++) draw();
    out[name] = (performance.now() - t0) / n;
  }
  return out;
}

main();
