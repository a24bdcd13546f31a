// Keyboard, pointer and gamepads turned into what the player asks: turns,
// hops, fast, leaving the lift, throws. An event records its ask in the
// player's latches when it comes, and the next step carries the asks out in
// their order before anything else (`applyAsks`), so the run changes only in
// its step. Events act as player 1; player 2's gamepad acts inside withP.
import { currentRun, latches, playerCount, PAUSED, withP } from '../core/state.js';
import { cssPixelScale } from '../core/view.js';
import { progression } from '../core/progression.js';
import { turn, straighten, setDir, upPress, toggleFast, liftOff } from './physics.js';
import { takePhoto } from './photo.js';
import { throwGrenade } from './frags.js';
import { kosherTry } from './fire.js';
import { throwSnow } from './rocks.js';
import { flameOk, sawLive, snowOk } from './powers.js';
import { initAudio, sfx, say, padMenu } from './report.js';
import { crashed } from './skier.js';
import { byId } from '../core/dom.js';
import { setLmbDown, setPadSq } from './held.js';

const inPlay = () => currentRun.mode === 'play';

// ---- Asks ----

// What a player can ask, each with up to two numbers.
const TURN = 1; // a heading step left (-1) or right (1)
const STRAIGHTEN = 2;
const HEADING = 3; // the gamepad stick's heading step
const UP_PRESS = 4; // hop or climb pressed
const UP_RELEASE = 5;
const LET_GO = 6; // the focus went: a held climb is let go
const FAST = 7;
const LIFT_OFF = 8;
const FRAG = 9;
const ROCK = 10; // a rock thrown at the pointer (x, y)
const AIM = 11; // the pointer at (x, y) to steer by
const KIND = 12; // the breath control pressed while the kippah holds it back

// Asks wait in the latches as three numbers each. Pointer moves in a row
// make one ask, the last place; so do let-gos in a row (a key let go while
// the game is paused asks again at each release), which do nothing twice.
const MERGED = new Set([AIM, UP_RELEASE, LET_GO]);

function ask(what, a = 0, b = 0) {
  const asks = latches.asks;
  const n = asks.length;
  if (n >= 3 && asks[n - 3] === what && MERGED.has(what)) {
    asks[n - 2] = a;
    asks[n - 1] = b;
    return;
  }
  asks.push(what, a, b);
}

function steerBy(x, y) {
  const t = currentRun.pointerTarget;
  if (t) {
    t.x = x;
    t.y = y;
  } else currentRun.pointerTarget = { x, y };
}

// Carries out the current player's asks in their order; the first part of
// every step.
export function applyAsks() {
  const asks = latches.asks;
  for (let i = 0; i < asks.length; i += 3) {
    const a = asks[i + 1];
    const b = asks[i + 2];
    switch (asks[i]) {
      case TURN: turn(a); break;
      case STRAIGHTEN: straighten(); break;
      case HEADING: setDir(a); break;
      case UP_PRESS: upPress(true); break;
      case UP_RELEASE: upPress(false); break;
      case LET_GO:
        latches.upHeld = false;
        latches.upT = 0;
        break;
      case FAST: toggleFast(); break;
      case LIFT_OFF: liftOff(); break;
      case FRAG: throwGrenade(); break;
      case ROCK: throwSnow(a, b); break;
      case AIM: steerBy(a, b); break;
      case KIND: kosherTry(); break;
      default: break;
    }
  }
  asks.length = 0;
}

// ---- Keyboard ----

const isSpace = (e) => e.key === ' ' || e.code === 'Space';
const isUpKey = (e) => e.key === 'ArrowUp' || e.key === 'w' || e.key === 'W' || isSpace(e);
const LIFT_OFF_KEYS = new Set(['Enter', 'ArrowUp', 'ArrowDown', 'w', 'W', 's', 'S']);

let gameCanvas = null;

// The in-run keys; the menu keys have their own handler (ui/runs.js).
export function onKeyDown(e) {
  if (PAUSED || !inPlay() || e.target?.tagName === 'INPUT') return;
  if (currentRun.lift) {
    if (e.repeat) return;
    if (isSpace(e) || LIFT_OFF_KEYS.has(e.key)) ask(LIFT_OFF);
    else if (e.key === 'g' || e.key === 'G') ask(FRAG);
    return;
  }
  if (e.repeat) return;
  const k = e.key;
  if (k === 'ArrowLeft' || k === 'a') ask(TURN, -1);
  else if (k === 'ArrowRight' || k === 'd') ask(TURN, 1);
  else if (k === 'ArrowDown' || k === 's') ask(STRAIGHTEN);
  else if (isSpace(e) && progression.accessoryOn('camera')) takePhoto(gameCanvas);
  else if (isUpKey(e)) ask(UP_PRESS);
  else if (k === 'f' || k === 'F') ask(FAST);
  else if (k === 'g' || k === 'G') ask(FRAG);
}

export function onKeyUp(e) {
  if (isUpKey(e)) ask(UP_RELEASE);
}

// ---- Pointer ----

function aim(e) {
  if (inPlay()) ask(AIM, e.clientX / cssPixelScale, e.clientY / cssPixelScale);
}

function onPointerMove(e) {
  if (e.pointerType === 'mouse' || e.buttons) aim(e);
}

function onPointerDown(e) {
  aim(e);
  if (e.button !== 0) return;
  const run = currentRun;
  const ready = inPlay() && !PAUSED && !run.lift && !crashed();
  if (ready && progression.accessoryOn('bell') && !flameOk() && !sawLive() && !snowOk()) {
    initAudio();
    sfx('bell');
  }
  setLmbDown(true);
  if (inPlay() && !PAUSED) ask(KIND);
  if (inPlay() && !run.lift && (flameOk() || sawLive())) latches.firing = true;
  if (ready && snowOk()) ask(ROCK, e.clientX / cssPixelScale, e.clientY / cssPixelScale);
}

function onPointerUp() {
  latches.firing = false;
  setLmbDown(false);
}

// Held keys and buttons are let go with the focus, so nothing stays latched.
export function onBlur() {
  latches.firing = false;
  setLmbDown(false);
  setPadSq(false);
  latches.upHeld = false;
  latches.upT = 0;
  ask(LET_GO);
}

// ---- Gamepads ----

export const PM_STD = { x: 0, circle: 1, square: 2, triangle: 3, options: 9, up: 12, down: 13, left: 14, right: 15 };
export const PM_SONY = { x: 1, circle: 2, square: 0, triangle: 3, options: 9, up: -1, down: -1, left: -1, right: -1 };
const SONY_ID = /054c|sony|wireless controller|dualsense/i;
const MIN_BUTTONS = 10;

export const PAD_ON = [false, false];
export const PADSLOT = [null, null];
export const padPrevButtons = [null, null];

export function padMapping(pad) {
  return pad.mapping !== 'standard' && SONY_ID.test(pad.id || '') ? PM_SONY : PM_STD;
}

// Heading step of a stick's x axis: a dead zone, then six steps.
export function stickDir(v) {
  const a = Math.abs(v);
  if (!(a >= 0.2)) return 0;
  return Math.sign(v) * Math.min(6, 1 + Math.floor(((a - 0.2) / 0.8) * 6));
}

function listPads() {
  try {
    return navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
  } catch {
    return [];
  }
}

const usable = (pad) => !!pad && pad.connected !== false && pad.buttons && pad.buttons.length >= MIN_BUTTONS;
const isDown = (b) => !!b && (b.pressed || b.value > 0.5);

function handlePad(p, pad, queue) {
  if (!pad) {
    if (PAD_ON[p]) {
      PAD_ON[p] = false;
      latches.firing = false;
      latches.upHeld = false;
      latches.upT = 0;
      latches.padDir = 0;
    }
    padPrevButtons[p] = null;
    return;
  }
  if (!PAD_ON[p]) {
    PAD_ON[p] = true;
    say('Controller connected', 2);
  }
  const map = padMapping(pad);
  const buttons = pad.buttons;
  const prev = padPrevButtons[p];
  const now = (i) => i >= 0 && isDown(buttons[i]);
  const was = (i) => i >= 0 && !!prev && !!prev[i];
  const pressed = (i) => now(i) && !was(i);
  const released = (i) => !now(i) && was(i);

  const run = currentRun;
  // An X that starts a run is not also the run's first hop.
  const playing = inPlay();
  if (pressed(map.options) || (pressed(map.x) && !playing && !PAUSED)) {
    const button = pressed(map.options) ? 'options' : 'x';
    const action = () => padMenu(p, button);
    if (queue) queue.push(action);
    else action();
  }
  if (playing && !PAUSED) {
    if (run.lift) {
      if (pressed(map.circle)) ask(FRAG);
      if (pressed(map.x) || pressed(map.up) || pressed(map.down)) ask(LIFT_OFF);
    } else {
      if (pressed(map.x)) ask(UP_PRESS);
      else if (released(map.x)) ask(UP_RELEASE);
      if (pressed(map.circle)) ask(FRAG);
      if (pressed(map.triangle)) ask(FAST);
      setPadSq(now(map.square));
      if (pressed(map.square)) ask(KIND);
      if (now(map.square) && !crashed() && (flameOk() || sawLive())) latches.firing = true;
      else if (released(map.square)) latches.firing = false;
      if (!crashed()) {
        const axis = pad.axes && pad.axes.length ? pad.axes[0] : 0;
        const d = stickDir(Number(axis) || 0);
        if (d !== latches.padDir) {
          latches.padDir = d;
          ask(HEADING, d);
        }
        if (pressed(map.left)) ask(TURN, -1);
        if (pressed(map.right)) ask(TURN, 1);
        if (pressed(map.down)) ask(STRAIGHTEN);
      }
    }
  }
  let store = prev;
  if (!store || store.length !== buttons.length) store = padPrevButtons[p] = new Array(buttons.length);
  for (let i = 0; i < buttons.length; i++) store[i] = isDown(buttons[i]);
}

// Once per frame, also while paused.
export function padPoll() {
  const pads = listPads();
  const padAt = (i) => (i === null ? null : usable(pads[i]) ? pads[i] : null);
  for (let p = 0; p < 2; p++) {
    if (PADSLOT[p] !== null && (!padAt(PADSLOT[p]) || (p === 1 && playerCount === 1))) PADSLOT[p] = null;
  }
  for (let p = 0; p < playerCount; p++) {
    if (PADSLOT[p] !== null) continue;
    for (let i = 0; i < pads.length; i++) {
      if (usable(pads[i]) && PADSLOT[0] !== i && PADSLOT[1] !== i) {
        PADSLOT[p] = i;
        break;
      }
    }
  }
  handlePad(0, padAt(PADSLOT[0]), null);
  if (playerCount === 2) {
    const queue = [];
    withP(1, () => handlePad(1, padAt(PADSLOT[1]), queue));
    for (const action of queue) action();
  }
}

// Forgets the previous buttons of a player's gamepad, so a held button does
// not count as a new press in the next run.
export function padForget(p) {
  padPrevButtons[p] = null;
}

export function attachInput() {
  const canvas = byId('c');
  gameCanvas = canvas;
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('pointerdown', onPointerDown);
  window.addEventListener('pointerup', onPointerUp);
  window.addEventListener('pointercancel', onPointerUp);
  window.addEventListener('blur', onBlur);
}
