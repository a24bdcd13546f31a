#include "startup/setup_app.h"

#include "startup/remote_origins.h"
#include "startup/tray_menu.h"
#include "state/shared_state.h"
#include "util/log.h"
#include "windows/window_builder.h"

namespace norv {

namespace {
// The tray icon the window shell shows from the application context.
constexpr const char* kContextTrayId = "norv-tray";
}  // namespace

Status build_program_tray(shell::App& app, const std::string& icon_path, bool multi_window,
                          const VisibilityFlag& visibility_handled) {
  shell::TraySpec tray;
  tray.menu = tray_menu_items(tray_language(ui_language()), multi_window);
  app.remove_tray(kContextTrayId);
  tray.on_menu = handle_tray_menu_event(visibility_handled);
  tray.on_icon = handle_tray_icon_event(visibility_handled);
  if (!icon_path.empty()) {
    // A file that does not read or decode falls back to the window icon, silently.
    if (auto picture = app.read_picture(icon_path)) tray.picture = std::move(picture.value());
  }
  if (!tray.picture) tray.png_images = app.context().window_icons;
  if (!tray.picture && tray.png_images.empty()) log_line("No tray icon available; tray will build without an icon.");
  auto built = app.build_tray(std::move(tray));
  if (!built) return Status::failure(built.error());
  return {};
}

void bind_activation_shortcut(shell::App& app, const std::string& text, const VisibilityFlag& visibility_handled) {
  auto shortcut = shell::parse_shortcut(text);
  if (!shortcut) {
    log_line("Invalid activation shortcut '" + text + "': " + shortcut.error());
    return;
  }
  // A trigger right after setup is ignored too.
  auto trigger = std::make_shared<ShortcutTrigger>(ShortcutTrigger::Clock::now());
  Status registered =
      app.register_shortcut_handler(handle_activation_shortcut(trigger, visibility_handled, shortcut.value()));
  if (!registered) {
    log_line("Failed to register global shortcut plugin '" + text + "': " + registered.error() +
             "; continuing without it.");
    return;
  }
  Status bound = app.bind_shortcut(shortcut.value());
  if (!bound) log_line("Failed to bind global shortcut '" + text + "': " + bound.error());
}

void show_main_window_later(shell::App& app, shell::Window& main, const VisibilityFlag& visibility_handled) {
  const std::string& label = main.label();
  app.run_after(std::chrono::seconds(3), [&app, label, visibility_handled] {
    if (shell::Window* window = app.window(label)) show_main_window_once(app, *window, visibility_handled);
  });
}

shell::SetupHook setup_app(AppConfig app_config, NorvConfig config, SetupValues values) {
  return [app_config = std::move(app_config), config = std::move(config),
          values = std::move(values)](shell::App& app) -> Status {
    if (Status origins = add_remote_origin_capability(app, config); !origins) return origins;
    manage_shared_state(app, app_config, config);
    auto main = windows::create_app_window(app, config, app_config, "norv");
    if (!main) return Status::failure(main.error());
    // Once the engine has read its own files in the data folder (a held check
    // would lock the folder against it), and before the loop runs, which the
    // page needs to reach its storage.
    windows::begin_data_folder_check(app);
    if (values.tray_on) {
      if (Status tray =
              build_program_tray(app, config.system_tray_path, values.multi_window, values.visibility_handled);
          !tray)
        return tray;
    } else {
      app.remove_tray(kContextTrayId);
    }
    if (!values.activation_shortcut.empty())
      bind_activation_shortcut(app, values.activation_shortcut, values.visibility_handled);
    if (!values.start_in_tray) show_main_window_later(app, *main.value(), values.visibility_handled);
    return {};
  };
}

}  // namespace norv
