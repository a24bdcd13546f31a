#include "shell/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "shell/exit_signals.h"
#include "shell/instance_socket.h"
#include "util/log.h"

namespace norv::shell {
namespace {

using Clock = std::chrono::steady_clock;

std::string current_dir() {
  std::error_code ec;
  auto dir = std::filesystem::current_path(ec);
  return ec ? std::string() : dir.string();
}

std::string error_text(int error) { return std::strerror(error); }

// The lock on the file beside the socket, taken only to replace a socket
// that nobody listens on: one at a time, so that two launches never both
// replace it. It is only ever tried, never waited for, as its holder may
// be stopped or hung. The file stays (removing it would let two hold locks
// on two files of one name); the lock goes with the process, however it
// ends.
class PathLock {
 public:
  enum class State { Held, HeldElsewhere, Unusable };

  explicit PathLock(const std::string& socket_path) : path_(socket_path + ".lock") {
    // Read-only: a lock needs no write access to its file.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat info {};
    if (fd_ < 0) {
      const int error = errno;
      const bool named = ::lstat(path_.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
      error_ = named ? path_ + " is " + kind_of(info) + ", not a file" : path_ + ": " + error_text(error);
    } else if (::fstat(fd_, &info) != 0) {
      error_ = path_ + ": " + error_text(errno);
    } else if (!S_ISREG(info.st_mode)) {
      error_ = path_ + " is " + kind_of(info) + ", not a file";
    } else if (info.st_uid != ::getuid()) {
      error_ = path_ + " belongs to another user";
    }
  }
  ~PathLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  PathLock(const PathLock&) = delete;
  PathLock& operator=(const PathLock&) = delete;

  // Takes the lock if it is free at once.
  State try_take() {
    if (!error_.empty()) return State::Unusable;
    if (held_) return State::Held;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno == EWOULDBLOCK) return State::HeldElsewhere;
      error_ = path_ + ": " + error_text(errno);
      return State::Unusable;
    }
    held_ = true;
    return State::Held;
  }
  const std::string& path() const { return path_; }
  // Why it cannot be used, once `try_take` has said so.
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool held_ = false;
  std::string error_;
};

// Whether an instance of this user listens on the socket at `address`: a
// connection it takes, or one its full queue holds back.
bool instance_listens(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  int result;
  do {
    result = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  // The instance takes a peer that leaves without a word as nothing.
  const bool listens = (result == 0 && peer_is_this_user(fd)) || (result != 0 && errno == EAGAIN);
  ::close(fd);
  return listens;
}

}  // namespace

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
  if (socket_path_.empty()) {
    auto path = instance_socket_path(app.context().identifier, app.cache_dir());
    if (!path) {
      log_line("Single-instance guard unavailable: " + path.error());
      return std::nullopt;
    }
    socket_path_ = path.value();
  }
  const std::string message = hand_over_message(own_arguments(), current_dir());
  // An instance that ends closes its listener and its peers, not always the
  // listener first (a crash closes them in any order): for a moment a launch
  // asked again can still be queued there, and is closed unanswered. Such a
  // close is asked again for a while; only silence counts against it.
  const auto closing_deadline = Clock::now() + kHandOverDeadline;
  int unanswered = 0;
  int found = 0;
  for (;;) {
    const HandOver handed = send_hand_over(socket_path_, message);
    if (handed == HandOver::Done) return 0;
    if (handed == HandOver::Refused) {
      // Running beside it would make a second instance on the same data.
      log_line("The running instance refused this launch's arguments as larger than " +
               std::to_string(kLargestHandOver) + " bytes; this launch ends");
      return 1;
    }
    if (handed == HandOver::Closed && Clock::now() < closing_deadline) {
      // The instance ended as it was reached (a crash, a kill, its quit or
      // a request to end with this launch still queued): asked again, the
      // path it left refuses or is gone, and is taken over below.
      ::usleep(10000);
      continue;
    }
    if (handed != HandOver::NoInstance) {
      // The first time, the instance may have ended as it was reached
      // without a word. The second, something listens but does not answer
      // (a hung instance): this launch runs on its own and leaves the path
      // to whoever bound it, so that later launches still reach that
      // instance once it answers again.
      if (++unanswered < 2) continue;
      log_line("The running instance did not answer; this launch starts anew");
      return std::nullopt;
    }
    const TakeOver taken = take_over_path();
    if (taken == TakeOver::Unavailable) return std::nullopt;  // logged
    if (taken == TakeOver::InstanceFound) {
      // Another launch bound it a moment ago: hand over to it.
      if (++found < 3) continue;
      log_line("Single-instance guard unavailable: the instance on " + socket_path_ + " could not be reached");
      return std::nullopt;
    }
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) {
      log_line("Single-instance guard unavailable: " + error_text(errno));
      withdraw();
      listener_ = -1;
      return std::nullopt;
    }
    thread_ = std::thread([this, &app] { serve(app); });
    return std::nullopt;
  }
}

SingleInstanceGuard::TakeOver SingleInstanceGuard::take_over_path() {
  const auto unavailable = [](const std::string& why) {
    log_line("Single-instance guard unavailable: " + why);
    return TakeOver::Unavailable;
  };
  sockaddr_un address;
  if (!fill_address(socket_path_, address)) return unavailable("the socket path is too long: " + socket_path_);
  // A launch that replaces a stale socket may be about to listen, or an
  // ending instance about to remove its own: a stale socket is looked at
  // again for a while before this launch gives up on it.
  const auto deadline = Clock::now() + kHandOverDeadline;
  std::optional<PathLock> lock;
  for (;;) {
    struct stat there {};
    if (::lstat(socket_path_.c_str(), &there) != 0) {
      if (errno != ENOENT) return unavailable(socket_path_ + ": " + error_text(errno));
      // Nothing there: whoever puts a listening socket there first is the
      // instance, with or without the lock.
      return publish();
    }
    // Only a socket of this user's is ever replaced: whatever else stands
    // there is someone's, and another user's socket, live or not, is theirs.
    if (!S_ISSOCK(there.st_mode)) return unavailable(socket_path_ + " is " + kind_of(there) + ", not a socket");
    if (there.st_uid != ::getuid()) return unavailable(socket_path_ + " is a socket of another user");
    if (instance_listens(address)) return TakeOver::InstanceFound;
    if (lock && lock->try_take() == PathLock::State::Held) {
      // Looked at under the lock: left by an instance that ended without
      // removing it (or ends now).
      if (take_over_pause_) take_over_pause_();
      if (::unlink(socket_path_.c_str()) != 0 && errno != ENOENT)
        return unavailable("the stale socket " + socket_path_ + " cannot be removed: " + error_text(errno));
      return publish();
    }
    if (!lock) lock.emplace(socket_path_);
    switch (lock->try_take()) {
      case PathLock::State::Held: continue;  // look again under it
      case PathLock::State::HeldElsewhere:
        if (Clock::now() < deadline) break;
        return unavailable("the stale socket " + socket_path_ + " is left in place: " + lock->path() +
                           " stays locked by another process");
      case PathLock::State::Unusable:
        // Without the lock two launches could both replace it: it stays,
        // unless its instance removes it as it ends.
        if (Clock::now() < deadline) break;
        return unavailable("the stale socket " + socket_path_ + " is left in place: " + lock->error());
    }
    ::usleep(2000);
  }
}

SingleInstanceGuard::TakeOver SingleInstanceGuard::publish() {
  const auto unavailable = [this](int error) {
    log_line("Single-instance guard unavailable: cannot listen on " + socket_path_ + ": " + error_text(error));
    return TakeOver::Unavailable;
  };
  // The socket listens before it stands on the path: a launch that finds
  // it there and refused knows it stale, never one about to listen. It is
  // made under a name of this process's own and linked into place, which
  // fails if anything stands there by then.
  // The name is this process's: two guards of one process (as the tests
  // run) make and remove it one at a time.
  static std::mutex publishing;
  const std::lock_guard<std::mutex> one_at_a_time(publishing);
  const std::string fresh = fresh_socket_name(socket_path_, ::getpid());
  sockaddr_un fresh_address;
  if (fresh.empty() || !fill_address(fresh, fresh_address)) {
    log_line("Single-instance guard unavailable: the socket path is too long: " + socket_path_);
    return TakeOver::Unavailable;
  }
  struct stat info {};
  // Left by an earlier process of the same number that was killed as it made it.
  if (::lstat(fresh.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == ::getuid())
    ::unlink(fresh.c_str());
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) return unavailable(errno);
  const mode_t old_mask = ::umask(0077);
  const bool bound = ::bind(listener_, reinterpret_cast<const sockaddr*>(&fresh_address), sizeof fresh_address) == 0;
  int error = errno;
  ::umask(old_mask);
  const bool listens = bound && ::listen(listener_, 8) == 0 && ::stat(fresh.c_str(), &info) == 0;
  if (bound && !listens) error = errno;
  const bool placed = listens && ::link(fresh.c_str(), socket_path_.c_str()) == 0;
  if (listens && !placed) error = errno;
  if (bound) ::unlink(fresh.c_str());
  if (!placed) {
    ::close(listener_);
    listener_ = -1;
    // Another launch placed its socket a moment ago: hand over to it.
    if (listens && error == EEXIST) return TakeOver::InstanceFound;
    return unavailable(error);
  }
  // Remembered so that ending removes this socket only, never a later instance's.
  bound_device_ = info.st_dev;
  bound_inode_ = info.st_ino;
  return TakeOver::Listening;
}

namespace {

// A second launch being heard: what it has sent so far, by when it must
// send more (a peer silent that long is dropped) and by when all.
struct Peer {
  int fd;
  std::string text;
  Clock::time_point deadline;
  Clock::time_point last_chance;
};

enum class Heard { More, All, TooLarge, Dropped };

// Reads what the peer has sent so far: All once it has ended its message,
// TooLarge once it has sent more than any launch does.
Heard read_from(Peer& peer) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      peer.text.append(buffer, static_cast<std::size_t>(n));
      if (peer.text.size() > kLargestHandOver) return Heard::TooLarge;
      // Still sending, as a long command line does on a busy machine.
      peer.deadline = std::min(Clock::now() + kHandOverDeadline, peer.last_chance);
      continue;
    }
    if (n == 0) return Heard::All;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Heard::More : Heard::Dropped;
  }
}

// While accepting fails for want of descriptors or memory, the listener is
// left alone for a while, longer each time, so that its thread waits instead
// of polling a socket that stays ready.
constexpr std::chrono::milliseconds kFirstAcceptPause{10};
constexpr std::chrono::milliseconds kLongestAcceptPause{250};

}  // namespace

// The program is ending once it has been asked to (its own quit, or the
// system's request as soon as the signal comes, before the loop sees it).
bool SingleInstanceGuard::ending() const { return ending_.load() || exit_signal_received(); }

void SingleInstanceGuard::serve(App& app) {
  // Peers are read side by side, each within its deadline: a silent one holds up nobody.
  constexpr std::size_t kMaxPeers = 16;
  std::vector<Peer> peers;
  std::vector<pollfd> watched;
  // Withdrawn once the program ends, before any peer is closed unanswered
  // for that: a launch asked again then finds the path free. From then on
  // nothing is accepted and its descriptor, by then maybe another file's,
  // is never used again.
  bool listening = true;
  const auto stop_listening = [&] {
    if (listening) withdraw();
    listening = false;
  };
  // A peer that has sent all is answered and heard, unless the program is
  // ending: unanswered, the launch asks again, finds the path free and
  // takes it over. A message cut short is never answered as heard. One that
  // sends more than any launch is told so. Any other peer that leaves is
  // closed. The answer comes before the message is read, which takes a
  // while for a long one on a busy machine, longer than the launch waits.
  const auto leave = [&](Peer& peer, Heard heard) {
    const bool ends = ending();
    if (ends) stop_listening();
    const bool sent_all = heard == Heard::All && !peer.text.empty() && !ends;
    const bool heard_out = sent_all && hand_over_ends(peer.text);
    if (heard_out || (heard == Heard::TooLarge && !ends))
      ::send(peer.fd, heard_out ? &kHandOverHeard : &kHandOverRefused, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(peer.fd);
    if (!sent_all) return;
    HandOverMessage message = read_hand_over_message(peer.text);
    switch (message.state) {
      case HandOverMessage::State::Whole: deliver(app, std::move(message.args), std::move(message.working_dir)); break;
      case HandOverMessage::State::CutShort:
        log_line("Ignored a second launch that left before it had sent its whole message");
        break;
      case HandOverMessage::State::Malformed: log_line("Ignored a malformed message from a second launch"); break;
    }
  };
  Clock::time_point accept_again{};
  std::chrono::milliseconds accept_pause{0};
  while (listening) {
    const auto now = Clock::now();
    const bool accepting = now >= accept_again;
    // poll skips an entry whose descriptor is negative.
    watched.assign({{wake_, POLLIN, 0}, {accepting ? listener_ : -1, POLLIN, 0}});
    auto next_deadline = accepting ? now + std::chrono::hours(1) : accept_again;
    for (const Peer& peer : peers) {
      watched.push_back({peer.fd, POLLIN, 0});
      next_deadline = std::min(next_deadline, peer.deadline);
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_deadline - now).count();
    const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(std::clamp<long long>(wait, 0, 60000)));
    if (ready < 0 && errno != EINTR) {
      log_line("Single-instance guard stopped: " + error_text(errno));
      break;
    }
    if (watched[0].revents || ending()) break;  // stopping, or the program ends

    std::vector<Peer> still_open;
    for (std::size_t i = 0; i < peers.size(); ++i) {
      Peer& peer = peers[i];
      Heard heard = watched[i + 2].revents ? read_from(peer) : Heard::More;
      if (heard == Heard::More && Clock::now() >= peer.deadline) heard = Heard::Dropped;
      if (heard == Heard::More) still_open.push_back(std::move(peer));
      else leave(peer, heard);
    }
    peers = std::move(still_open);
    if (!listening) break;  // the program ends

    if (watched[1].revents) {
      // A launch heard here may find the program ending, which closes the listener.
      while (listening) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          if (errno == EAGAIN || errno == EWOULDBLOCK) break;
          // Out of descriptors, say: the launch stays queued until some are free.
          if (accept_pause.count() == 0)
            log_line("Single-instance guard cannot take a launch in for now: " + error_text(errno));
          accept_pause = std::clamp(accept_pause * 2, kFirstAcceptPause, kLongestAcceptPause);
          accept_again = Clock::now() + accept_pause;
          break;
        }
        accept_pause = std::chrono::milliseconds{0};
        if (!peer_is_this_user(fd)) {
          ::close(fd);
          continue;
        }
        const auto accepted = Clock::now();
        Peer peer{fd, {}, accepted + kHandOverDeadline, accepted + kLongestHandOver};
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
  // Withdrawn at once, so that a launch now finds the path free and takes
  // it over; those queued or half heard get no answer and ask again.
  stop_listening();
  for (const Peer& peer : peers) ::close(peer.fd);
}

void SingleInstanceGuard::deliver(App& app, std::vector<std::string> args, std::string cwd) {
  app.dispatch([this, &app, args = std::move(args), cwd = std::move(cwd)] {
    if (handler_) handler_(app, args, cwd);
  });
}

// The socket leaves the path while it still listens, and only then is it
// closed: while it listens the socket there with its number is surely this
// one (no other socket can have the number while it is open, and no launch
// replaces a socket that listens), so this needs no lock and never waits.
// Once closed, a launch may replace it, and the file system may give the
// new socket the freed number.
void SingleInstanceGuard::withdraw() {
  struct stat info {};
  if (::lstat(socket_path_.c_str(), &info) == 0 && info.st_dev == bound_device_ && info.st_ino == bound_inode_ &&
      ::unlink(socket_path_.c_str()) != 0 && errno != ENOENT)
    log_line("The single-instance socket " + socket_path_ + " cannot be removed: " + error_text(errno));
  ::close(listener_);
}

void SingleInstanceGuard::stop() {
  ending_ = true;
  if (!thread_.joinable()) return;
  // The listening thread waits on nothing but its poll, which this wakes;
  // it withdraws the socket as it leaves.
  const std::uint64_t one = 1;
  if (::write(wake_, &one, sizeof one) < 0) {
    // an eventfd write fails only when its count is full: the thread is awake
  }
  thread_.join();
  ::close(wake_);
  wake_ = -1;
  listener_ = -1;
}

void SingleInstanceGuard::on_exit_requested(App&) { stop(); }

void SingleInstanceGuard::on_exit(App&) { stop(); }

}  // namespace norv::shell
