#pragma once
// The setup step: runs once on the event-loop thread when the loop is ready.
#include <string>

#include "config/app_config.h"
#include "config/config.h"
#include "startup/handlers.h"

namespace norv {

// What setup holds from start-up.
struct SetupValues {
  std::string activation_shortcut;
  VisibilityFlag visibility_handled;
  bool tray_on = false;
  bool fullscreen = false;
  bool multi_window = false;
  bool start_in_tray = false;
};

// The remote-origin capability, the shared state, the main window "norv"
// (hidden), the start of the check that the web view's data folder takes
// new data, the program's own tray in place of the context's, the
// activation shortcut, and the main window's first show 3 s later unless a
// page load or the user came first. An error ends the program.
shell::SetupHook setup_app(AppConfig app_config, NorvConfig config, SetupValues values);

// Builds the tray with its menu in the user's language and its icon: the
// file at `icon_path`, else the application's window icon, else none.
Status build_program_tray(shell::App& app, const std::string& icon_path, bool multi_window,
                          const VisibilityFlag& visibility_handled);

// Binds the activation shortcut; every failure is logged and skipped.
void bind_activation_shortcut(shell::App& app, const std::string& text, const VisibilityFlag& visibility_handled);

// Waits 3 s, then shows the main window unless something showed or hid it first.
void show_main_window_later(shell::App& app, shell::Window& main, const VisibilityFlag& visibility_handled);

}  // namespace norv
