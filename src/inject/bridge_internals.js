// The bridge internals object: how the other page scripts send a command to
// the shell and read its answer. The shell runs it before every other page
// script, in every frame, with the two names below filled in for the web
// view: its window's label (only the page's own view of its window; the
// shell takes the caller's label from the engine) and the bridge's address.
(() => {
  let label = NORV_WINDOW_LABEL;
  const endpoint = NORV_BRIDGE_ENDPOINT;
  if (window.__NORV_INTERNALS__) return;
  // Taken now, before the page's own scripts can wrap or replace it.
  const send = window.fetch.bind(window);
  // The arguments travel in the address's query; the shell reads no body.
  // The page's API takes options as a third argument; none changes how the shell is asked.
  // eslint-disable-next-line no-unused-vars
  async function invoke(command, args, options) {
    // A value JSON cannot write (a function, say) sends no arguments.
    const query = encodeURIComponent(JSON.stringify(args === undefined ? {} : args) ?? '');
    let response;
    try {
      response = await send(endpoint + encodeURIComponent(String(command)) + '?' + query, { method: 'POST' });
    } catch (error) {
      throw '[Norv] native bridge request failed: ' + error;
    }
    const text = await response.text();
    if (!response.ok) throw text;
    return text === '' ? null : JSON.parse(text);
  }
  // A popup's documents run the scripts of the window that opened it, and so
  // start with that window's label; the shell gives each its own as it commits.
  function adoptLabel(own) {
    if (typeof own === 'string') label = own;
  }
  const internals = Object.freeze({
    invoke,
    adoptLabel,
    metadata: Object.freeze({ currentWindow: Object.freeze({ get label() { return label; } }) }),
  });
  Object.defineProperty(window, '__NORV_INTERNALS__', { value: internals });
})();
