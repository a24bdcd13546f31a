/*
 * Bodies of the page commands that run on the event-loop thread: notifications, revealing a
 * download, the main window's badge, zoom, web-view navigation and quitting, plus the theme body.
 * Each takes the App or a Window and either returns a CommandResult or hands one to a Reply
 * callback once the platform answers. The four dock-badge commands share one BadgeCount. Each
 * first writes the stored count, then funnels into show_badge_count and show_badge_text, which set
 * the badge on the window labelled "norv".
 */
#include "commands/small_commands.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "assets/local_origin.h"
#include "shell/window_state.h"
#include "state/shared_state.h"
#include "state/window_state_flags.h"
#include "util/address.h"
#include "util/log.h"
#include "util/text.h"

namespace norv::commands {

using shell::CommandResult;

namespace {

// Counts outside 1..99999 are shown as no badge. The other two limits cap the notification id's
// length in characters and the badge label's length in code points.
constexpr std::int64_t kMaxBadge = 99999;
constexpr std::size_t kMaxNotificationId = 64;
constexpr std::size_t kMaxBadgeLabel = 16;

// A signed decimal: an optional sign, then digits only, within 64 bits.
std::optional<std::int64_t> read_signed_decimal(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t magnitude = 0;
  // The all-digits check above has already refused empty text, spaces and a second sign, so
  // from_chars fails here only on values beyond 64 unsigned bits.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // A negative value may reach one past the int64 maximum. For "-9223372036854775808" the
  // magnitude is 2^63; subtracted from 0 in unsigned arithmetic, it converts to the int64 minimum.
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::optional<std::string> check_notification_id(std::string_view id) {
  // Empty ids and ids over 64 characters are refused before the character scan.
  if (id.empty() || id.size() > kMaxNotificationId) {
    return "Notification id must be 1-" + std::to_string(kMaxNotificationId) + " characters";
  }
  for (char c : id) {
    const bool allowed =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) return "Notification id must be alphanumeric, '-' or '_'";
  }
  return std::nullopt;
}

nlohmann::json write_notification_outcome(bool native_click, bool suppressed) {
  return {{"nativeClick", native_click}, {"suppressed", suppressed}};
}

void send_notification(shell::App& app, const NotificationParams& params, shell::Reply reply) {
  // A refused id is answered at once, and the desktop is never asked.
  if (auto refused = check_notification_id(params.id)) return reply(CommandResult::failure(*refused));
  // The id stays with the page; the desktop gets the text, the icon and whether to sound.
  app.notify({params.title, params.body, params.icon, !params.silent}, [reply = std::move(reply)](Status shown) {
    if (!shown) return reply(CommandResult::failure("Failed to show notification: " + shown.error()));
    reply(CommandResult::success(write_notification_outcome()));
  });
}

void reveal_download(shell::App& app, shell::Reply reply) {
  std::optional<std::string> path;
  // The download state is shared with the download tasks. Its path is copied under the state's
  // mutex, and the lock is released before the platform is called.
  if (auto state = last_download_state(app)) {
    std::lock_guard lock(state->mutex);
    path = state->path;
  }
  if (!path) return reply(CommandResult::failure("No finished download to show"));
  app.reveal_file(*path, [reply = std::move(reply)](Status shown) {
    reply(shown ? CommandResult::success() : CommandResult::failure(shown.error()));
  });
}

CommandResult show_badge_text(shell::App& app, const std::optional<std::string>& text) {
  shell::Window* main = app.window("norv");
  if (!main) return CommandResult::failure("Main window not found");
  // An absent text, or one that is not a plain signed decimal such as "5 " or "abc", gives an
  // empty count. "+5" reads as 5.
  const std::optional<std::int64_t> count = text ? read_signed_decimal(*text) : std::nullopt;
  Status status = main->set_badge_count(count);
  if (!status) return CommandResult::failure("Failed to set badge count: " + status.error());
  return CommandResult::success();
}

CommandResult show_badge_count(shell::App& app, std::optional<std::int64_t> count) {
  // An absent count and counts outside 1..99999 go through as no text: 0, -3 and 100000 all leave
  // the badge without a count.
  if (count && *count >= 1 && *count <= kMaxBadge) return show_badge_text(app, std::to_string(*count));
  return show_badge_text(app, std::nullopt);
}

CommandResult increment_dock_badge(shell::App& app, BadgeCount& stored) {
  // Read, then exchange: only the event-loop thread runs the badge commands.
  const std::int64_t current = stored.load();
  // The equality check keeps current + 1 from overflowing. The clamp then holds the result in
  // 1..99999, so a stored 0 becomes 1 and a stored 99999 stays 99999.
  std::int64_t next = current == std::numeric_limits<std::int64_t>::max() ? current : current + 1;
  next = std::clamp<std::int64_t>(next, 1, kMaxBadge);
  stored.exchange(next);
  return show_badge_count(app, next);
}

CommandResult set_dock_badge(shell::App& app, BadgeCount& stored, std::optional<std::int64_t> count) {
  if (count && *count >= 1 && *count <= kMaxBadge) {
    // Only a count in range is stored. Anything else stores 0, so the next increment starts from
    // 1.
    stored.store(*count);
    return show_badge_count(app, count);
  }
  stored.store(0);
  return show_badge_count(app, std::nullopt);
}

CommandResult set_dock_badge_label(shell::App& app, BadgeCount& stored, const std::optional<std::string>& label) {
  // A label replaces any count, so the stored count is reset even when the label is refused below.
  stored.store(0);
  const std::string_view trimmed = label ? trim_unicode_space(*label) : std::string_view();
  if (trimmed.empty()) return show_badge_text(app, std::nullopt);
  // The limit counts code points of the trimmed label, not bytes.
  if (count_code_points(trimmed) > kMaxBadgeLabel) {
    return CommandResult::failure("Badge label must be " + std::to_string(kMaxBadgeLabel) + " characters or fewer");
  }
  return show_badge_text(app, std::string(trimmed));
}

CommandResult clear_dock_badge(shell::App& app, BadgeCount& stored) {
  stored.store(0);
  return show_badge_count(app, std::nullopt);
}

void apply_theme_mode(shell::App& app, std::string_view mode) {
  const shell::Theme theme = mode == "dark" ? shell::Theme::Dark : shell::Theme::Light;
  for (shell::Window* window : app.windows()) window->set_theme(theme);
}

CommandResult set_zoom(shell::Window& window, double percent) {
  // Percent becomes a factor and is then clamped: 250 gives 2.0, 10 gives 0.3 and 125 gives 1.25.
  const double factor = std::clamp(percent / 100.0, 0.3, 2.0);
  Status status = window.set_zoom(factor);
  if (!status) return CommandResult::failure("Failed to set zoom: " + status.error());
  return CommandResult::success();
}

void step_history(shell::Window& window, bool back) {
  // When the native step succeeds nothing else runs. Otherwise the page's own history is driven by
  // script, and a failure there is only logged.
  if (window.step_history(back)) return;
  window.evaluate_script(back ? "window.history.back()" : "window.history.forward()", [](Result<std::string> result) {
    if (!result) log_line("Failed to step webview history: " + result.error());
  });
}

namespace {

void navigate_home(shell::App& app, shell::Window& window) {
  // Popup windows are left where they are.
  if (window.label().starts_with("norv-popup-")) return;
  std::optional<std::string> home;
  // Home is the first configured window's address. A "web" url is parsed and serialised; a "local"
  // url is appended to the asset origin after "/". An unparsable url, or any other url_type,
  // leaves home empty.
  if (auto state = try_multi_window_state(app); state && !state->config.windows.empty()) {
    const WindowConfig& first = state->config.windows.front();
    if (first.url_type == "web") {
      if (auto url = address::parse_url(first.url)) home = url.value().serialize();
    } else if (first.url_type == "local") {
      if (auto url = address::parse_url(std::string(kAssetOrigin) + "/" + first.url)) home = url.value().serialize();
    }
  }
  if (home) {
    window.load(shell::WebAddress::url(*home));
    return;
  }
  // Without a usable configured home, the page is sent to the address in its own
  // window.norvConfig.url.
  window.evaluate_script("window.location.href = window.norvConfig.url", nullptr);
}

}  // namespace

CommandResult webview_navigate(shell::App& app, shell::Window& window, std::string_view action) {
  if (action == "reload") {
    Status status = window.reload();
    // A reload failure is only logged, and the command still answers success.
    if (!status) log_line("Failed to reload webview: " + status.error());
  } else if (action == "back" || action == "forward") {
    step_history(window, action == "back");
  } else if (action == "home") {
    navigate_home(app, window);
  } else {
    return CommandResult::failure("Unknown webview_navigate action '" + std::string(action) +
                                  "' (expected reload|back|forward|home)");
  }
  return CommandResult::success();
}

void quit_app(shell::App& app) {
  auto state = try_multi_window_state(app);
  // Only the first configured window's fullscreen setting chooses the save flags. Missing state or
  // an empty window list counts as not fullscreen.
  const bool fullscreen = state && !state->config.windows.empty() && state->config.windows.front().fullscreen;
  const unsigned flags = window_state_save_flags(fullscreen);
  // The state is saved through every plugin that is a WindowStateStore before exit(0) ends the
  // event loop.
  for (shell::Plugin* plugin : app.plugins()) {
    if (auto* store = dynamic_cast<shell::WindowStateStore*>(plugin)) store->save(app, flags);
  }
  app.exit(0);
}

}  // namespace norv::commands
