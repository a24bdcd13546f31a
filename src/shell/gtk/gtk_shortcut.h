#pragma once
#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "shell/app.h"

namespace norv::shell::gtk {

class GtkApp;

// Global shortcuts as X11 key grabs on the root window: the grab sees the
// key go down and up wherever the focus is. Wayland offers no such grab.
class X11Shortcuts {
 public:
  // Fails when the display is not an X11 one.
  static Result<std::unique_ptr<X11Shortcuts>> create(GtkApp& app, ShortcutHandler handler);
  ~X11Shortcuts();
  X11Shortcuts(const X11Shortcuts&) = delete;
  X11Shortcuts& operator=(const X11Shortcuts&) = delete;

  // Fails when the key is unknown here or another program holds it.
  Status bind(const Shortcut& shortcut);

 private:
  struct Binding {
    Shortcut shortcut;
    unsigned keycode = 0;
    unsigned mask = 0;
    bool down = false;
  };
  X11Shortcuts(GtkApp& app, ShortcutHandler handler, GdkDisplay* display);
  static GdkFilterReturn filter(GdkXEvent* xevent, GdkEvent*, gpointer self);

  GtkApp& app_;
  ShortcutHandler handler_;
  GdkDisplay* display_;
  std::vector<Binding> bindings_;
};

}  // namespace norv::shell::gtk
