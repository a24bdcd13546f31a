#pragma once
// The command hook: the program's own thirteen page commands.
#include <memory>

#include "shell/page_bridge.h"
#include "shell/async_runtime.h"

namespace norv {

// Runs the program's commands by name (a name that is none of them is
// answered "Command <name> not found"): most at once on the event-loop
// thread, the download and the theme as tasks on `runtime`.
shell::CommandHook dispatch_command(std::shared_ptr<shell::AsyncRuntime> runtime);

}  // namespace norv
