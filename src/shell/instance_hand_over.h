#pragma once
// A launch's hand-over to the running instance: the message it sends (its
// arguments and working folder as JSON), the one-byte answer, and what both
// sides of the single-instance socket share.
#include <sys/un.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace norv::shell {

// How long either side of a hand-over waits on the other: to connect, for
// more of the message, for the answer once all is sent.
inline constexpr std::chrono::milliseconds kHandOverDeadline{2000};

// However long a launch keeps sending, its whole message is sent, and heard
// out, within this from its connection.
inline constexpr std::chrono::milliseconds kLongestHandOver = 10 * kHandOverDeadline;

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

// The message a launch hands over: its arguments and working folder. Long
// arguments that need escaping take a while to write out on a busy machine,
// so it is written once, before any deadline starts.
std::string hand_over_message(const std::vector<std::string>& args, const std::string& working_dir);

// A message as the instance reads it once its launch has stopped sending:
// whole, cut short (its text ends before its JSON does: the launch gave up
// sending, and runs on its own), or no launch's message at all.
struct HandOverMessage {
  enum class State { Whole, CutShort, Malformed };
  State state = State::Malformed;
  std::vector<std::string> args;
  std::string working_dir;
};
HandOverMessage read_hand_over_message(const std::string& text);

// Whether `text` ends where a launch's message does: every string and
// bracket it opened closed. A glance, where reading a long message takes a
// while on a busy machine: the instance answers by it before it reads, as
// a launch waits for the answer only so long.
bool hand_over_ends(std::string_view text);

// Sends `message` to an instance listening on `socket_path`, waiting on it
// up to `wait` at a time.
HandOver send_hand_over(const std::string& socket_path, const std::string& message,
                        std::chrono::milliseconds wait = kHandOverDeadline);

// Both of the above.
HandOver hand_over_to_running_instance(const std::string& socket_path, const std::vector<std::string>& args,
                                       const std::string& working_dir,
                                       std::chrono::milliseconds wait = kHandOverDeadline);

// The socket address of `path`; false where the path does not fit one.
bool fill_address(const std::string& path, sockaddr_un& address);

// Arguments go only to, and come only from, processes of the same user.
bool peer_is_this_user(int fd);

}  // namespace norv::shell
