#pragma once
// Small window operations the handlers share. Every result is ignored.
#include <optional>
#include <string>

#include "shell/app.h"

namespace norv::windows {

// Sets the application's window icon on the window again; a failure is logged.
void reapply_window_icon(shell::App& app, shell::Window& window);
// Shows, re-applies the icon and focuses, only when the window is hidden.
void show_window_if_hidden(shell::App& app, shell::Window& window);
void hide_all_windows(shell::App& app);
// Unminimises and shows every window, then focuses "norv" (else the first).
void show_all_windows(shell::App& app);
// Hides all when some window is visible and not minimised, else shows all.
void toggle_all_windows(shell::App& app);
std::optional<std::string> current_url(const shell::Window& window);

}  // namespace norv::windows
