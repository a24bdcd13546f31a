#pragma once
// A launch's hand-over to the running instance: the message it sends (its
// arguments and working folder as JSON), the one-byte answer, and what both
// sides of the single-instance socket share.
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace norv::shell {

// How long one hand-over may take, on either side (the instance gives a
// peer that keeps sending longer, up to ten times this).
inline constexpr std::chrono::milliseconds kHandOverDeadline{2000};

// The largest hand-over the instance takes in: the arguments of any launch
// the system can start (at most 6 MiB with its environment, each byte
// written as six at worst) and its folder. A larger one is refused, and
// the launch is told.
inline constexpr std::size_t kLargestHandOver = 6 * (6u << 20) + (64u << 10);

// What the instance answers a launch: heard, or refused as too large.
inline constexpr char kHandOverHeard = 'k';
inline constexpr char kHandOverRefused = 'r';

enum class HandOver {
  Done,        // a running instance took the arguments
  NoInstance,  // nobody listens on the path
  NoAnswer,    // something listens but did not take them in time
  Closed,      // the connection was closed unanswered: the instance ends, or has just ended
  Refused,     // the instance refused the arguments as larger than it takes in
};

// Sends the arguments to an instance listening on `socket_path`.
HandOver hand_over_to_running_instance(const std::string& socket_path, const std::vector<std::string>& args,
                                       const std::string& working_dir,
                                       std::chrono::milliseconds deadline = kHandOverDeadline);

// The socket address of `path`; false where the path does not fit one.
bool fill_address(const std::string& path, sockaddr_un& address);

// Arguments go only to, and come only from, processes of the same user.
bool peer_is_this_user(int fd);

}  // namespace norv::shell
