#include "commands/dispatch_command.h"

#include <string>

#include "commands/command_args.h"
#include "commands/small_commands.h"
#include "downloads/download_file.h"

namespace norv {

using shell::CommandResult;

namespace {

// What the commands keep between calls; one per process, as the dispatcher is.
struct CommandState {
  commands::BadgeCount dock_badge_count{0};
};

template <class T, class Run>
CommandResult with(const Result<T>& argument, Run run) {
  if (!argument) return CommandResult::failure(argument.error());
  return run(argument.value());
}

CommandResult answer_notification_id(const Result<std::string>& id) {
  return with(id, [](const std::string& value) {
    if (auto refused = commands::check_notification_id(value)) return CommandResult::failure(*refused);
    return CommandResult::success();
  });
}

}  // namespace

shell::CommandHook dispatch_command(std::shared_ptr<shell::AsyncRuntime> runtime) {
  auto state = std::make_shared<CommandState>();
  return [runtime, state](shell::App& app, shell::Window& window, const shell::BridgeCall& call, shell::Reply reply) {
    const std::string& name = call.command;
    const std::string text = call.args_text.empty() ? call.args.dump() : call.args_text;
    const commands::CommandArgs args(name, text);
    auto& badge = state->dock_badge_count;

    // In the order the commands are listed; a name that is none of them is answered as the shell would.
    if (name == "download_file") {
      auto params = args.download_file_params("params");
      if (!params) return reply(CommandResult::failure(params.error()));
      downloads::DownloadCall download{window.label(), window.current_url(), last_download_state(app),
                                    std::move(params.value())};
      runtime->spawn([runtime, download = std::move(download), reply = std::move(reply)] {
        reply(downloads::download_file(*runtime, download));
      });
    } else if (name == "send_notification") {
      auto params = args.notification_params("params");
      if (!params) return reply(CommandResult::failure(params.error()));
      commands::send_notification(app, params.value(), std::move(reply));
    } else if (name == "close_notification") {
      // Only the id is checked: a shown notification stays.
      reply(answer_notification_id(args.text("id")));
    } else if (name == "increment_dock_badge") {
      reply(commands::increment_dock_badge(app, badge));
    } else if (name == "set_dock_badge") {
      reply(with(args.optional_integer("count"), [&](auto count) { return commands::set_dock_badge(app, badge, count); }));
    } else if (name == "set_dock_badge_label") {
      reply(with(args.optional_text("label"),
                 [&](const auto& label) { return commands::set_dock_badge_label(app, badge, label); }));
    } else if (name == "clear_dock_badge") {
      reply(commands::clear_dock_badge(app, badge));
    } else if (name == "update_theme_mode") {
      auto mode = args.text("mode");
      if (!mode) return reply(CommandResult::failure(mode.error()));
      runtime->spawn([runtime, mode = std::move(mode.value()), reply = std::move(reply)] {
        runtime->post([mode, reply](shell::App& app) {
          commands::apply_theme_mode(app, mode);
          reply(CommandResult::success());
        });
      });
    } else if (name == "set_zoom") {
      reply(with(args.number("percent"), [&](double percent) { return commands::set_zoom(window, percent); }));
    } else if (name == "webview_navigate") {
      reply(with(args.text("action"),
                 [&](const std::string& action) { return commands::webview_navigate(app, window, action); }));
    } else if (name == "set_title_bar_color") {
      // The colour is read and checked; this platform's title bar keeps its own.
      for (const char* key : {"red", "green", "blue"}) {
        auto part = args.byte(key);
        if (!part) return reply(CommandResult::failure(part.error()));
      }
      reply(CommandResult::success());
    } else if (name == "quit_app") {
      commands::quit_app(app);
    } else if (name == "reveal_download") {
      commands::reveal_download(app, std::move(reply));
    } else {
      reply(CommandResult::failure("Command " + name + " not found"));
    }
  };
}

}  // namespace norv
