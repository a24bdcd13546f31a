#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "shell/result.h"

namespace norv::shell::gtk {

// Sets an environment variable for this program and the web engine's
// processes it starts, unless the user set it, and remembers that it did.
void set_own_default(const char* name, const std::string& value);

// A launch context for the programs this one opens (a browser for a link, a
// file manager for a folder): the settings made here for this program are
// left out, so another program, which may run the same engine, starts as the
// user's environment has it.
GAppLaunchContext* launch_context_for_others();

// Opens `uri` with the system's handler for it, started as the user's own
// program: with launch_context_for_others and the descriptor limit this
// program started with (shell/descriptor_limit.h).
Status open_with_default_handler(const std::string& uri);

// The same, finding the handler of a file's type without blocking; `done`
// runs on the event-loop thread.
void open_with_default_handler_async(const std::string& uri, std::function<void(Status)> done);

}  // namespace norv::shell::gtk
