/*
 * Grabs key combinations on the X11 root window so that they reach this program whichever window
 * has focus, and passes each press and release to the program's shortcut handler. create refuses
 * any display that is not X11. The constructor turns on detectable auto-repeat and installs a
 * root-window event filter. bind grabs one combination and records it as a Binding. The filter
 * matches key events against the bindings, and the destructor removes the filter and ungrabs every
 * binding.
 */
#include "shell/gtk/gtk_shortcut.h"

#include <string>

#include "shell/gtk/gtk_app.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
// Xlib's macro would shadow the layer's Status.
#undef Status

namespace norv::shell::gtk {

namespace {

// Caps Lock and Num Lock must not stop a shortcut: it is grabbed with
// every combination of them.
constexpr unsigned kIgnoredMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Only the four named modifiers carry over, Alt as Mod1 and Super as Mod4: for example,
// kControl|kShift gives ControlMask|ShiftMask.
unsigned x_mask(unsigned mods) {
  unsigned mask = 0;
  if (mods & modifiers::kShift) mask |= ShiftMask;
  if (mods & modifiers::kControl) mask |= ControlMask;
  if (mods & modifiers::kAlt) mask |= Mod1Mask;
  if (mods & modifiers::kSuper) mask |= Mod4Mask;
  return mask;
}

}  // namespace

Result<std::unique_ptr<X11Shortcuts>> X11Shortcuts::create(GtkApp& app, ShortcutHandler handler) {
  using R = Result<std::unique_ptr<X11Shortcuts>>;
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display))
    return R::failure(
        "global shortcuts need an X11 display, and this one is not (Wayland keeps keys from other programs)");
  return R::success(std::unique_ptr<X11Shortcuts>(new X11Shortcuts(app, std::move(handler), display)));
}

X11Shortcuts::X11Shortcuts(GtkApp& app, ShortcutHandler handler, GdkDisplay* display)
    : app_(app), handler_(std::move(handler)), display_(display) {
  // A held key then repeats its press only, with no release in between.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(GDK_DISPLAY_XDISPLAY(display_), True, &supported);
  gdk_window_add_filter(gdk_get_default_root_window(), filter, this);
}

X11Shortcuts::~X11Shortcuts() {
  gdk_window_remove_filter(gdk_get_default_root_window(), filter, this);
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  const ::Window root = GDK_WINDOW_XID(gdk_get_default_root_window());
  gdk_x11_display_error_trap_push(display_);
  for (const Binding& b : bindings_)
    for (unsigned ignored : kIgnoredMasks) XUngrabKey(x, static_cast<int>(b.keycode), b.mask | ignored, root);
  gdk_x11_display_error_trap_pop_ignored(display_);
}

norv::Status X11Shortcuts::bind(const Shortcut& shortcut) {
  Display* x = GDK_DISPLAY_XDISPLAY(display_);
  const std::string name(keysym_name(shortcut));
  const KeySym keysym = XStringToKeysym(name.c_str());
  // A name X does not know and a keysym that no key on the keyboard produces both end as keycode
  // 0, which is refused below.
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(x, keysym);
  if (!keycode) return Status::failure("the keyboard has no key '" + shortcut.key + "'");
  const unsigned mask = x_mask(shortcut.modifiers);
  const ::Window root = GDK_WINDOW_XID(gdk_get_default_root_window());
  gdk_x11_display_error_trap_push(display_);
  for (unsigned ignored : kIgnoredMasks)
    XGrabKey(x, keycode, mask | ignored, root, False, GrabModeAsync, GrabModeAsync);
  // Waits for the server to answer every grab before the trap is popped, so that a refused grab's
  // error is caught by this trap.
  XSync(x, False);
  if (gdk_x11_display_error_trap_pop(display_)) {
    // Some of the four grabs may have succeeded before one failed; all four are ungrabbed,
    // ignoring errors for those never made.
    gdk_x11_display_error_trap_push(display_);
    for (unsigned ignored : kIgnoredMasks) XUngrabKey(x, keycode, mask | ignored, root);
    gdk_x11_display_error_trap_pop_ignored(display_);
    return Status::failure("another program holds this key combination");
  }
  bindings_.push_back({shortcut, keycode, mask, false});
  return {};
}

GdkFilterReturn X11Shortcuts::filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  auto* shortcuts = static_cast<X11Shortcuts*>(self);
  const XEvent* event = static_cast<const XEvent*>(xevent);
  if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  const XKeyEvent& key = event->xkey;
  // Lock and Num Lock are left out of the comparison, and the match must be exact: Ctrl+Shift+K
  // does not fire a Ctrl+K binding.
  constexpr unsigned kModifierMasks = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
  for (Binding& b : shortcuts->bindings_) {
    if (key.keycode != b.keycode) continue;
    if (event->type == KeyPress) {
      if ((key.state & kModifierMasks) != b.mask || b.down) continue;  // a held key's repeats
      b.down = true;
    } else {
      if (!b.down) continue;  // the modifiers may be up already: the key alone counts
      b.down = false;
    }
    const ShortcutEvent e{b.shortcut, event->type == KeyPress};
    ShortcutHandler handler = shortcuts->handler_;
    handler(shortcuts->app_, e);
    // The matched event goes no further into GDK, and only the first matching binding is reported.
    return GDK_FILTER_REMOVE;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace norv::shell::gtk
