#include "shell/instance_hand_over.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <nlohmann/json.hpp>

namespace norv::shell {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until `fd` is ready for `events`, or the deadline passes (false).
bool wait_until(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int n = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (n < 0 && errno != EINTR) return false;
    if (n > 0) return true;  // ready, or hung up: the next call says which
  }
}

// Sends all of `text` on a non-blocking socket as the instance hears it:
// each part within `wait` of the last, all before `last_chance`.
bool send_all(int fd, std::string_view text, std::chrono::milliseconds wait, Clock::time_point last_chance) {
  std::size_t done = 0;
  auto deadline = std::min(Clock::now() + wait, last_chance);
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      deadline = std::min(Clock::now() + wait, last_chance);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until(fd, POLLOUT, deadline)) continue;
    return false;
  }
  return true;
}

}  // namespace

bool fill_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

bool peer_is_this_user(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

std::string hand_over_message(const std::vector<std::string>& args, const std::string& working_dir) {
  return nlohmann::json{{"args", args}, {"cwd", working_dir}}.dump(-1, ' ', false,
                                                                   nlohmann::json::error_handler_t::replace);
}

bool hand_over_ends(std::string_view text) {
  // Only the strings and brackets are followed: a launch's message is one
  // object, and text that closes more than it opened is no part of one.
  long depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return !in_string && depth <= 0;
}

HandOverMessage read_hand_over_message(const std::string& text) {
  HandOverMessage message;
  if (!hand_over_ends(text)) {
    message.state = HandOverMessage::State::CutShort;
    return message;
  }
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception&) {
    return message;  // not JSON, or a number out of range, say
  }
  if (!json.is_object() || !json.contains("args") || !json["args"].is_array()) return message;
  for (const auto& arg : json["args"])
    if (arg.is_string()) message.args.push_back(arg.get<std::string>());
  if (json.contains("cwd") && json["cwd"].is_string()) message.working_dir = json["cwd"].get<std::string>();
  message.state = HandOverMessage::State::Whole;
  return message;
}

HandOver hand_over_to_running_instance(const std::string& socket_path, const std::vector<std::string>& args,
                                       const std::string& working_dir, std::chrono::milliseconds wait) {
  return send_hand_over(socket_path, hand_over_message(args, working_dir), wait);
}

HandOver send_hand_over(const std::string& socket_path, const std::string& message, std::chrono::milliseconds wait) {
  sockaddr_un address;
  if (!fill_address(socket_path, address)) return HandOver::NoInstance;
  const auto connect_by = Clock::now() + wait;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return HandOver::NoInstance;
  auto result = HandOver::NoAnswer;
  for (;;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    if (errno == EINTR) continue;
    // A listener whose queue is full: it may still take us before the deadline.
    if (errno == EAGAIN && Clock::now() < connect_by) {
      ::usleep(10000);
      continue;
    }
    result = errno == EAGAIN ? HandOver::NoAnswer : HandOver::NoInstance;
    ::close(fd);
    return result;
  }
  if (!peer_is_this_user(fd)) {
    ::close(fd);
    return HandOver::NoInstance;
  }
  const auto answer = [](char byte) { return byte == kHandOverRefused ? HandOver::Refused : HandOver::Done; };
  char ack = 0;
  if (send_all(fd, message, wait, Clock::now() + kLongestHandOver)) {
    ::shutdown(fd, SHUT_WR);
    // The running instance answers once it has read the whole message.
    const auto answer_by = Clock::now() + wait;
    while (wait_until(fd, POLLIN, answer_by)) {
      const ssize_t n = ::recv(fd, &ack, 1, MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      result = n == 1 ? answer(ack) : HandOver::Closed;
      break;
    }
  } else if (errno == EPIPE || errno == ECONNRESET) {
    // Closed before all was sent: refused as too large, with a word, or
    // closed by an instance that ends.
    result = ::recv(fd, &ack, 1, MSG_DONTWAIT) == 1 ? answer(ack) : HandOver::Closed;
  }
  ::close(fd);
  return result;
}

}  // namespace norv::shell
