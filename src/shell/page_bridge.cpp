#include "shell/page_bridge.h"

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
  // The label is only the page's own view of its window; the native side
  // takes the caller's label from the engine.
  std::string script = "(() => {\n  const label = ";
  script += nlohmann::json(std::string(label)).dump();
  script += ";\n  const endpoint = ";
  script += nlohmann::json(std::string(kBridgeScheme) + "://localhost/").dump();
  script += R"JS(;
  if (window.__NORV_INTERNALS__) return;
  // Taken now, before the page's own scripts can wrap or replace it.
  const send = window.fetch.bind(window);
  async function invoke(command, args, options) {
    const body = JSON.stringify(args === undefined ? {} : args);
    let response;
    try {
      response = await send(endpoint + encodeURIComponent(String(command)), { method: 'POST', body });
    } catch (error) {
      throw '[Norv] native bridge request failed: ' + error;
    }
    const text = await response.text();
    if (!response.ok) throw text;
    return text === '' ? null : JSON.parse(text);
  }
  const internals = Object.freeze({
    invoke,
    metadata: Object.freeze({ currentWindow: Object.freeze({ label }) }),
  });
  Object.defineProperty(window, '__NORV_INTERNALS__', { value: internals });
})();
)JS";
  return script;
}

}  // namespace norv::shell
