// Node has no page: importing this makes every element the game looks up an
// inert stand-in that takes any write and answers any call, so the game's
// logic runs under node as it does in the page, minus the pixels and text.
const inert = new Proxy(function inertElement() {}, {
  get: (_, key) => (key === Symbol.toPrimitive ? () => '' : key === 'then' ? undefined : inert),
  set: () => true,
  apply: () => inert,
});
globalThis.document ??= inert;
