// The two-step Quit of both Quit buttons and the thank-you screen.
import { setQuit } from '../core/state.js';
import { saveProfile } from '../progress/record.js';
import { closeAudio } from '../sound/audio.js';

const QUIT_LABEL = 'Quit';
const CONFIRM_LABEL = 'Return to Desktop?';
let confirmTimer = 0;

// Each attempt on its own: a missing member throws, a refused command
// rejects, and neither may stop the next attempt.
function attempt(fn) {
  try {
    const result = fn();
    if (result && typeof result.then === 'function') result.then(undefined, () => {});
  } catch { /* this way out is not offered here */ }
}

// Asks the window shell to close the window, by every way its page API has
// had; on this shell only the granted window close answers.
function askShellToClose() {
  const shell = window.__NORV_SHELL__;
  if (!shell) return;
  attempt(() => shell.process.exit(0));
  attempt(() => shell.app.exit(0));
  attempt(() => shell.window.getCurrentWindow().destroy());
  attempt(() => shell.window.getCurrentWindow().close());
  attempt(() => shell.window.getCurrent().close());
  attempt(() => shell.window.appWindow.close());
  attempt(() => shell.core.invoke('window.destroy'));
  attempt(() => shell.core.invoke('window.close'));
  attempt(() => shell.core.invoke('exit', { code: 0 }));
}

export function quitClick(button) {
  if (button.textContent === QUIT_LABEL) {
    button.textContent = CONFIRM_LABEL;
    clearTimeout(confirmTimer);
    confirmTimer = setTimeout(() => { button.textContent = QUIT_LABEL; }, 5000);
    return;
  }
  clearTimeout(confirmTimer);
  attempt(saveProfile);
  setQuit(true);
  attempt(closeAudio);
  askShellToClose();
  attempt(() => window.close());
  attempt(() => window.top.close());
  setTimeout(thankYou, 250);
}

// Replaces the page with a farewell; built from nodes, not markup.
function thankYou() {
  const screen = document.createElement('div');
  screen.style.cssText = 'position:fixed;inset:0;display:flex;flex-direction:column;align-items:center;'
    + 'justify-content:center;gap:16px;z-index:30;background:#e8f1fb;color:#1a1a1a;'
    + 'font:16px system-ui,sans-serif;text-align:center';
  const heading = document.createElement('div');
  heading.style.cssText = 'font-size:26px;font-weight:bold';
  heading.textContent = 'Thanks for playing Murlo Varnek!';
  const line = document.createElement('div');
  line.textContent = 'You can close this tab now.';
  const again = document.createElement('button');
  again.type = 'button';
  again.textContent = 'Play again';
  again.style.cssText = 'padding:8px 22px;font:inherit;cursor:pointer';
  again.addEventListener('click', () => location.reload());
  screen.append(heading, line, again);
  document.body.replaceChildren(screen);
}
