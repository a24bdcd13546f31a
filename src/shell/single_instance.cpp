#include "shell/single_instance.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "util/log.h"

namespace norv::shell {
namespace {

// Hand-over messages are a few arguments; anything larger is dropped.
constexpr std::size_t kMaxMessage = 1 << 20;

std::string default_socket_path(const std::string& identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/" + identifier + ".instance";
  return "/tmp/" + identifier + "-" + std::to_string(::getuid()) + ".instance";
}

bool fill_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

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

// Sends all of `text` on a non-blocking socket before the deadline.
bool send_all(int fd, std::string_view text, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until(fd, POLLOUT, deadline)) continue;
    return false;
  }
  return true;
}

// Arguments go only to, and come only from, processes of the same user.
bool peer_is_this_user(int fd) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

std::string current_dir() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  return ec ? std::string() : dir.string();
}

}  // namespace

HandOver hand_over_to_running_instance(const std::string& socket_path, const std::vector<std::string>& args,
                                       const std::string& working_dir, std::chrono::milliseconds deadline_after) {
  const auto deadline = Clock::now() + deadline_after;
  sockaddr_un address;
  if (!fill_address(socket_path, address)) return HandOver::NoInstance;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return HandOver::NoInstance;
  auto result = HandOver::NoAnswer;
  for (;;) {
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    if (errno == EINTR) continue;
    // A listener whose queue is full: it may still take us before the deadline.
    if (errno == EAGAIN && Clock::now() < deadline) {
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
  nlohmann::json message{{"args", args}, {"cwd", working_dir}};
  if (send_all(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), deadline)) {
    ::shutdown(fd, SHUT_WR);
    char ack = 0;
    // The running instance answers once it has read the whole message.
    while (wait_until(fd, POLLIN, deadline)) {
      const ssize_t n = ::recv(fd, &ack, 1, MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n == 1) result = HandOver::Done;
      break;
    }
  }
  ::close(fd);
  return result;
}

SingleInstanceGuard::SingleInstanceGuard(SecondInstanceHandler handler, std::string socket_path)
    : Plugin("single-instance"), handler_(std::move(handler)), socket_path_(std::move(socket_path)) {}

SingleInstanceGuard::~SingleInstanceGuard() { stop(); }

std::vector<std::string> SingleInstanceGuard::own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(file, arg, '\0')) args.push_back(arg);
  return args;
}

std::optional<int> SingleInstanceGuard::on_start(App& app) {
  if (socket_path_.empty()) socket_path_ = default_socket_path(app.context().identifier);
  bool asked_again = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const HandOver handed = hand_over_to_running_instance(socket_path_, own_arguments(), current_dir());
    if (handed == HandOver::Done) return 0;
    if (handed == HandOver::NoAnswer && !asked_again) {
      // The instance may have ended as it was reached (a crash, a kill, a
      // Quit that closed its listener with this launch still queued): asked
      // again, a path it left behind refuses, and is taken over below.
      asked_again = true;
      continue;
    }
    if (handed == HandOver::NoAnswer) {
      // Something listens but does not answer (a hung instance): this launch
      // runs on its own and leaves the path to whoever bound it, so that
      // later launches still reach that instance once it answers again.
      log_line("The running instance did not answer; this launch starts anew");
      return std::nullopt;
    }
    // Nobody listens: a socket left by an ended instance is stale.
    if (listen_on_path()) {
      wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      if (wake_ < 0) {
        log_line("Single-instance guard unavailable: " + std::string(std::strerror(errno)));
        ::close(listener_);
        listener_ = -1;
        return std::nullopt;
      }
      thread_ = std::thread([this, &app] { serve(app); });
      return std::nullopt;
    }
    if (listener_ == -2) return std::nullopt;  // logged: the path cannot hold a socket
    // Another instance won the race: hand over to it.
  }
  log_line("Single-instance guard unavailable: " + std::string(std::strerror(errno)));
  return std::nullopt;
}

bool SingleInstanceGuard::listen_on_path() {
  sockaddr_un address;
  if (!fill_address(socket_path_, address)) {
    log_line("Single-instance socket path too long: " + socket_path_);
    listener_ = -2;
    return false;
  }
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) return false;
  ::unlink(socket_path_.c_str());
  const mode_t old_mask = ::umask(0077);
  const bool bound =
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(listener_, 8) == 0;
  ::umask(old_mask);
  struct stat info {};
  if (bound && ::stat(socket_path_.c_str(), &info) == 0) {
    // Remembered so that ending removes this socket only, never a later instance's.
    bound_device_ = info.st_dev;
    bound_inode_ = info.st_ino;
    return true;
  }
  ::close(listener_);
  listener_ = -1;
  return false;
}

namespace {

// A second launch being heard: what it has sent so far, and by when it must have sent all.
struct Peer {
  int fd;
  std::string text;
  Clock::time_point deadline;
};

enum class Heard { More, All, Dropped };

// Reads what the peer has sent so far: All once it has ended its message.
Heard read_from(Peer& peer) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      peer.text.append(buffer, static_cast<std::size_t>(n));
      if (peer.text.size() > kMaxMessage) return Heard::Dropped;
      continue;
    }
    if (n == 0) return Heard::All;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Heard::More : Heard::Dropped;
  }
}

}  // namespace

void SingleInstanceGuard::serve(App& app) {
  // Peers are read side by side, each within its deadline: a silent one holds up nobody.
  constexpr std::size_t kMaxPeers = 16;
  std::vector<Peer> peers;
  std::vector<pollfd> watched;
  // A peer that has sent all is answered and heard; any other that leaves is closed.
  const auto leave = [&](Peer& peer, Heard heard) {
    if (heard == Heard::All) ::send(peer.fd, "k", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(peer.fd);
    if (heard == Heard::All) deliver(app, peer.text);
  };
  for (;;) {
    watched.assign({{wake_, POLLIN, 0}, {listener_, POLLIN, 0}});
    auto next_deadline = Clock::now() + std::chrono::hours(1);
    for (const Peer& peer : peers) {
      watched.push_back({peer.fd, POLLIN, 0});
      next_deadline = std::min(next_deadline, peer.deadline);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_deadline - Clock::now()).count();
    const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(std::clamp<long long>(wait, 0, 60000)));
    if (ready < 0 && errno != EINTR) break;
    if (watched[0].revents) break;  // stopping

    std::vector<Peer> still_open;
    for (std::size_t i = 0; i < peers.size(); ++i) {
      Peer& peer = peers[i];
      Heard heard = watched[i + 2].revents ? read_from(peer) : Heard::More;
      if (heard == Heard::More && Clock::now() >= peer.deadline) heard = Heard::Dropped;
      if (heard == Heard::More) still_open.push_back(std::move(peer));
      else leave(peer, heard);
    }
    peers = std::move(still_open);

    if (watched[1].revents) {
      for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        if (!peer_is_this_user(fd)) {
          ::close(fd);
          continue;
        }
        Peer peer{fd, {}, Clock::now() + kHandOverDeadline};
        // A launch sends its whole message as it connects: most are heard at once.
        if (const Heard heard = read_from(peer); heard != Heard::More) {
          leave(peer, heard);
          continue;
        }
        if (peers.size() >= kMaxPeers) {
          // Full: the longest-waiting peer that has said nothing gives way,
          // else the longest-waiting one, so that peers holding their
          // connections idle never keep a launch from being heard.
          auto gives_way = std::find_if(peers.begin(), peers.end(), [](const Peer& p) { return p.text.empty(); });
          if (gives_way == peers.end()) gives_way = peers.begin();
          ::close(gives_way->fd);
          peers.erase(gives_way);
        }
        peers.push_back(std::move(peer));
      }
    }
  }
  for (const Peer& peer : peers) ::close(peer.fd);
}

void SingleInstanceGuard::deliver(App& app, const std::string& text) {
  auto message = nlohmann::json::parse(text, nullptr, false);
  if (!message.is_object() || !message.contains("args") || !message["args"].is_array()) {
    log_line("Ignored a malformed message from a second launch");
    return;
  }
  std::vector<std::string> args;
  for (const auto& arg : message["args"])
    if (arg.is_string()) args.push_back(arg.get<std::string>());
  std::string cwd = message.contains("cwd") && message["cwd"].is_string() ? message["cwd"].get<std::string>() : "";
  app.dispatch([this, &app, args = std::move(args), cwd = std::move(cwd)] {
    if (handler_) handler_(app, args, cwd);
  });
}

void SingleInstanceGuard::stop() {
  if (listener_ < 0) return;
  // The listening thread waits on nothing but its poll, which this wakes.
  const std::uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) {
    // the thread is woken by the close below all the same
  }
  if (thread_.joinable()) thread_.join();
  ::close(wake_);
  ::close(listener_);
  struct stat info {};
  if (::stat(socket_path_.c_str(), &info) == 0 && info.st_dev == bound_device_ && info.st_ino == bound_inode_)
    ::unlink(socket_path_.c_str());
  listener_ = -1;
  wake_ = -1;
}

void SingleInstanceGuard::on_exit(App&) { stop(); }

}  // namespace norv::shell
