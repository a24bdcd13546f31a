#include "shell/page_bridge.h"

#include "inject/scripts.h"
#include "shell/app.h"
#include "util/log.h"

namespace norv::shell {

std::string command_refusal_text(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not allowed by ACL";
  return text;
}

void answer_bridge_call(App& app, Window& caller, const BridgeCall& call, const CommandHook& command_hook,
                        Reply reply) {
  const auto& permits = app.context().permits;
  if (!permits || !permits(call.command, call.label, call.origin)) {
    reply(CommandResult::failure(command_refusal_text(call.command)));
    return;
  }
  if (call.args.is_discarded()) {
    std::string text = "Invalid JSON arguments for command " + call.command;
    log_line(text);
    reply(CommandResult::failure(std::move(text)));
    return;
  }
  if (!command_hook) {
    reply(CommandResult::failure("Command " + call.command + " not found"));
    return;
  }
  command_hook(app, caller, call, std::move(reply));
}

std::string bridge_internals_script(std::string_view label) {
  std::string script(inject::script("bridge_internals.js"));
  const auto fill = [&script](std::string_view name, const std::string& value) {
    const std::size_t at = script.find(name);
    if (at != std::string::npos) script.replace(at, name.size(), nlohmann::json(value).dump());
  };
  // The shell's own address first: the label is the one text that varies.
  fill("NORV_BRIDGE_ENDPOINT", std::string(kBridgeScheme) + "://localhost/");
  fill("NORV_WINDOW_LABEL", std::string(label));
  return script;
}

std::string own_label_script(std::string_view label) {
  return "(() => { const internals = window.__NORV_INTERNALS__; "
         "if (internals && typeof internals.adoptLabel === 'function') internals.adoptLabel(" +
         nlohmann::json(std::string(label)).dump() + "); })();\n";
}

}  // namespace norv::shell
