#pragma once
// The command hook: every command of the command table (commands/command_table.h).
#include <memory>

#include "downloads/download_file.h"
#include "shell/async_runtime.h"
#include "shell/page_bridge.h"

namespace norv {

// Runs the commands of the table by name (a name that is none of them is
// answered "Command <name> not found"): most at once on the event-loop
// thread, the download and the theme as tasks on `runtime`. The downloads
// hold their files in `open_downloads`, whose end() the program calls when
// its loop has ended.
shell::CommandHook dispatch_command(std::shared_ptr<shell::AsyncRuntime> runtime,
                                    std::shared_ptr<downloads::OpenDownloads> open_downloads);

}  // namespace norv
