#pragma once
// The page bridge's native side: every call is checked by the permission
// model before any command runs, then handed to the application's command
// hook (commands/dispatch_command.h answers the commands of its table).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace norv::shell {

// The private scheme that carries the page bridge's calls.
inline constexpr std::string_view kBridgeScheme = "norv-ipc";

// A call's arguments are a small JSON text; larger ones are refused unread.
inline constexpr std::size_t kMaxBridgeArgs = 16 * 1024 * 1024;

// How much of a command name a page sent goes into an answer or a log line.
inline constexpr std::size_t kShownCommandName = 100;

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
  // The page sent more than kMaxBridgeArgs of arguments: none were read.
  bool args_too_large = false;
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

// A command name as a page sent it, fit for an answer or a log line: valid
// UTF-8, no control characters, at most kShownCommandName characters.
std::string shown_command_name(std::string_view command);

// "Command " + name + " not allowed by ACL".
std::string command_refusal_text(std::string_view command);

// "Command " + name + " not found": a granted command no one answers.
std::string command_not_found_text(std::string_view command);

// Answers one call. `reply` is called exactly once, possibly later. Arguments
// that did not read as JSON come as a discarded value. A call that is
// admitted but cannot run (its arguments unreadable or too large) is logged,
// a few lines a second at most: a page can send such calls without end.
void answer_bridge_call(App& app, Window& caller, const BridgeCall& call, const CommandHook& command_hook, Reply reply);

// The layer's own script, run before every other page script in every
// frame: the bridge internals object that sends calls to the native side
// (src/inject/bridge_internals.js, with the window's label and the bridge's
// address filled in).
std::string bridge_internals_script(std::string_view label);

// Gives the bridge internals object of the page it runs in the label of its
// own window: a popup's page starts with its opener's (the engine runs the
// opener's scripts in a popup), and the shell runs this as each of the
// popup's documents commits and loads.
std::string own_label_script(std::string_view label);

}  // namespace norv::shell
