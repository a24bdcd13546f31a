/*
 * Opens a folder as an O_PATH descriptor that stays open for the object's life, and asks /proc
 * where that descriptor's folder is now, falling back to the path it was opened at.
 */
#include "downloads/held_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>

#include "downloads/download_helpers.h"

namespace norv::downloads {

Result<HeldFolder> HeldFolder::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result<HeldFolder>::failure(error_text(errno));
  return Result<HeldFolder>::success(HeldFolder(path, fd));
}

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string HeldFolder::path_now() const {
  std::array<char, 4096> buffer;
  const std::string link = "/proc/self/fd/" + std::to_string(fd_);
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  // A failed read, an answer that fills the whole buffer and may be cut short, or one not starting
  // with '/' all fall back to the opening path.
  if (length <= 0 || static_cast<std::size_t>(length) == buffer.size() || buffer[0] != '/') return path_;
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

}  // namespace norv::downloads
