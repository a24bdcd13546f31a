/*
 * Shows, hides and toggles the app's windows through the shell. Each time a window is shown, the
 * icon set kept in the app context is applied again. Focus then moves to the window named "norv"
 * when it exists, otherwise to the first window.
 */
#include "app/window/window_ops.h"

#include "util/log.h"

namespace norv::window {

void reapply_window_icon(shell::App& app, shell::Window& window) {
  const auto& icons = app.context().window_icons;
  if (icons.empty()) return;
  Status status = window.set_icon(icons);
  if (!status) log_line("Failed to re-apply the window icon: " + status.error());
}

void show_window_if_hidden(shell::App& app, shell::Window& window) {
  if (window.is_visible()) return;
  window.show();
  reapply_window_icon(app, window);
  window.set_focus();
}

void hide_all_windows(shell::App& app) {
  for (shell::Window* window : app.windows()) window->hide();
}

void show_all_windows(shell::App& app) {
  auto windows = app.windows();
  for (shell::Window* window : windows) {
    window->unminimize();
    window->show();
    reapply_window_icon(app, *window);
  }
  if (windows.empty()) return;
  shell::Window* main = app.window("norv");
  (main ? main : windows.front())->set_focus();
}

void toggle_all_windows(shell::App& app) {
  for (shell::Window* window : app.windows()) {
    // A single window that is on screen and not minimized makes the toggle hide every window; only
    // when there is none does it show them all.
    if (window->is_visible() && !window->is_minimized()) {
      hide_all_windows(app);
      return;
    }
  }
  show_all_windows(app);
}

std::optional<std::string> current_url(const shell::Window& window) { return window.current_url(); }

}  // namespace norv::window
