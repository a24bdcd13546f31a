#pragma once
// The process's limit on open descriptors. Many desktops start programs with
// a soft limit of 1,024 under a far higher hard one; a page that starts
// hundreds of downloads needs more, so start-up raises the soft limit as a
// browser does. Downloads still keep to what the limit leaves (see
// downloads::OpenDownloads), so a limit that cannot be raised only slows
// them.
//
// The programs this one starts (a link's handler, a file manager, a session
// bus and what that bus starts in turn) get the soft limit this one started
// with: a program that uses select() fails on a descriptor above 1,024, and
// only asks for more where it can handle them. The web engine's own
// processes are part of this program and keep the raised limit.
#include <sys/resource.h>

#include <functional>

namespace norv::shell {

// The most the soft limit is raised to: room for about a thousand downloads
// at once beside the rest of the program, and no more, since the web
// engine's processes inherit it.
inline constexpr rlim_t kRaisedDescriptorLimit = 8192;

// The soft limit a process with `limit` raises its own to: toward the hard
// limit, to at most kRaisedDescriptorLimit; a soft limit already higher stays.
rlim_t raised_soft_limit(const rlimit& limit);

// Notes the soft limit the process started with, then raises it by
// raised_soft_limit. Called first in start-up, before the program starts
// threads of its own and before the web views' processes start (they
// inherit it).
void raise_descriptor_limit();

// Gives the calling process back the soft limit noted by
// raise_descriptor_limit (nothing when it was never called). Only system
// calls: safe in a child between fork and exec, where a program is started
// (a GSpawnChildSetupFunc calls it).
void restore_started_descriptor_limit();

// Runs `start` with the soft limit the process started with, for a start the
// program cannot prepare the child of (GLib starting the session bus). The
// limit is the process's: only early in start-up, while it holds a few
// descriptors, since a new one is numbered from the lowest free number and
// another thread's must stay under the lowered limit meanwhile.
void with_started_descriptor_limit(const std::function<void()>& start);

}  // namespace norv::shell
