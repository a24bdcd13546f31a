#pragma once
// The process's limit on open descriptors. Many desktops start programs with
// a soft limit of 1,024 under a far higher hard one; a page that starts
// hundreds of downloads needs more, so start-up raises the soft limit as a
// browser does. Downloads still keep to what the limit leaves (see
// downloads::OpenDownloads), so a limit that cannot be raised only slows
// them.
#include <sys/resource.h>

namespace norv {

// The most the soft limit is raised to: room for every download the async
// run time can run at once, and small enough for the programs this one
// starts, which inherit it.
inline constexpr rlim_t kRaisedDescriptorLimit = 8192;

// Raises the soft limit toward the hard one, to at most
// kRaisedDescriptorLimit; a soft limit already higher stays. Called first in
// start-up, before the web views' processes start (they inherit it).
void raise_descriptor_limit();

}  // namespace norv
