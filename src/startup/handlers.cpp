/*
 * Builds the closures the window shell calls on page loads, window events, run events, second
 * launches, tray clicks and the activation shortcut. Every closure that takes a VisibilityFlag
 * shares the same flag. User-driven show, hide and toggle actions set it, and once it is set
 * show_main_window_once no longer shows the main window by itself. Windows are told apart by
 * label: "norv" is the main one and a "norv-" prefix marks the others. Captured state lives in
 * shared pointers, so every copy the shell keeps sees the same values.
 */
#include "startup/handlers.h"

#include <utility>

#include "commands/small_commands.h"
#include "windows/last_url.h"
#include "windows/popups.h"
#include "windows/window_builder.h"
#include "windows/window_ops.h"

namespace norv {

void show_main_window_once(shell::App& app, shell::Window& main, const VisibilityFlag& visibility_handled) {
  // exchange returns the earlier value, so only the first caller while the flag is still false
  // shows the window. Later loads, the delayed show and anything after a user action return here.
  if (visibility_handled->exchange(true)) return;
  main.show();
  windows::reapply_window_icon(app, main);
}

shell::PageLoadHook handle_page_load(VisibilityFlag visibility_handled, bool start_in_tray,
                                     std::shared_ptr<shell::AsyncRuntime> runtime) {
  // Loads come on the event-loop thread only.
  auto first_page = std::make_shared<bool>(true);
  // first_page is a plain shared bool captured by every copy of the closure, so the data-folder
  // warning runs only at the main window's first qualifying load.
  return [visibility_handled, start_in_tray, first_page, runtime](shell::App& app, shell::Window& window,
                                                                  const shell::PageLoad& load) {
    // Loads still in progress and about: pages such as about:blank neither show a window nor count
    // as the first page.
    if (!load.finished || load.url.starts_with("about:")) return;
    const std::string& label = window.label();
    if (label == "norv") {
      if (!start_in_tray) show_main_window_once(app, window, visibility_handled);
      if (std::exchange(*first_page, false)) windows::tell_if_data_cannot_be_saved(app, window, runtime);
    } else if (label.starts_with("norv-")) {
      windows::show_window_if_hidden(app, window);
    }
  };
}

shell::WindowEventHook handle_window_event(VisibilityFlag visibility_handled, bool remember_last_url,
                                           bool hide_on_close) {
  return [visibility_handled, remember_last_url, hide_on_close](shell::App& app, shell::Window& window,
                                                                shell::WindowEvent& event) {
    // Only a close request on the main window is handled; other windows close normally.
    if (event.kind() != shell::WindowEvent::Kind::CloseRequested || window.label() != "norv") return;
    if (remember_last_url) windows::save_last_url(app);
    // Setting the flag keeps the delayed first show from bringing the hidden window back, and
    // prevent_close keeps the window alive.
    if (hide_on_close) {
      visibility_handled->store(true);
      window.minimize();
      window.hide();
      event.prevent_close();
    }
  };
}

shell::RunEventHook handle_run_event(bool remember_last_url) {
  return [remember_last_url](shell::App& app, shell::RunEvent event) {
    // Asked to end by the system: as the page's and the tray's Quit.
    if (event == shell::RunEvent::ExitRequested) commands::quit_app(app);
    if (event == shell::RunEvent::Exit && remember_last_url) windows::save_last_url(app);
  };
}

shell::SecondInstanceHandler handle_second_instance(VisibilityFlag visibility_handled, bool multi_window) {
  return [visibility_handled, multi_window](shell::App& app, const std::vector<std::string>& args, const std::string&) {
    constexpr std::string_view kExtensionSettings = "--extension-settings=";
    // An --extension-settings= argument with a value makes this launch do nothing. An empty one
    // stops the scan, and the launch is handled as usual.
    for (const auto& arg : args) {
      if (!arg.starts_with(kExtensionSettings)) continue;
      if (arg.size() > kExtensionSettings.size()) return;
      break;
    }
    if (multi_window) {
      windows::spawn_new_window(app);
      return;
    }
    shell::Window* main = app.window("norv");
    if (!main) return;
    visibility_handled->store(true);
    main->unminimize();
    main->show();
    windows::reapply_window_icon(app, *main);
    main->set_focus();
  };
}

std::function<void(shell::App&, const std::string&)> handle_tray_menu_event(VisibilityFlag visibility_handled) {
  return [visibility_handled](shell::App& app, const std::string& id) {
    if (id == "tray_new_window") {
      windows::spawn_new_window(app);
    } else if (id == "hide_app") {
      visibility_handled->store(true);
      windows::hide_all_windows(app);
    } else if (id == "show_app") {
      visibility_handled->store(true);
      windows::show_all_windows(app);
    } else if (id == "quit") {
      // The quit path the quit_app command takes too.
      commands::quit_app(app);
    }
  };
}

std::function<void(shell::App&, const shell::TrayIconEvent&)> handle_tray_icon_event(
    VisibilityFlag visibility_handled) {
  return [visibility_handled](shell::App& app, const shell::TrayIconEvent& event) {
    using E = shell::TrayIconEvent;
    // Press events and other buttons are ignored, so one left click toggles only once.
    if (event.kind != E::Kind::Click || event.button != E::Button::Left || !event.released) return;
    visibility_handled->store(true);
    windows::toggle_all_windows(app);
  };
}

shell::ShortcutHandler handle_activation_shortcut(std::shared_ptr<ShortcutTrigger> trigger,
                                                  VisibilityFlag visibility_handled, shell::Shortcut shortcut,
                                                  std::function<ShortcutTrigger::Clock::time_point()> now) {
  return [trigger, visibility_handled, shortcut = std::move(shortcut), now = std::move(now)](
             shell::App& app, const shell::ShortcutEvent& event) {
    // Key down and key up alike: the 300 ms rule keeps a quick press from toggling twice.
    {
      std::lock_guard lock(trigger->mutex);
      const auto at = now();
      // For example, a press at 0 ms acts and records 0, and its release at 120 ms returns here. A
      // press at 400 ms acts again, because an ignored event does not move the timestamp.
      if (at - trigger->last < std::chrono::milliseconds(300)) return;
      trigger->last = at;
    }
    if (!(event.shortcut == shortcut)) return;
    visibility_handled->store(true);
    windows::toggle_all_windows(app);
  };
}

}  // namespace norv
