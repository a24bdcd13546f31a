// The in-page toast: short status messages from the shell.
(function () {
  'use strict';
  function norvToast(msg, action) {
    const toast = document.createElement('div');
    toast.innerHTML = msg;
    toast.style.cssText = [
      'position: fixed', 'bottom: 24px', 'right: 28px', 'height: 32px', 'line-height: 32px',
      'padding: 0 12px', 'min-width: 80px', 'max-width: 60%', 'text-align: center',
      'color: rgb(255, 255, 255)', 'font-size: 13px', 'background: rgba(0, 0, 0, 0.8)',
      'border-radius: 8px', 'z-index: 999999',
    ].join('; ');
    if (action) {
      toast.style.cursor = 'pointer';
      toast.addEventListener('click', () => {
        const native = window.__NORV_NATIVE__;
        if (native && native.core && typeof native.core.invoke === 'function') {
          native.core.invoke(action).catch(() => {});
        }
      });
    }
    document.body.appendChild(toast);
    setTimeout(() => {
      toast.style.transition = 'transform 0.5s ease-in, opacity 0.5s ease-in';
      toast.style.opacity = '0';
      setTimeout(() => toast.remove(), 500);
    }, action ? 6000 : 3000);
  }
  document.addEventListener('DOMContentLoaded', () => { window.norvToast = norvToast; });
})();
