// The Settings hub and its own sub-panels: Run Settings, Themes, Challenges
// and Credits, and the View, Sound and Music sliders with their previews.
import { playerCount } from '../core/state.js';
import { nearest } from '../core/numbers.js';
import { byId } from '../core/dom.js';
import { storeSet } from '../core/storage.js';
import { viewFraction, setViewFraction } from '../core/view.js';
import * as settings from '../play/settings.js';
import { say2 } from '../play/report.js';
import { paintCredits } from '../picture/figures/credits.js';
import { isUnlocked } from '../progress/unlocks.js';
import { redeemCode } from '../progress/codes.js';
import { loadProfile } from '../progress/profiles.js';
import { renderAch } from '../progress/achievements_panel.js';
import { renderScarves, gearSubTabForSki } from '../progress/gear_panel.js';
import { renderFlags } from '../progress/flag_panel.js';
import { renderProf, freshProfilesPanel } from '../progress/profiles_panel.js';
import { renderHS } from '../progress/scores_panel.js';
import { sfxVolume, musicVolume, volumeInput, volumeRelease } from '../sound/audio.js';
import { setPlayers } from './runs.js';
import { setTheme } from './themes.js';
import { openSub } from './overlay.js';
import { stInfo } from './settings_header.js';

const label = (id, text) => { const el = byId(id); if (el) el.textContent = text; };
const onOff = (on) => (on ? 'On' : 'Off');

// ---- the Run Settings switches ----

export function setFog(on) { settings.setFog(on); label('tF', on ? 'Fog: On' : 'Fog: Off'); }
export function setRain(on) { settings.setRain(on); label('tR', on ? 'Rain: On' : 'Rain: Off'); }
export function setTime(night) { settings.setNight(night); label('tT', night ? 'Night' : 'Day'); }
export function setSway(on) { settings.setSway(on); label('tWd', 'Tree Sway: ' + onOff(on)); }
export function setTurbo(on) { settings.setTurbo(on); label('tTu', 'Turbo Mode: ' + onOff(on)); }
export function setSkiSnd(on) { settings.setSkiSnd(on); label('tSk', 'Ski Sound: ' + onOff(on)); }
const AURORA_LABELS = { auto: 'Auto', on: 'On', off: 'Off' };
export function updAur() {
  settings.setAurora(settings.auroraMode);
  label('tAu', 'Aurora: ' + AURORA_LABELS[settings.auroraMode]);
}
function setSmooth(on) {
  settings.setSmooth(on);
  label('bCS', 'Control Style: ' + (on ? 'Smooth' : 'Normal'));
}
const SKIER_LABELS = { robots: 'Robots', humans: 'Humans', mix: 'Mix' };
export function robotBtn() {
  const row = byId('rbRow');
  if (row) row.style.display = isUnlocked('robo') ? 'block' : 'none';
  label('bRb', 'Skiers: ' + SKIER_LABELS[settings.ROBOS]);
}

const AURORA_SAYS = { on: 'Aurora on at night', off: 'Aurora off', auto: 'Aurora: Sundays at night' };
const NEXT_AURORA = { auto: 'on', on: 'off', off: 'auto' };
const NEXT_SKIERS = { robots: 'humans', humans: 'mix', mix: 'robots' };

// A click handler; `blur` lets go of the focus first, so Space goes on
// meaning "hop" rather than "press this button again".
function onClick(id, fn, blur) {
  byId(id)?.addEventListener('click', (e) => {
    if (blur) e.currentTarget.blur();
    fn();
  });
}

function wireRunSettings() {
  onClick('tF', () => setFog(!settings.FOG));
  onClick('tR', () => setRain(!settings.RAIN));
  onClick('tT', () => setTime(!settings.NIGHT));
  onClick('tAu', () => {
    settings.setAurora(NEXT_AURORA[settings.auroraMode]);
    updAur();
    say2(AURORA_SAYS[settings.auroraMode], 2);
  }, true);
  onClick('tWd', () => setSway(!settings.SWAY), true);
  onClick('tTu', () => setTurbo(!settings.TURBO), true);
  onClick('tSk', () => setSkiSnd(!settings.SKISND), true);
  onClick('bCS', () => setSmooth(!settings.SMOOTH), true);
  onClick('bRb', () => {
    settings.setRobos(NEXT_SKIERS[settings.ROBOS]);
    robotBtn();
  }, true);
  onClick('bNP', () => setPlayers(playerCount === 2 ? 1 : 2), true);
}

// ---- sliders ----

function viewLabel(value) {
  if (value <= 20) return 'Top';
  if (value >= 80) return 'Bottom';
  return value + '%';
}
// A volume as a whole percentage; one that is not a number shows as the default.
const percent = (volume) => (Number.isFinite(volume) ? nearest(100 * volume) : 50);

function showVolumes() {
  label('vSn', percent(sfxVolume()) + '%');
  label('vMn', percent(musicVolume()) + '%');
}

function wireSliders() {
  const view = byId('vV');
  const sound = byId('vS');
  const music = byId('vM');
  const v = nearest(100 * viewFraction);
  if (view) view.value = String(v);
  label('vVn', viewLabel(v));
  if (sound) sound.value = String(percent(sfxVolume()));
  if (music) music.value = String(percent(musicVolume()));
  showVolumes();

  view?.addEventListener('input', () => {
    const value = Number(view.value);
    setViewFraction(value / 100);
    storeSet('murloski-vpos', String(value));
    label('vVn', viewLabel(value));
  });
  // The sound module sets, stores and previews the volumes.
  for (const [slider, kind] of [[sound, 'sound'], [music, 'music']]) {
    slider?.addEventListener('input', () => {
      volumeInput(kind, Number(slider.value));
      showVolumes();
    });
    slider?.addEventListener('change', () => volumeRelease(kind));
  }
}

// ---- Credits ----

let creditsFrame = 0;
function creditsLoop(now) {
  const panel = byId('crp');
  const canvas = byId('eat');
  if (!panel || panel.style.display !== 'block' || !canvas) {
    creditsFrame = 0;
    return;
  }
  paintCredits(canvas.getContext('2d'), now / 1000);
  creditsFrame = requestAnimationFrame(creditsLoop);
}
function startCredits() {
  if (!creditsFrame) creditsFrame = requestAnimationFrame(creditsLoop);
}

// ---- start-up ----

// Labels every switch from the settings loaded at boot (writing each back,
// so the keys exist after the first start) and wires the panels.
export function initSettingsPanel() {
  setFog(settings.FOG);
  setRain(settings.RAIN);
  setTime(settings.NIGHT);
  setSway(settings.SWAY);
  setTurbo(settings.TURBO);
  setSkiSnd(settings.SKISND);
  updAur();
  label('bCS', 'Control Style: ' + (settings.SMOOTH ? 'Smooth' : 'Normal'));
  robotBtn();
  label('bNP', 'Players: ' + playerCount);
  byId('npH').style.display = playerCount === 2 ? 'block' : 'none';
  wireRunSettings();
  wireSliders();

  // The panels of the profile, its gear, flag, achievements and records.
  const typedProfile = () => loadProfile((byId('nm')?.value ?? '').trim());
  onClick('bPr', () => {
    freshProfilesPanel();
    openSub('prp');
    renderProf();
  });
  onClick('bS', () => {
    typedProfile();
    gearSubTabForSki();
    openSub('scp', 'scpv');
    renderScarves();
  });
  onClick('bFl', () => {
    openSub('flp');
    renderFlags();
  });
  onClick('bA', () => {
    typedProfile();
    openSub('achp');
    renderAch();
  });
  onClick('bHS', () => {
    renderHS();
    openSub('hsp');
  });
  onClick('cdb', redeemCode);
  const code = byId('cdi');
  code?.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter' && !e.repeat) redeemCode();
  });
  code?.addEventListener('keyup', (e) => e.stopPropagation());

  onClick('bRS', () => openSub('rsp'));
  onClick('bCh', () => openSub('chp'));
  onClick('bTh', () => openSub('thp'));
  onClick('bC', () => { openSub('crp'); startCredits(); });
  const themeButtons = { thC: 'classic', thW: 'win10', thWD: 'win10d', thG: 'gnome', thGD: 'gnomed', thGG: 'gnomeg' };
  for (const [id, theme] of Object.entries(themeButtons)) onClick(id, () => setTheme(theme));
  stInfo();
}
