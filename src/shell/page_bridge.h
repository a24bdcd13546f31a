#pragma once
// The page bridge's native side: every call is checked by the permission
// model before any command runs; the layer answers its own window commands
// and hands the rest to the application's command hook.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace norv::shell {

// The private scheme that carries the page bridge's calls.
inline constexpr std::string_view kBridgeScheme = "norv-ipc";

class App;
class Window;

// A call that a page sent through the page bridge. The origin and the label
// come from the engine, never from the page's message.
struct BridgeCall {
  std::string command;
  nlohmann::json args;
  std::string origin;
  std::string label;
  // The arguments as the page sent them (JSON text), for readers that need
  // more than the parsed value (a key given twice, say). Empty: `args` alone.
  std::string args_text;
};

// A command's answer to the page: a JSON result, or an error text that
// rejects the page's promise.
struct CommandResult {
  bool ok = true;
  nlohmann::json value;
  std::string error;

  static CommandResult success(nlohmann::json v = nullptr) { return {true, std::move(v), {}}; }
  static CommandResult failure(std::string text) { return {false, nullptr, std::move(text)}; }
};
using Reply = std::function<void(CommandResult)>;

// The application's command hook: the calls the permission model admitted.
using CommandHook = std::function<void(App&, Window&, const BridgeCall&, Reply)>;

// Command names of the layer's own commands, as pages send them.
namespace commands {
inline constexpr std::string_view kClose = "window.close";
inline constexpr std::string_view kStartDragging = "window.start_dragging";
inline constexpr std::string_view kIsFullscreen = "window.is_fullscreen";
inline constexpr std::string_view kSetFullscreen = "window.set_fullscreen";
inline constexpr std::string_view kToggleMaximize = "window.toggle_maximize";
inline constexpr std::string_view kMaximize = "window.maximize";
inline constexpr std::string_view kMinimize = "window.minimize";
inline constexpr std::string_view kSetResizable = "window.set_resizable";
inline constexpr std::string_view kTheme = "window.theme";
inline constexpr std::string_view kToggleDevtools = "webview.internal_toggle_devtools";
inline constexpr std::string_view kPrint = "webview.print";
inline constexpr std::string_view kShellOpen = "shell.open";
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
