#pragma once
// The permission manifests: which permission identifiers exist and which
// commands each allows or denies. Every module follows one pattern: for each
// command C an "allow-C" and a "deny-C" permission (C with hyphens for
// underscores), and usually a "default" set. A capability names permissions as
// "<prefix>:<local id>" ("core:window:allow-close", "notification:default") or,
// for the program's own page commands, by the local id alone
// ("allow-download-file").
//
// Command names as pages send them: the program's own commands bare
// ("download_file"); commands of a shell module or facility qualified by the
// module ("window.close", "notification.notify",
// "shell.open"), so the window module's `close` is never another
// module's.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace norv::permissions {

// One resolved entry: a command of a module, allowed or denied.
struct Grant {
  std::string_view module;   // "" for the program's own commands
  std::string_view command;  // "download_file", "close"
  bool deny = false;
  constexpr bool operator==(const Grant&) const = default;
};

// A permission beyond the per-command pair (the opener's URL scope).
struct ExtraPermission {
  std::string_view identifier;
  std::span<const std::string_view> commands;
  std::span<const std::string_view> allowed_urls;
};

enum class DefaultSet { None, AllCommands, Listed };

struct Manifest {
  std::string_view prefix;  // identifier prefix; "" for the program's own manifest
  std::string_view module;  // command qualifier; "" for the program's own commands
  std::span<const std::string_view> commands;
  DefaultSet default_kind = DefaultSet::None;
  std::span<const std::string_view> default_set;  // local ids, when Listed
  std::span<const ExtraPermission> extras = {};
};

// The number of permissions a manifest defines (two per command plus extras).
constexpr std::size_t permission_count(const Manifest& m) { return 2 * m.commands.size() + m.extras.size(); }

// "allow-C"/"deny-C" spelling: does `hyphenated` name `command`?
constexpr bool names_command(std::string_view hyphenated, std::string_view command) {
  if (hyphenated.size() != command.size()) return false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char expected = command[i] == '_' ? '-' : command[i];
    if (hyphenated[i] != expected) return false;
  }
  return true;
}

namespace tables {
using sv = std::string_view;

// The shell's own modules.
// clang-format off
inline constexpr std::array<sv, 6> kAppCommands{"version", "name", "identifier", "show", "hide", "default_window_icon"};
inline constexpr std::array<sv, 4> kAppDefault{"allow-version", "allow-name", "allow-identifier", "allow-default-window-icon"};
inline constexpr std::array<sv, 4> kEventCommands{"listen", "unlisten", "emit", "emit_to"};
inline constexpr std::array<sv, 4> kImageCommands{"new", "from_bytes", "rgba", "size"};
inline constexpr std::array<sv, 8> kMenuCommands{"new", "append", "insert", "remove", "items", "popup", "set_text", "set_enabled"};
inline constexpr std::array<sv, 8> kPathCommands{"basename", "dirname",   "extname", "is_absolute",
                                                 "join",     "normalize", "resolve", "resolve_directory"};
inline constexpr std::array<sv, 1> kResourcesCommands{"close"};
inline constexpr std::array<sv, 7> kTrayCommands{"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_visible"};
inline constexpr std::array<sv, 9> kWebviewCommands{"create_webview",  "get_all_webviews", "webview_position",
                                                    "webview_size",    "set_webview_zoom", "webview_close",
                                                    "internal_toggle_devtools", "print", "clear_all_browsing_data"};
inline constexpr std::array<sv, 3> kWebviewDefault{"allow-get-all-webviews", "allow-webview-position", "allow-webview-size"};
inline constexpr std::array<sv, 24> kWindowCommands{
    "close",        "destroy",     "theme",         "start_dragging", "toggle_maximize", "is_fullscreen",
    "set_fullscreen", "set_resizable", "maximize",  "minimize",       "unmaximize",      "unminimize",
    "show",         "hide",        "set_focus",     "set_title",      "title",           "is_maximized",
    "is_minimized", "is_visible",  "inner_size",    "outer_size",     "set_size",        "set_always_on_top"};
inline constexpr std::array<sv, 8> kWindowDefault{"allow-theme",        "allow-title",        "allow-is-fullscreen",
                                                  "allow-is-maximized", "allow-is-minimized", "allow-is-visible",
                                                  "allow-inner-size",   "allow-outer-size"};

// The registered facilities.
inline constexpr std::array<sv, 5> kShortcutCommands{"register", "register_all", "unregister", "unregister_all", "is_registered"};
inline constexpr std::array<sv, 4> kHttpCommands{"fetch", "fetch_cancel", "fetch_send", "fetch_read_body"};
inline constexpr std::array<sv, 17> kNotificationCommands{
    "batch",          "cancel",           "check_permissions", "create_channel",    "delete_channel", "get_active",
    "get_pending",    "is_permission_granted", "list_channels", "notify",          "permission_state",
    "register_action_types", "register_listener", "remove_active", "remove_listener", "request_permission", "show"};
inline constexpr std::array<sv, 2> kSignInCommands{"start", "cancel"};
inline constexpr std::array<sv, 3> kOpenerCommands{"open_url", "open_path", "reveal_item_in_dir"};
inline constexpr std::array<sv, 4> kOpenerUrls{"mailto:*", "tel:*", "http://*", "https://*"};
inline constexpr std::array<ExtraPermission, 1> kOpenerExtras{{{"allow-default-urls", {}, kOpenerUrls}}};
inline constexpr std::array<sv, 3> kOpenerDefault{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"};
inline constexpr std::array<sv, 5> kShellCommands{"open", "execute", "spawn", "kill", "stdin_write"};
inline constexpr std::array<sv, 1> kShellDefault{"allow-open"};
inline constexpr std::array<sv, 3> kWindowStateCommands{"save_window_state", "restore_state", "filename"};
// clang-format on
}  // namespace tables

// The shell's nine modules first (prefix "core:<module>", gathered by
// "core:default"), then the facilities. The program's own manifest is made
// from its command table (commands/command_table.h).
inline constexpr std::size_t kCoreModuleCount = 9;
inline constexpr std::array<Manifest, 16> kModuleManifests{{
    {"core:app", "app", tables::kAppCommands, DefaultSet::Listed, tables::kAppDefault},
    {"core:event", "event", tables::kEventCommands, DefaultSet::AllCommands, {}},
    {"core:image", "image", tables::kImageCommands, DefaultSet::AllCommands, {}},
    {"core:menu", "menu", tables::kMenuCommands, DefaultSet::AllCommands, {}},
    {"core:path", "path", tables::kPathCommands, DefaultSet::AllCommands, {}},
    {"core:resources", "resources", tables::kResourcesCommands, DefaultSet::AllCommands, {}},
    {"core:tray", "tray", tables::kTrayCommands, DefaultSet::AllCommands, {}},
    {"core:webview", "webview", tables::kWebviewCommands, DefaultSet::Listed, tables::kWebviewDefault},
    {"core:window", "window", tables::kWindowCommands, DefaultSet::Listed, tables::kWindowDefault},
    {"global-shortcut", "global-shortcut", tables::kShortcutCommands, DefaultSet::Listed, {}},
    {"http", "http", tables::kHttpCommands, DefaultSet::AllCommands, {}},
    {"notification", "notification", tables::kNotificationCommands, DefaultSet::AllCommands, {}},
    {"sign-in", "sign-in", tables::kSignInCommands, DefaultSet::None, {}},
    {"opener", "opener", tables::kOpenerCommands, DefaultSet::Listed, tables::kOpenerDefault, tables::kOpenerExtras},
    {"shell", "shell", tables::kShellCommands, DefaultSet::Listed, tables::kShellDefault},
    {"window-state", "window-state", tables::kWindowStateCommands, DefaultSet::AllCommands, {}},
}};

// What capabilities are resolved against: the program's own manifest (its
// page commands, named by bare local ids) and the modules'.
struct Manifests {
  Manifest program;
  std::span<const Manifest> modules = kModuleManifests;
};

}  // namespace norv::permissions
