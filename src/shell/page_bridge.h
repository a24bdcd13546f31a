#pragma once
// The page bridge's native side: every call is checked by the permission
// model before any command runs; the layer answers its own window commands
// and hands the rest to the application's command hook.
#include <string>
#include <string_view>

#include "shell/app.h"

namespace norv::shell {

// Command names of the layer's own commands, as pages send them.
namespace commands {
inline constexpr std::string_view kClose = "plugin:window|close";
inline constexpr std::string_view kStartDragging = "plugin:window|start_dragging";
inline constexpr std::string_view kIsFullscreen = "plugin:window|is_fullscreen";
inline constexpr std::string_view kSetFullscreen = "plugin:window|set_fullscreen";
inline constexpr std::string_view kToggleMaximize = "plugin:window|toggle_maximize";
inline constexpr std::string_view kMaximize = "plugin:window|maximize";
inline constexpr std::string_view kMinimize = "plugin:window|minimize";
inline constexpr std::string_view kSetResizable = "plugin:window|set_resizable";
inline constexpr std::string_view kTheme = "plugin:window|theme";
inline constexpr std::string_view kToggleDevtools = "plugin:webview|internal_toggle_devtools";
inline constexpr std::string_view kPrint = "plugin:webview|print";
inline constexpr std::string_view kShellOpen = "plugin:shell|open";
}  // namespace commands

// "Command " + name + " not allowed by ACL".
std::string command_refusal_text(std::string_view command);

// Answers one call. `reply` is called exactly once, possibly later. Arguments
// that did not read as JSON come as a discarded value.
void answer_bridge_call(App& app, Window& caller, const BridgeCall& call, const CommandHook& command_hook,
                        Reply reply);

// The layer's own script, run before every other page script in every
// frame: the bridge internals object that sends calls to the native side.
std::string bridge_internals_script(std::string_view label);

}  // namespace norv::shell
