#pragma once
// Where the single-instance socket is kept, and the names it is made under.
// Every launch of a user with the same environment finds the same place,
// and only a folder no other user can change holds it.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "shell/result.h"

namespace norv::shell {

// The socket "<identifier>.instance" in the first folder that can hold it:
// a folder of this user's that it can write to, where the socket's path and
// the names it is made under fit a socket address. In turn: the runtime
// folder ($XDG_RUNTIME_DIR); the cache folder `cache_dir`, made 0700 where
// missing; and "<identifier>-<uid>" in the temporary folder ($TMPDIR where
// the socket fits there, else /tmp), made 0700 and taken only as a real
// folder of this user's that no other user can write to, since any user can
// make things there. The error says why none can.
Result<std::string> instance_socket_path(const std::string& identifier, const Result<std::string>& cache_dir);

// The name process `pid` makes its socket under before linking it onto
// `socket_path`, in the same folder (a link stays on its file system):
// "<socket>.<pid>", or, where that does not fit a socket address, as much of
// the socket's name as does with ".<pid>". Two processes never share one.
// Empty where not even one character of the name fits.
std::string fresh_socket_name(const std::string& socket_path, pid_t pid);

// What stands at a path, as the log says it: "a folder", "a file"...
std::string kind_of(const struct stat& info);

}  // namespace norv::shell
