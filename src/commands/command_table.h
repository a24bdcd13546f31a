#pragma once
// The one table of the commands pages may send: each row a name as pages send
// it, the permission that grants it and the handler that answers it. The
// dispatcher looks names up here in the order of the rows, and the program's
// own manifest (the permissions "allow-<command>" and "deny-<command>") is
// made from its rows; the shell's module manifests list the rest of what a
// capability may name. Adding a command is adding a row.
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "commands/command_args.h"
#include "commands/path_commands.h"
#include "commands/small_commands.h"
#include "commands/window_commands.h"
#include "downloads/download_file.h"
#include "permissions/permissions.h"
#include "shell/app.h"
#include "shell/async_runtime.h"
#include "state/shared_state.h"

namespace norv::commands {

// One call on its way to its handler.
struct CommandCall {
  shell::App& app;
  shell::Window& window;  // the calling window
  const shell::BridgeCall& call;
  const CommandArgs& args;  // the arguments, read by key with the strict reader
  shell::Reply reply;
  const std::shared_ptr<shell::AsyncRuntime>& runtime;
  const std::shared_ptr<downloads::OpenDownloads>& open_downloads;
  BadgeCount& dock_badge_count;
};

struct Command {
  std::string_view name;
  std::string_view permission;
  void (*handler)(CommandCall&);
};

namespace table {
using shell::CommandResult;

// Reads one argument and runs `run` with it, or rejects the command with the
// argument's error text.
template <class T, class Run>
CommandResult with(const Result<T>& argument, Run run) {
  if (!argument) return CommandResult::failure(argument.error());
  return run(argument.value());
}

// A path command on one text argument, "path".
template <class Answer>
void on_path(CommandCall& c, Answer answer) {
  c.reply(with(c.args.text("path"), [&](const std::string& path) { return CommandResult::success(answer(path)); }));
}

inline CommandResult answer_notification_id(const Result<std::string>& id) {
  return with(id, [](const std::string& value) {
    if (auto refused = check_notification_id(value)) return CommandResult::failure(*refused);
    return CommandResult::success();
  });
}
}  // namespace table

inline constexpr std::array<Command, 33> kCommands{{
    // The program's page commands.
    {"download_file", "allow-download-file",
     [](CommandCall& c) {
       auto params = c.args.download_file_params("params");
       if (!params) return c.reply(table::CommandResult::failure(params.error()));
       downloads::DownloadCall download{c.window.label(), c.window.current_url(), last_download_state(c.app),
                                        std::move(params.value()), c.open_downloads};
       c.runtime->spawn([runtime = c.runtime, download = std::move(download), reply = std::move(c.reply)] {
         downloads::download_file(runtime, download, reply);
       });
     }},
    {"send_notification", "allow-send-notification",
     [](CommandCall& c) {
       auto params = c.args.notification_params("params");
       if (!params) return c.reply(table::CommandResult::failure(params.error()));
       send_notification(c.app, params.value(), std::move(c.reply));
     }},
    // Only the id is checked: a shown notification stays.
    {"close_notification", "allow-close-notification",
     [](CommandCall& c) { c.reply(table::answer_notification_id(c.args.text("id"))); }},
    {"increment_dock_badge", "allow-increment-dock-badge",
     [](CommandCall& c) { c.reply(increment_dock_badge(c.app, c.dock_badge_count)); }},
    {"set_dock_badge", "allow-set-dock-badge",
     [](CommandCall& c) {
       c.reply(table::with(c.args.optional_integer("count"),
                           [&](auto count) { return set_dock_badge(c.app, c.dock_badge_count, count); }));
     }},
    {"set_dock_badge_label", "allow-set-dock-badge-label",
     [](CommandCall& c) {
       c.reply(table::with(c.args.optional_text("label"),
                           [&](const auto& label) { return set_dock_badge_label(c.app, c.dock_badge_count, label); }));
     }},
    {"clear_dock_badge", "allow-clear-dock-badge",
     [](CommandCall& c) { c.reply(clear_dock_badge(c.app, c.dock_badge_count)); }},
    {"update_theme_mode", "allow-update-theme-mode",
     [](CommandCall& c) {
       auto mode = c.args.text("mode");
       if (!mode) return c.reply(table::CommandResult::failure(mode.error()));
       c.runtime->spawn([runtime = c.runtime, mode = std::move(mode.value()), reply = std::move(c.reply)] {
         runtime->post([mode, reply](shell::App& app) {
           apply_theme_mode(app, mode);
           reply(table::CommandResult::success());
         });
       });
     }},
    {"set_zoom", "allow-set-zoom",
     [](CommandCall& c) {
       c.reply(table::with(c.args.number("percent"), [&](double percent) { return set_zoom(c.window, percent); }));
     }},
    {"webview_navigate", "allow-webview-navigate",
     [](CommandCall& c) {
       c.reply(table::with(c.args.text("action"),
                           [&](const std::string& action) { return webview_navigate(c.app, c.window, action); }));
     }},
    // The colour is read and checked; this platform's title bar keeps its own.
    {"set_title_bar_color", "allow-set-title-bar-color",
     [](CommandCall& c) {
       for (const char* key : {"red", "green", "blue"}) {
         auto part = c.args.byte(key);
         if (!part) return c.reply(table::CommandResult::failure(part.error()));
       }
       c.reply(table::CommandResult::success());
     }},
    {"quit_app", "allow-quit-app", [](CommandCall& c) { quit_app(c.app); }},
    {"reveal_download", "allow-reveal-download", [](CommandCall& c) { reveal_download(c.app, std::move(c.reply)); }},

    // The window-shell layer's own commands.
    {"window.close", "core:window:allow-close",
     [](CommandCall& c) { act_on_window(c.window, c.reply, [](shell::Window& w) { w.close(); }); }},
    {"window.start_dragging", "core:window:allow-start-dragging",
     [](CommandCall& c) { act_on_window(c.window, c.reply, [](shell::Window& w) { w.start_dragging(); }); }},
    {"window.is_fullscreen", "core:window:allow-is-fullscreen",
     [](CommandCall& c) { c.reply(table::CommandResult::success(c.window.is_fullscreen())); }},
    {"window.set_fullscreen", "core:window:allow-set-fullscreen",
     [](CommandCall& c) { set_window_flag(c.window, c.call, c.reply, &shell::Window::set_fullscreen); }},
    {"window.toggle_maximize", "core:window:allow-toggle-maximize",
     [](CommandCall& c) { act_on_window(c.window, c.reply, [](shell::Window& w) { w.toggle_maximize(); }); }},
    {"window.maximize", "core:window:allow-maximize",
     [](CommandCall& c) { act_on_window(c.window, c.reply, [](shell::Window& w) { w.maximize(); }); }},
    {"window.minimize", "core:window:allow-minimize",
     [](CommandCall& c) { act_on_window(c.window, c.reply, [](shell::Window& w) { w.minimize(); }); }},
    {"window.set_resizable", "core:window:allow-set-resizable",
     [](CommandCall& c) { set_window_flag(c.window, c.call, c.reply, &shell::Window::set_resizable); }},
    {"window.theme", "core:window:allow-theme",
     [](CommandCall& c) {
       c.reply(table::CommandResult::success(c.window.theme() == shell::Theme::Dark ? "dark" : "light"));
     }},
    {"webview.internal_toggle_devtools", "core:webview:allow-internal-toggle-devtools",
     [](CommandCall& c) { act_on_window(c.window, c.reply, [](shell::Window& w) { w.open_devtools(); }); }},
    {"webview.print", "core:webview:allow-print",
     [](CommandCall& c) {
       c.window.print([reply = c.reply](const Status& shown) {
         reply(shown ? table::CommandResult::success() : table::CommandResult::failure(shown.error()));
       });
     }},
    {"shell.open", "shell:allow-open", [](CommandCall& c) { c.reply(open_with_system(c.app, c.call.args)); }},

    // The path commands: text operations on paths, and the user's folders by name.
    {"path.basename", "core:path:allow-basename",
     [](CommandCall& c) {
       auto ext = c.args.optional_text("ext");
       if (!ext) return c.reply(table::CommandResult::failure(ext.error()));
       table::on_path(c, [&](const std::string& path) { return path_basename(path, ext.value()); });
     }},
    {"path.dirname", "core:path:allow-dirname", [](CommandCall& c) { table::on_path(c, path_dirname); }},
    {"path.extname", "core:path:allow-extname", [](CommandCall& c) { table::on_path(c, path_extname); }},
    {"path.is_absolute", "core:path:allow-is-absolute", [](CommandCall& c) { table::on_path(c, path_is_absolute); }},
    {"path.join", "core:path:allow-join",
     [](CommandCall& c) {
       c.reply(table::with(c.args.texts("paths"), [](const std::vector<std::string>& paths) {
         return table::CommandResult::success(join_paths(paths));
       }));
     }},
    {"path.normalize", "core:path:allow-normalize", [](CommandCall& c) { table::on_path(c, normalize_path); }},
    // Relative paths are taken from the program's working folder.
    {"path.resolve", "core:path:allow-resolve",
     [](CommandCall& c) {
       c.reply(table::with(c.args.texts("paths"), [](const std::vector<std::string>& paths) {
         std::error_code error;
         const std::filesystem::path here = std::filesystem::current_path(error);
         if (error) return table::CommandResult::failure("Failed to read the working folder: " + error.message());
         return table::CommandResult::success(resolve_paths(paths, here.string()));
       }));
     }},
    {"path.resolve_directory", "core:path:allow-resolve-directory",
     [](CommandCall& c) {
       auto path = c.args.optional_text("path");
       if (!path) return c.reply(table::CommandResult::failure(path.error()));
       c.reply(table::with(c.args.text("directory"), [&](const std::string& directory) {
         return resolve_directory(c.app, directory, path.value());
       }));
     }},
}};

// The row of `name`, or null.
constexpr const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

namespace table {
constexpr std::size_t page_command_count() {
  std::size_t count = 0;
  for (const Command& command : kCommands) count += command.name.find('.') == std::string_view::npos;
  return count;
}
}  // namespace table

// The program's own commands: the rows named without a module.
inline constexpr auto kPageCommands = [] {
  std::array<std::string_view, table::page_command_count()> names{};
  std::size_t next = 0;
  for (const Command& command : kCommands)
    if (command.name.find('.') == std::string_view::npos) names[next++] = command.name;
  return names;
}();

// The manifests capabilities are resolved against: the program's own, made
// from the table, and the shell's modules.
inline constexpr permissions::Manifests kManifests{{"", "", kPageCommands, permissions::DefaultSet::None, {}}};

namespace table {
// Each row's permission grants exactly that row's command.
constexpr bool permission_grants_its_command(const Command& command) {
  const std::size_t dot = command.name.find('.');
  const std::string_view module = dot == std::string_view::npos ? std::string_view{} : command.name.substr(0, dot);
  const std::string_view name = dot == std::string_view::npos ? command.name : command.name.substr(dot + 1);
  std::size_t grants = 0;
  bool matches = true;
  const bool known = permissions::resolve_permission(kManifests, command.permission, [&](permissions::Grant g) {
    ++grants;
    matches = matches && g == permissions::Grant{module, name, false};
  });
  return known && grants == 1 && matches;
}
constexpr bool every_permission_grants_its_command() {
  for (const Command& command : kCommands)
    if (!permission_grants_its_command(command)) return false;
  return true;
}
static_assert(every_permission_grants_its_command(), "a command's permission must grant exactly that command");
}  // namespace table

}  // namespace norv::commands
