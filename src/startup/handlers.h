#pragma once
// The hooks start-up and setup register with the window shell.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "config/app_config.h"
#include "config/config.h"
#include "shell/app.h"
#include "shell/async_runtime.h"
#include "shell/single_instance.h"

namespace norv {

// True once the program no longer shows the main window by itself.
using VisibilityFlag = std::shared_ptr<std::atomic<bool>>;

// Shows the main window once, unless the user has shown or hidden one first.
void show_main_window_once(shell::App& app, shell::Window& main, const VisibilityFlag& visibility_handled);

// Shows the main window at its first finished load that is not an about:
// page, and then says whether its data cannot be saved; numbered windows
// and popups when they are still hidden.
// The check runs on a worker of `runtime`.
shell::PageLoadHook handle_page_load(VisibilityFlag visibility_handled, bool start_in_tray,
                                     std::shared_ptr<shell::AsyncRuntime> runtime);

// Remembers the last address when the main window is asked to close; with
// hide on close, minimises and hides it instead of closing.
shell::WindowEventHook handle_window_event(VisibilityFlag visibility_handled, bool remember_last_url,
                                           bool hide_on_close);

// Ends the program as its Quit does when the system asks it to end, and
// remembers the last address when the event loop ends.
shell::RunEventHook handle_run_event(bool remember_last_url);

// A second launch: raises the main window, or with multi_window opens a
// numbered window, unless it carries extension settings.
shell::SecondInstanceHandler handle_second_instance(VisibilityFlag visibility_handled, bool multi_window);

// The tray menu's items: New Window, Hide, Show, Quit (saves the window
// state with the quit set, 31, or 63 when the first window entry is full
// screen, and ends with 0).
std::function<void(shell::App&, const std::string&)> handle_tray_menu_event(VisibilityFlag visibility_handled);

// A left click on the tray icon, when the button goes up, shows or hides
// every window.
std::function<void(shell::App&, const shell::TrayIconEvent&)> handle_tray_icon_event(VisibilityFlag visibility_handled);

// When the activation shortcut last acted (or setup ran): presses and
// releases within 300 ms of it are ignored.
struct ShortcutTrigger {
  using Clock = std::chrono::steady_clock;
  explicit ShortcutTrigger(Clock::time_point at) : last(at) {}
  std::mutex mutex;
  Clock::time_point last;
};

// The activation shortcut, pressed or released, toggles every window at
// most once in 300 ms.
shell::ShortcutHandler handle_activation_shortcut(
    std::shared_ptr<ShortcutTrigger> trigger, VisibilityFlag visibility_handled, shell::Shortcut shortcut,
    std::function<ShortcutTrigger::Clock::time_point()> now = ShortcutTrigger::Clock::now);

}  // namespace norv
