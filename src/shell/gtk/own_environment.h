#pragma once

#include <gio/gio.h>

#include <string>

namespace norv::shell::gtk {

// Sets an environment variable for this program and the web engine's
// processes it starts, unless the user set it, and remembers that it did.
void set_own_default(const char* name, const std::string& value);

// A launch context for the programs this one opens (a browser for a link, a
// file manager for a folder): the settings made here for this program are
// left out, so another program, which may run the same engine, starts as the
// user's environment has it.
GAppLaunchContext* launch_context_for_others();

}  // namespace norv::shell::gtk
