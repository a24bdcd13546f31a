#include "util/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace norv {

Result<std::optional<std::string>> read_small_file(const std::string& path, std::size_t limit) {
  using R = Result<std::optional<std::string>>;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Missing, also when a folder on its way is missing or is no folder.
    if (errno == ENOENT || errno == ENOTDIR) return R::success(std::nullopt);
    // O_NOFOLLOW's answer to a link.
    if (errno == ELOOP) return R::failure("not a regular file");
    return R::failure(std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return R::failure("not a regular file");
  }
  // Read to one byte past the limit: the size stat gives may be stale.
  std::string text(limit + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return R::failure(std::strerror(error));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > limit) return R::failure("larger than " + std::to_string(limit / 1024) + " KiB");
  text.resize(got);
  return R::success(std::move(text));
}

Status replace_small_file(const std::string& path, std::string_view text) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Status::failure(std::strerror(errno));
  auto fail = [&](int error) {
    ::unlink(temp.c_str());
    return Status::failure(std::strerror(error));
  };
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    written += static_cast<std::size_t>(n);
  }
  // The descriptor is closed whether or not the data reached the disk.
  const int sync_error = ::fsync(fd) != 0 ? errno : 0;
  const int close_error = ::close(fd) != 0 ? errno : 0;
  if (sync_error || close_error) return fail(sync_error ? sync_error : close_error);
  if (std::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
  return {};
}

}  // namespace norv
