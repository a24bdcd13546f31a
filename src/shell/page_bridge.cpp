#include "shell/page_bridge.h"

#include <algorithm>
#include <cctype>

#include "shell/app.h"
#include "util/log.h"

namespace norv::shell {

std::string command_refusal_text(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not allowed by ACL";
  return text;
}

namespace {

// The window a window command acts on: the one its `label` names, else the caller.
Window* target_window(App& app, Window& caller, const nlohmann::json& args) {
  if (args.is_object()) {
    auto it = args.find("label");
    if (it != args.end() && it->is_string()) return app.window(it->get<std::string>());
  }
  return &caller;
}

Result<bool> bool_argument(const BridgeCall& call) {
  if (call.args.is_object()) {
    auto it = call.args.find("value");
    if (it != call.args.end() && it->is_boolean()) return Result<bool>::success(it->get<bool>());
  }
  return Result<bool>::failure("invalid args `value` for command `" + call.command +
                               "`: command " + call.command + " missing required key value");
}

// Opens an address with the system's handler: web, mail and telephone
// addresses only, never a file or a program.
CommandResult open_with_system(App& app, const nlohmann::json& args) {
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

// Runs one of the layer's own commands; false when `call` is none of them.
bool answer_own_command(App& app, Window& caller, const BridgeCall& call, Reply& reply) {
  using namespace commands;
  const std::string_view name = call.command;
  if (name == kShellOpen) {
    reply(open_with_system(app, call.args));
    return true;
  }
  const bool known = name == kClose || name == kStartDragging || name == kIsFullscreen ||
                     name == kSetFullscreen || name == kToggleMaximize || name == kMaximize ||
                     name == kMinimize || name == kSetResizable || name == kTheme ||
                     name == kToggleDevtools || name == kPrint;
  if (!known) return false;

  Window* window = target_window(app, caller, call.args);
  if (!window) {
    reply(CommandResult::failure("window not found"));
    return true;
  }
  if (name == kIsFullscreen) {
    reply(CommandResult::success(window->is_fullscreen()));
  } else if (name == kTheme) {
    reply(CommandResult::success(window->theme() == Theme::Dark ? "dark" : "light"));
  } else if (name == kSetFullscreen || name == kSetResizable) {
    auto value = bool_argument(call);
    if (!value) {
      reply(CommandResult::failure(value.error()));
      return true;
    }
    if (name == kSetFullscreen) window->set_fullscreen(value.value());
    else window->set_resizable(value.value());
    reply(CommandResult::success());
  } else {
    // Answer first: closing or printing may not come back to this call.
    reply(CommandResult::success());
    if (name == kClose) window->close();
    else if (name == kStartDragging) window->start_dragging();
    else if (name == kToggleMaximize) window->toggle_maximize();
    else if (name == kMaximize) window->maximize();
    else if (name == kMinimize) window->minimize();
    else if (name == kToggleDevtools) window->open_devtools();
    else if (name == kPrint) window->print();
  }
  return true;
}

}  // namespace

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
  if (answer_own_command(app, caller, call, reply)) return;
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
