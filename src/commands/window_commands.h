#pragma once
// The window-shell layer's own commands as pages send them ("window.close",
// "webview.print", "shell.open" ...). A window command acts on the window
// whose web view sent it, as the engine names it: the `label` a page sends is
// only the page's own view of its window (a popup's page runs its opener's
// scripts until the shell gives it its own label), never the window acted on.
#include <nlohmann/json.hpp>

#include "shell/app.h"

namespace norv::commands {

// Answers success, then runs `act` on the calling window (closing may not
// come back to the call).
void act_on_window(shell::Window& caller, const shell::Reply& reply, void (*act)(shell::Window&));

// The boolean `value` of window.set_fullscreen and window.set_resizable, then
// the setter on the calling window; the argument error text when it is missing.
void set_window_flag(shell::Window& caller, const shell::BridgeCall& call, const shell::Reply& reply,
                     void (shell::Window::*set)(bool));

// Opens an address with the system's handler: web, mail and telephone
// addresses only, never a file or a program.
shell::CommandResult open_with_system(shell::App& app, const nlohmann::json& args);

}  // namespace norv::commands
