#pragma once
// The hooks start-up registers with the window shell.
#include <atomic>
#include <memory>

#include "shell/app.h"
#include "shell/single_instance.h"
#include "util/app_config.h"
#include "util/config.h"

namespace norv {

using VisibilityFlag = std::shared_ptr<std::atomic<bool>>;

// Shows the main window once, unless the user has shown or hidden one first.
void show_main_window_once(shell::App& app, shell::Window& main, const VisibilityFlag& visibility_handled);

// Shows the main window at its first finished load that is not an about:
// page; numbered windows and popups when they are still hidden.
shell::PageLoadHook handle_page_load(VisibilityFlag visibility_handled, bool start_in_tray);

// Remembers the last address when the main window is asked to close.
shell::WindowEventHook handle_window_event(VisibilityFlag visibility_handled, bool remember_last_url,
                                           bool hide_on_close);

// Remembers the last address when the event loop ends.
shell::RunEventHook handle_run_event(bool remember_last_url);

// Puts the shared state into the store and creates the main window "norv",
// hidden; its first load shows it.
shell::SetupHook setup_app(AppConfig app_config, NorvConfig config);

// A second launch: raises the main window, unless it only carries extension
// settings.
shell::SecondInstanceHandler handle_second_instance(VisibilityFlag visibility_handled, bool multi_window);

}  // namespace norv
