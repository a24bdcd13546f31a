// Hold-to-confirm buttons: a reset runs only after the primary button has
// been held on it for 10 s; the keyboard cannot confirm.
const HOLD_MS = 10000;
const TICK_MS = 50;

const holding = (seconds) => 'Keep holding... ' + seconds.toFixed(1) + ' s';

// `armReset(button, label, action)`.
export function armReset(button, label, action) {
  let timer = 0;
  let startedAt = 0;
  const stop = () => {
    if (!timer) return;
    clearInterval(timer);
    timer = 0;
    button.textContent = label;
  };
  button.textContent = label;
  button.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || timer) return;
    try {
      button.setPointerCapture(e.pointerId);
    } catch { /* the count runs without capture; leaving the button stops it */ }
    startedAt = performance.now();
    button.textContent = holding(HOLD_MS / 1000);
    timer = setInterval(() => {
      const held = performance.now() - startedAt;
      if (held >= HOLD_MS) {
        stop();
        action();
        return;
      }
      button.textContent = holding((HOLD_MS - held) / 1000);
    }, TICK_MS);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(type, stop);
  button.addEventListener('pointerleave', (e) => {
    if (!button.hasPointerCapture?.(e.pointerId)) stop();
  });
  const swallow = (e) => {
    if (e.key === ' ' || e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
    }
  };
  button.addEventListener('keydown', swallow);
  button.addEventListener('keyup', swallow);
  button.addEventListener('click', (e) => e.preventDefault());
}
