#include "windows/window_ops.h"

#include <filesystem>
#include <mutex>

#include "util/log.h"

namespace norv::windows {
namespace {

// The program's icons are built into it; looked for once per process, and a
// missing set is reported once.
bool app_icons_found(const shell::App& app) {
  static std::once_flag once;
  static bool found = false;
  std::call_once(once, [&] {
    found = !app.context().window_icons.empty();
    if (found) return;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) log_line("Failed to resolve the app executable for its icon: " + ec.message());
    else log_line("Failed to extract the app icon from " + exe.string() + ".");
  });
  return found;
}

}  // namespace

void reapply_window_icon(shell::App& app, shell::Window& window) {
  if (!app_icons_found(app)) return;
  Status status = window.set_icon(app.context().window_icons);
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
    if (window->is_visible() && !window->is_minimized()) {
      hide_all_windows(app);
      return;
    }
  }
  show_all_windows(app);
}

std::optional<std::string> current_url(const shell::Window& window) { return window.current_url(); }

}  // namespace norv::windows
