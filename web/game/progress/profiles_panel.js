// The Profiles panel: one row per named slot (pick, delete; the current
// profile's flag and birthday), a row to create a profile in the first
// empty slot, and the panel's message line.
import { byId, makeEl } from '../core/dom.js';
import { kit, runLive } from '../core/state.js';
import { ovTitle } from '../play/report.js';
import { flagIcon } from '../picture/flags/flags.js';
import { current, profileKey } from './record.js';
import {
  SLOTS, namedSlots, deleteMark, clearProfileMarks, pickProf, createProf, delProf, setBirthday, setBirthdayHidden,
} from './profiles.js';
import { FLAG_ORDER, setFlag } from './flags.js';
import { bdayOk, localDate } from './birthday.js';
import { NAME_MAX } from '../core/keys.js';
import { focusKeeper } from '../core/focus_keeper.js';

const MESSAGE_MS = 3500;
let messageTimer = 0;

// `profMsg(text)`: the message line for 3.5 s; a new text starts afresh.
export function profMsg(text) {
  const line = byId('prm');
  if (!line) return;
  clearTimeout(messageTimer);
  line.textContent = text;
  messageTimer = setTimeout(() => { line.textContent = ''; }, MESSAGE_MS);
}

// The panel opens afresh: no row marked for deletion and no message left
// from an earlier visit.
export function freshProfilesPanel() {
  clearProfileMarks();
  clearTimeout(messageTimer);
  const line = byId('prm');
  if (line) line.textContent = '';
}

// Keys pressed in the panel's fields are the field's alone.
const keepKeys = (field) => field.addEventListener('keydown', (e) => e.stopPropagation());

// The list is drawn afresh after every change; the control in use hands the
// keyboard on to the one of the same role in the same row (the row's slot).
// A deleted profile's Delete hands it to the name of the row now at its
// place, so further presses of the same key delete nothing more.
const keeper = focusKeeper({ heirs: { delete: 'pick' } });
const control = (el, role, slot) => keeper.mark(el, role, slot);

function button(text, onClick, className) {
  const b = makeEl('button', null, className);
  b.textContent = text;
  b.addEventListener('click', onClick);
  return b;
}
function caption(text) {
  const c = makeEl('span', null, 'pcap');
  c.textContent = text;
  return c;
}

function createRow(slot) {
  const row = makeEl('div', null, 'pr');
  const field = makeEl('input', 'pnm');
  Object.assign(field, { type: 'text', maxLength: NAME_MAX, placeholder: 'New profile name', autocomplete: 'off', spellcheck: false });
  field.setAttribute('autocorrect', 'off');
  field.setAttribute('autocapitalize', 'off');
  // The Enter that creates is spent: the redraw may hand the focus to the
  // current profile's name (the fifth profile takes the field away), and the
  // engine would press that name with the same key.
  field.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') {
      e.preventDefault();
      if (!e.repeat) createProf(slot, field.value);
    } else if (e.key === 'Escape') renderProf();
  });
  const line = makeEl('div', null, 'prh');
  line.append(control(field, 'name', slot), control(button('Create', () => createProf(slot, field.value)), 'create', slot));
  row.append(line);
  return row;
}

function flagChoice(name, slot) {
  const wrap = makeEl('div', null, 'pfl');
  const select = makeEl('select');
  select.setAttribute('aria-label', 'Flag for ' + name);
  for (const [id, label] of FLAG_ORDER) {
    const option = makeEl('option');
    option.value = id;
    option.textContent = label;
    select.append(option);
  }
  select.value = kit.flag;
  keepKeys(select);
  select.addEventListener('change', () => {
    setFlag(select.value);
    renderProf();
  });
  wrap.append(caption('Flag'), flagIcon(kit.flag), control(select, 'flag', slot));
  return wrap;
}

// Hide and Show take each other's place: one role.
function birthdayChoice(name, slot) {
  const wrap = makeEl('div', null, 'pbd');
  wrap.append(caption('Birthday'));
  if (current.bhide) {
    const hidden = makeEl('span');
    hidden.textContent = 'Hidden';
    wrap.append(hidden, control(button('Show', () => setBirthdayHidden(false)), 'hide', slot));
    return wrap;
  }
  const field = makeEl('input');
  Object.assign(field, { type: 'date', min: '1900-01-01', max: localDate(new Date()), title: 'Birthday' });
  field.setAttribute('aria-label', 'Birthday for ' + name);
  if (bdayOk(current.bday)) field.value = current.bday;
  // The engine fills an empty date field with today's date in grey, which
  // reads as a birthday already set: the style sheet hides it until the field
  // is being filled in.
  const markEmpty = () => field.classList.toggle('empty', !field.value);
  markEmpty();
  field.addEventListener('input', markEmpty);
  keepKeys(field);
  field.addEventListener('change', () => setBirthday(field.value));
  const hide = button('Hide', () => setBirthdayHidden(true));
  hide.title = 'Hide your birthday on this screen';
  wrap.append(control(field, 'birthday', slot), control(hide, 'hide', slot));
  return wrap;
}

function namedRow(slot, name) {
  const isCurrent = !!current.key && profileKey(name) === current.key;
  const live = runLive();
  const row = makeEl('div', null, isCurrent ? 'pr act' : 'pr');
  const pick = button(name, () => pickProf(name), isCurrent ? 'pn sel' : 'pn');
  pick.disabled = live && !isCurrent;
  const del = button(deleteMark === slot ? 'Sure?' : 'Delete', () => delProf(slot), 'pdel');
  del.disabled = live || namedSlots() < 2;
  // Delete keeps the focus through "Sure?": a held key must not confirm.
  del.addEventListener('keydown', (e) => { if (e.repeat) e.preventDefault(); });
  const line = makeEl('div', null, 'prh');
  line.append(control(pick, 'pick', slot), control(del, 'delete', slot));
  row.append(line);
  if (isCurrent) {
    const extra = makeEl('div', null, 'pex');
    extra.append(flagChoice(name, slot), birthdayChoice(name, slot));
    row.append(extra);
  }
  return row;
}

// A deleted profile's row hands over to the row now at its place; with no
// such control left, the current profile's name has the focus.
const currentName = (usable) => usable.find((c) => c.role === 'pick' && c.el.classList.contains('sel')) ?? usable[0];

// `renderProf()`: the title and Settings header first, then the rows.
export function renderProf() {
  ovTitle();
  const list = byId('prl');
  if (!list) return;
  keeper.redraw(() => {
    const rows = [];
    SLOTS.forEach((name, slot) => { if (name) rows.push(namedRow(slot, name)); });
    const empty = SLOTS.indexOf('');
    if (empty >= 0) rows.push(createRow(empty));
    list.replaceChildren(...rows);
  }, currentName);
}
