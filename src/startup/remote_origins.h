#pragma once
// The remote-origin capability: pages of the remote sites that "web"
// windows show get the program's permissions, as local pages do.
#include <string>
#include <vector>

#include "config/config.h"
#include "permissions/permissions.h"
#include "shell/app.h"

namespace norv {

// One address pattern per origin of the "web" entries, in order, without
// repeats: scheme://host[:port]/* with a port only when it is not the
// scheme's default and every ":" of the host written "\:". An entry that is
// not a literal http or https origin is an error.
Result<std::vector<std::string>> remote_origin_patterns(const NorvConfig& config);

// The embedded capability under the identifier "norv-configured-origins",
// for remote pages only, at the given patterns.
Result<permissions::Capability> remote_origin_capability(std::vector<std::string> patterns);

// Nothing when the pattern reads as scheme://host[:port]/path, else why not.
std::optional<std::string> remote_pattern_error(std::string_view pattern);

// Adds the capability when some entry is "web"; the error ends setup.
Status add_remote_origin_capability(shell::App& app, const NorvConfig& config);

}  // namespace norv
