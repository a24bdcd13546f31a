#pragma once
// Reads a capability document (the embedded "norv-capability" or one like it)
// into a resolved Capability; setup derives the remote-origin capability from it.
#include <string_view>

#include "permissions/permissions.h"
#include "util/result.h"

namespace norv::permissions {

// Keys: identifier and permissions (required), description, local (default
// true), webviews, remote {urls}; others are skipped. Fails with the reader's
// error text, or "Permission <id> not found" for an unknown permission.
Result<Capability> read_capability(const Manifests& manifests, std::string_view json_text);

}  // namespace norv::permissions
