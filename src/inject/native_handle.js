// The native handle: a frozen wrapper over the bridge internals object that
// offers what the capability lets a page call anyway.
(function () {
  'use strict';
  if (window.__NORV_NATIVE__) return;

  const internals = () => window.__NORV_INTERNALS__;

  function invoke(command, args, options) {
    const bridge = internals();
    if (!bridge || typeof bridge.invoke !== 'function') {
      return Promise.reject(new Error('[Norv] native bridge unavailable'));
    }
    return bridge.invoke(command, args, options);
  }

  // Read at each call: the metadata may arrive after this script ran.
  function currentLabel() {
    const bridge = internals();
    const meta = bridge && bridge.metadata;
    const current = meta && meta.currentWindow;
    return current ? current.label : undefined;
  }

  const plain = (command) => () => invoke(command, { label: currentLabel() });
  const withValue = (command) => (value) => {
    const args = { label: currentLabel() };
    if (value !== undefined) args.value = value;
    return invoke(command, args);
  };

  const currentWindow = Object.freeze({
    close: plain('window.close'),
    startDragging: plain('window.start_dragging'),
    isFullscreen: plain('window.is_fullscreen'),
    setFullscreen: withValue('window.set_fullscreen'),
    toggleMaximize: plain('window.toggle_maximize'),
    maximize: plain('window.maximize'),
    minimize: plain('window.minimize'),
    setResizable: withValue('window.set_resizable'),
    theme: plain('window.theme'),
  });

  const handle = Object.freeze({
    core: Object.freeze({ invoke }),
    window: Object.freeze({ getCurrentWindow: () => currentWindow }),
    shell: Object.freeze({ open: (path, openWith) => invoke('shell.open', { path, with: openWith }) }),
  });

  Object.defineProperty(window, '__NORV_NATIVE__', {
    value: handle, writable: false, enumerable: false, configurable: false,
  });
})();
