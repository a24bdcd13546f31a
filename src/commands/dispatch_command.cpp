/*
 * Builds the command hook that looks each page call up in the command table and prepares its
 * arguments. It then runs the row's handler with the shared runtime, the download registry and a
 * badge count that lives as long as the hook.
 */
#include "commands/dispatch_command.h"

#include <string>

#include "commands/command_table.h"

namespace norv {

shell::CommandHook dispatch_command(std::shared_ptr<shell::AsyncRuntime> runtime,
                                    std::shared_ptr<downloads::OpenDownloads> open_downloads) {
  // What the commands keep between calls; one per process, as the dispatcher is.
  auto dock_badge_count = std::make_shared<commands::BadgeCount>(0);
  return [runtime, open_downloads, dock_badge_count](shell::App& app, shell::Window& window,
                                                     const shell::BridgeCall& call, shell::Reply reply) {
    const commands::Command* command = commands::find_command(call.command);
    if (!command) return reply(shell::CommandResult::failure(shell::command_not_found_text(call.command)));
    // When no raw argument text came with the call, the parsed arguments are serialized again for
    // the strict reader.
    const std::string text = call.args_text.empty() ? call.args.dump() : call.args_text;
    const commands::CommandArgs args(call.command, text);
    commands::CommandCall run{app, window, call, args, std::move(reply), runtime, open_downloads, *dock_badge_count};
    command->handler(run);
  };
}

}  // namespace norv
