#include "shell/instance_socket.h"

#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace norv::shell {
namespace {

constexpr std::size_t kLongestPath = sizeof(sockaddr_un::sun_path) - 1;

// Whether the socket can be made at `path`: it and the name of any process
// fit a socket address.
bool fits(const std::string& path) {
  return path.size() <= kLongestPath && !fresh_socket_name(path, std::numeric_limits<pid_t>::max()).empty();
}

std::string error_at(const std::string& path, int error) { return path + ": " + std::strerror(error); }

// Makes `folder` and the folders above it that are missing, for this user alone.
bool make_folder(const std::string& folder) {
  for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) return true;
  }
}

// Why the user's own folder `folder` (followed where it is a link, as the
// user may keep it elsewhere) cannot hold the socket `name`; nothing where
// it can.
std::optional<std::string> why_not(const std::string& folder, const std::string& name) {
  if (!fits(folder + "/" + name)) return "the socket path is too long: " + folder + "/" + name;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return error_at(folder, errno);
  if (!S_ISDIR(info.st_mode)) return folder + " is " + kind_of(info) + ", not a folder";
  if (info.st_uid != ::getuid()) return folder + " belongs to another user";
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return error_at(folder, errno);
  return std::nullopt;
}

// Why the folder `folder` in the temporary folder, where any user can make
// things first, cannot hold the socket `name`: made for this user alone where
// missing, it is taken only as a real folder of this user's (never through
// a link) that no other user can write to.
std::optional<std::string> why_not_private(const std::string& folder, const std::string& name) {
  if (!fits(folder + "/" + name)) return "the socket path is too long: " + folder + "/" + name;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return error_at(folder, errno);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0) {
    const int error = errno;
    if (::lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
      return folder + " is " + kind_of(info) + ", not a folder";
    return error_at(folder, error);
  }
  const bool known = ::fstat(fd, &info) == 0;
  const int error = errno;
  ::close(fd);
  if (!known) return error_at(folder, error);
  if (info.st_uid != ::getuid()) return folder + " belongs to another user";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return folder + " can be written by other users";
  return std::nullopt;
}

}  // namespace

std::string kind_of(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISREG(info.st_mode)) return "a file";
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (S_ISFIFO(info.st_mode)) return "a named pipe";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "something other than a socket";
}

std::string fresh_socket_name(const std::string& socket_path, pid_t pid) {
  // Always the number in decimal after the one dot: a name cut shorter for
  // a longer number can never read as another number's.
  const std::string suffix = "." + std::to_string(pid);
  if (socket_path.size() + suffix.size() <= kLongestPath) return socket_path + suffix;
  const std::size_t name_starts = socket_path.rfind('/') + 1;  // 0 without a folder
  if (name_starts + 1 + suffix.size() > kLongestPath) return {};
  return socket_path.substr(0, kLongestPath - suffix.size()) + suffix;
}

Result<std::string> instance_socket_path(const std::string& identifier, const Result<std::string>& cache_dir) {
  const std::string name = identifier + ".instance";
  std::string why;
  // Whether a folder can hold it; if not, why is kept for the log.
  const auto holds = [&why](const std::optional<std::string>& why_not_here) {
    if (!why_not_here) return true;
    why += (why.empty() ? "" : "; ") + *why_not_here;
    return false;
  };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && holds(why_not(runtime, name)))
    return Result<std::string>::success(std::string(runtime) + "/" + name);
  if (!cache_dir) {
    holds(cache_dir.error());
  } else if (const std::string& cache = cache_dir.value();
             holds(make_folder(cache) ? why_not(cache, name) : error_at(cache, errno))) {
    return Result<std::string>::success(cache + "/" + name);
  }
  const std::string own = identifier + "-" + std::to_string(::getuid());
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string temporary =
      tmpdir && *tmpdir && fits(std::string(tmpdir) + "/" + own + "/" + name) ? tmpdir : "/tmp";
  const std::string folder = temporary + "/" + own;
  if (holds(why_not_private(folder, name))) return Result<std::string>::success(folder + "/" + name);
  return Result<std::string>::failure(why);
}

}  // namespace norv::shell
