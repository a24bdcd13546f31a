#pragma once
// The window-shell layer's own commands as pages send them ("window.close",
// "webview.print", "shell.open" ...): each acts on the window its `label`
// argument names, else on the caller.
#include <nlohmann/json.hpp>

#include "shell/app.h"

namespace norv::commands {

// The window a window command acts on: the one its `label` names, else the
// caller; null when the named window is gone.
shell::Window* target_window(shell::App& app, shell::Window& caller, const nlohmann::json& args);

// Runs `act` on the target window and answers success first (closing or
// printing may not come back to the call), or "window not found".
void act_on_window(shell::App& app, shell::Window& caller, const shell::BridgeCall& call, const shell::Reply& reply,
                   void (*act)(shell::Window&));

// The boolean `value` of window.set_fullscreen and window.set_resizable, then
// the setter; the argument error text when it is missing.
void set_window_flag(shell::App& app, shell::Window& caller, const shell::BridgeCall& call, const shell::Reply& reply,
                     void (shell::Window::*set)(bool));

// Opens an address with the system's handler: web, mail and telephone
// addresses only, never a file or a program.
shell::CommandResult open_with_system(shell::App& app, const nlohmann::json& args);

}  // namespace norv::commands
