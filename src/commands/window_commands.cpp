/*
 * Helpers shared by the window commands: acting on the calling window, setting one of its boolean
 * flags from the page's arguments, and opening an address with the system handler. Each answers
 * the page through a Reply or a returned CommandResult.
 */
#include "commands/window_commands.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace norv::commands {

using shell::CommandResult;

void act_on_window(shell::Window& caller, const shell::Reply& reply, void (*act)(shell::Window&)) {
  reply(CommandResult::success());
  act(caller);
}

void set_window_flag(shell::Window& caller, const shell::BridgeCall& call, const shell::Reply& reply,
                     void (shell::Window::*set)(bool)) {
  // The setter is a pointer to a Window member taking bool, so this one body serves every such
  // flag.
  if (call.args.is_object()) {
    auto it = call.args.find("value");
    if (it != call.args.end() && it->is_boolean()) {
      (caller.*set)(it->get<bool>());
      return reply(CommandResult::success());
    }
  }
  // For "window.set_resizable" the text reads "invalid args `value` for command
  // `window.set_resizable`: command window.set_resizable missing required key value". A
  // non-boolean value gets the same text.
  reply(CommandResult::failure("invalid args `value` for command `" + call.command + "`: command " + call.command +
                               " missing required key value"));
}

CommandResult open_with_system(shell::App& app, const nlohmann::json& args) {
  const auto path = args.is_object() && args.contains("path") && args["path"].is_string()
                        ? args["path"].get<std::string>()
                        : std::string();
  static constexpr std::string_view kAllowed[] = {"http://", "https://", "mailto:", "tel:"};
  bool allowed = false;
  for (auto prefix : kAllowed) {
    if (path.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      allowed = true;
  }
  if (!allowed) return CommandResult::failure("Not allowed to open " + path);
  Status status = app.open_external(path);
  if (!status) return CommandResult::failure(status.error());
  return CommandResult::success();
}

}  // namespace norv::commands
