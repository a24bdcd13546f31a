/*
 * Builds the shell hooks that show, hide and restore the main window labelled "norv". A shared
 * atomic flag records that its visibility has been settled. The first finished page load then
 * shows the window only if neither closing to the tray nor a second launch got there first. Each
 * hook captures its settings by value and runs whenever the shell delivers its event.
 */
#include "lib/handlers.h"

#include "app/window/last_url.h"
#include "app/window/window_builder.h"
#include "app/window/window_ops.h"
#include "util/shared_state.h"

namespace norv {

void show_main_window_once(shell::App& app, shell::Window& main, const VisibilityFlag& visibility_handled) {
  // exchange returns the old value and sets true in one step, so when several loads race, only one
  // of them shows the window.
  if (visibility_handled->exchange(true)) return;
  main.show();
  window::reapply_window_icon(app, main);
}

shell::PageLoadHook handle_page_load(VisibilityFlag visibility_handled, bool start_in_tray) {
  return [visibility_handled, start_in_tray](shell::App& app, shell::Window& window, const shell::PageLoad& load) {
    // Loads still in progress and about: pages are ignored, so a blank placeholder page never
    // reveals a window.
    if (!load.finished || load.url.starts_with("about:")) return;
    const std::string& label = window.label();
    if (label == "norv") {
      if (!start_in_tray) show_main_window_once(app, window, visibility_handled);
    } else if (label.starts_with("norv-")) {
      window::show_window_if_hidden(app, window);
    }
  };
}

shell::WindowEventHook handle_window_event(VisibilityFlag visibility_handled, bool remember_last_url,
                                           bool hide_on_close) {
  return [visibility_handled, remember_last_url, hide_on_close](shell::App& app, shell::Window& window,
                                                                shell::WindowEvent& event) {
    if (event.kind() != shell::WindowEvent::Kind::CloseRequested || window.label() != "norv") return;
    if (remember_last_url) window::save_last_url(app);
    if (hide_on_close) {
      // Setting the flag keeps a later page load from showing the window again after it was hidden
      // to the tray.
      visibility_handled->store(true);
      window.minimize();
      window.hide();
      event.prevent_close();
    }
  };
}

shell::RunEventHook handle_run_event(bool remember_last_url) {
  return [remember_last_url](shell::App& app, shell::RunEvent event) {
    if (event == shell::RunEvent::Exit && remember_last_url) window::save_last_url(app);
  };
}

shell::SetupHook setup_app(AppConfig app_config, NorvConfig config) {
  return [app_config = std::move(app_config), config = std::move(config)](shell::App& app) -> Status {
    manage_shared_state(app, app_config, config);
    auto main = window::create_app_window(app, config, app_config, "norv");
    if (!main) return Status::failure(main.error());
    return {};
  };
}

shell::SecondInstanceHandler handle_second_instance(VisibilityFlag visibility_handled, bool multi_window) {
  return [visibility_handled, multi_window](shell::App& app, const std::vector<std::string>& args,
                                            const std::string&) {
    constexpr std::string_view kExtensionSettings = "--extension-settings=";
    for (const auto& arg : args) {
      if (!arg.starts_with(kExtensionSettings)) continue;
      // An --extension-settings= argument with a value means the launch only carries settings, so
      // no window is raised. An empty value breaks out and is handled as a normal launch.
      if (arg.size() > kExtensionSettings.size()) return;
      break;
    }
    // Numbered further windows are not built yet; a second launch then leaves the windows alone.
    if (multi_window) return;
    shell::Window* main = app.window("norv");
    if (!main) return;
    visibility_handled->store(true);
    main->unminimize();
    main->show();
    window::reapply_window_icon(app, *main);
    main->set_focus();
  };
}

}  // namespace norv
