#pragma once
// The page commands that run at once on the event-loop thread, and the theme
// command's body. Each answers null or an error text.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_args.h"
#include "shell/app.h"

namespace norv::commands {

// The answer of send_notification: this platform never reports a click on
// the notification itself, nor suppresses one.
nlohmann::json write_notification_outcome(bool native_click = false, bool suppressed = false);

// Shows the notification unless its id is refused; `reply` gets the outcome.
void send_notification(shell::App& app, const NotificationParams& params, shell::Reply reply);

// Shows the last finished download in the file manager.
void reveal_download(shell::App& app, shell::Reply reply);

// Nothing, or why the page's notification id is refused.
std::optional<std::string> check_notification_id(std::string_view id);

// The badge count the badge commands keep: 0 (none) or 1..99999.
using BadgeCount = std::atomic<std::int64_t>;

// Sets the main window's badge to the label read as a signed 64-bit
// decimal, or clears it for anything else.
shell::CommandResult show_badge_text(shell::App& app, const std::optional<std::string>& text);
shell::CommandResult show_badge_count(shell::App& app, std::optional<std::int64_t> count);

shell::CommandResult increment_dock_badge(shell::App& app, BadgeCount& stored);
shell::CommandResult set_dock_badge(shell::App& app, BadgeCount& stored, std::optional<std::int64_t> count);
shell::CommandResult set_dock_badge_label(shell::App& app, BadgeCount& stored, const std::optional<std::string>& label);
shell::CommandResult clear_dock_badge(shell::App& app, BadgeCount& stored);

// Dark for exactly "dark", light for anything else, on every window.
void apply_theme_mode(shell::App& app, std::string_view mode);

// The percentage as a zoom factor, kept within 0.3..2.0.
shell::CommandResult set_zoom(shell::Window& window, double percent);

// "reload", "back", "forward" or "home".
shell::CommandResult webview_navigate(shell::App& app, shell::Window& window, std::string_view action);

// One history step natively; when the web view cannot be reached, the page's
// own history instead.
void step_history(shell::Window& window, bool back);

// Saves the window state with the quit set and ends the event loop with 0.
void quit_app(shell::App& app);

}  // namespace norv::commands
