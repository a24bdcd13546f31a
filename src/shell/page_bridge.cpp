/*
 * Answers page bridge calls and builds the scripts that pages run. A call must first pass the App
 * context's `permits` check, then have readable arguments that are not too large, before it goes
 * to the command hook. Each refusal replies once with an error text built from the shown command
 * name. Calls with unreadable arguments are also logged through one throttled log per App, kept in
 * its state.
 */
#include "shell/page_bridge.h"

#include <chrono>
#include <memory>

#include "inject/scripts.h"
#include "shell/app.h"
#include "util/log.h"
#include "util/text.h"

namespace norv::shell {

std::string shown_command_name(std::string_view command) { return one_line_excerpt(command, kShownCommandName); }

std::string command_refusal_text(std::string_view command) {
  return "Command " + shown_command_name(command) + " not allowed by ACL";
}

std::string command_not_found_text(std::string_view command) {
  return "Command " + shown_command_name(command) + " not found";
}

namespace {

// The log of calls that were admitted and could not run, one per App.
struct UnreadableCallLog {
  ThrottledLog log{5, "more calls whose arguments could not be read were not logged"};
};

void log_unreadable_call(App& app, const std::string& text) {
  // The log is made on first use and stored in the App's state, so its throttle counts across all
  // calls of that App.
  auto held = app.state().get<UnreadableCallLog>();
  if (!held) {
    app.state().manage(std::make_shared<UnreadableCallLog>());
    held = app.state().get<UnreadableCallLog>();
  }
  // The count of those left out is told a second later, also when no more come.
  if (held->log.write(text)) app.run_after(std::chrono::seconds(1), [held] { held->log.flush(); });
}

}  // namespace

void answer_bridge_call(App& app, Window& caller, const BridgeCall& call, const CommandHook& command_hook,
                        Reply reply) {
  const auto& permits = app.context().permits;
  // Without a `permits` function every call is refused.
  if (!permits || !permits(call.command, call.label, call.origin)) {
    reply(CommandResult::failure(command_refusal_text(call.command)));
    return;
  }
  if (call.args_too_large || call.args.is_discarded()) {
    // The limit is shown in whole MiB: 16 * 1024 * 1024 >> 20 gives "16".
    std::string text = call.args_too_large ? "Arguments too large for command " + shown_command_name(call.command) +
                                                 ": more than " + std::to_string(kMaxBridgeArgs >> 20) + " MiB"
                                           : "Invalid JSON arguments for command " + shown_command_name(call.command);
    log_unreadable_call(app, text);
    reply(CommandResult::failure(std::move(text)));
    return;
  }
  if (!command_hook) {
    reply(CommandResult::failure(command_not_found_text(call.command)));
    return;
  }
  command_hook(app, caller, call, std::move(reply));
}

std::string bridge_internals_script(std::string_view label) {
  std::string script(inject::script("bridge_internals.js"));
  const auto fill = [&script](std::string_view name, const std::string& value) {
    // Only the first occurrence of each placeholder is replaced, with the value written as a
    // quoted, escaped JSON string literal.
    const std::size_t at = script.find(name);
    if (at != std::string::npos) script.replace(at, name.size(), nlohmann::json(value).dump());
  };
  // The shell's own address first: the label is the one text that varies.
  fill("NORV_BRIDGE_ENDPOINT", std::string(kBridgeScheme) + "://localhost/");
  fill("NORV_WINDOW_LABEL", std::string(label));
  return script;
}

std::string own_label_script(std::string_view label) {
  // The label goes in as a JSON string literal, and the script does nothing when the internals
  // object or its adoptLabel is missing.
  return "(() => { const internals = window.__NORV_INTERNALS__; "
         "if (internals && typeof internals.adoptLabel === 'function') internals.adoptLabel(" +
         nlohmann::json(std::string(label)).dump() + "); })();\n";
}

}  // namespace norv::shell
