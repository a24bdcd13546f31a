#include "shell/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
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

bool hand_over_to_running_instance(const std::string& socket_path, const std::vector<std::string>& args,
                                   const std::string& working_dir) {
  sockaddr_un address;
  if (!fill_address(socket_path, address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && peer_is_this_user(fd)) {
    nlohmann::json message{{"args", args}, {"cwd", working_dir}};
    sent = write_all(fd, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    ::shutdown(fd, SHUT_WR);
    char ack;
    sent = sent && ::recv(fd, &ack, 1, 0) == 1;  // the running instance has read it
  }
  ::close(fd);
  return sent;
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
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (hand_over_to_running_instance(socket_path_, own_arguments(), current_dir())) return 0;
    sockaddr_un address;
    if (!fill_address(socket_path_, address)) {
      log_line("Single-instance socket path too long: " + socket_path_);
      return std::nullopt;
    }
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) return std::nullopt;
    // Nobody answered: a socket left by an ended instance is stale.
    ::unlink(socket_path_.c_str());
    const mode_t old_mask = ::umask(0077);
    const bool bound = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::listen(listener_, 8) == 0;
    ::umask(old_mask);
    if (bound) {
      thread_ = std::thread([this, &app] { serve(app); });
      return std::nullopt;
    }
    ::close(listener_);
    listener_ = -1;  // another instance won the race: hand over to it
  }
  log_line("Single-instance guard unavailable: " + std::string(std::strerror(errno)));
  return std::nullopt;
}

void SingleInstanceGuard::serve(App& app) {
  while (!stopping_) {
    int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const bool same_user = peer_is_this_user(peer);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while (same_user && (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0 && text.size() < kMaxMessage)
      text.append(buffer, static_cast<std::size_t>(n));
    if (same_user) write_all(peer, "k");
    ::close(peer);
    if (!same_user || stopping_) continue;
    auto message = nlohmann::json::parse(text, nullptr, false);
    if (!message.is_object() || !message.contains("args") || !message["args"].is_array()) {
      log_line("Ignored a malformed message from a second launch");
      continue;
    }
    std::vector<std::string> args;
    for (const auto& arg : message["args"])
      if (arg.is_string()) args.push_back(arg.get<std::string>());
    std::string cwd = message.value("cwd", std::string());
    app.dispatch([this, &app, args = std::move(args), cwd = std::move(cwd)] {
      if (handler_) handler_(app, args, cwd);
    });
  }
}

void SingleInstanceGuard::stop() {
  if (listener_ < 0) return;
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
  ::unlink(socket_path_.c_str());
  listener_ = -1;
}

void SingleInstanceGuard::on_exit(App&) { stop(); }

}  // namespace norv::shell
