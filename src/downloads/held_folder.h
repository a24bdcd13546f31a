#pragma once
// A folder held open: the files made in it are found there again wherever
// the folder is moved.
#include <string>
#include <utility>

#include "shell/result.h"

namespace norv::downloads {

class HeldFolder {
 public:
  // Opens the folder at `path` (following a link there, as the path means it).
  static Result<HeldFolder> open(const std::string& path);
  HeldFolder(HeldFolder&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}
  HeldFolder& operator=(HeldFolder&&) = delete;
  ~HeldFolder();

  int fd() const { return fd_; }
  // Where the folder is now; the path it was opened at when that cannot be
  // told.
  std::string path_now() const;

 private:
  HeldFolder(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_;
};

}  // namespace norv::downloads
