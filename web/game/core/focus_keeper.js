// Keeping the keyboard over a redraw. A panel drawn afresh after each change
// takes the focused control away with it, and the focus falls to the page's
// body: the next Tab starts over at the first control. A keeper knows each
// control of the last drawing by its role and key (the row or the item it
// acts on) and, after the next drawing, focuses the control of the same role
// and key (else the one of the same role at the same place, else what the
// panel names), shown as the keyboard's focus only where the keyboard had
// put it. `heirs` maps a role to the role that takes its place when its
// control is gone, for controls whose like at the same place must not get
// the keyboard: after a delete, a press meant for the next row's Delete.
export function focusKeeper({ heirs = {} } = {}) {
  let controls = [];

  // The focused control of the drawing, as what to look for after the next.
  function held() {
    const at = controls.find((c) => c.el === document.activeElement);
    if (!at) return null;
    const sameRole = controls.filter((c) => c.role === at.role);
    return { role: at.role, key: at.key, index: sameRole.indexOf(at), visible: at.el.matches(':focus-visible') };
  }

  return {
    // Takes a control of the drawing being made; gives it back.
    mark(el, role, key) {
      controls.push({ el, role, key });
      return el;
    },
    // Makes the drawing (`draw` marks its controls) and hands the focus on.
    // `fallback(usable)`, when the role has no control left, picks one of
    // the usable controls, or none.
    redraw(draw, fallback = () => null) {
      const was = held();
      controls = [];
      draw();
      if (!was) return;
      const usable = controls.filter((c) => !c.el.disabled);
      const ofRole = (role) => usable.filter((c) => c.role === role);
      const atPlace = ofRole(heirs[was.role] ?? was.role);
      const next = ofRole(was.role).find((c) => c.key === was.key)
        ?? atPlace[Math.min(was.index, atPlace.length - 1)]
        ?? fallback(usable);
      next?.el.focus({ focusVisible: was.visible });
    },
  };
}
