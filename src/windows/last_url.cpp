#include "windows/last_url.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "util/address.h"
#include "util/log.h"

namespace norv::windows {
namespace {

bool is_web(const address::Url& url) { return url.scheme == "http" || url.scheme == "https"; }

}  // namespace

std::optional<std::string> read_last_url(const std::string& folder) {
  const std::string path = folder + "/" + std::string(kLastUrlFile);
  auto failed = [](int error) {
    log_line("Could not read the last URL: " + std::string(std::strerror(error)));
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    return failed(errno);
  }
  // A folder opens; reading it is what fails.
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return failed(error);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto url = address::parse_url(text);
  if (!url || !is_web(url.value())) return std::nullopt;
  return url.value().serialize();
}

Status write_last_url(const std::string& folder, std::string_view url) {
  auto parsed = address::parse_url(url);
  if (!parsed || !is_web(parsed.value())) return {};
  const std::string clean_text = parsed.value().without_credentials_and_fragment().serialize();
  const std::string* clean = &clean_text;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Status::failure(ec.message());

  const std::string path = folder + "/" + std::string(kLastUrlFile);
  const std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Status::failure(std::strerror(errno));
  ::fchmod(fd, 0600);
  std::size_t written = 0;
  while (written < clean->size()) {
    ssize_t n = ::write(fd, clean->data() + written, clean->size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::string error = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return Status::failure(error);
    }
    written += static_cast<std::size_t>(n);
  }
  // The descriptor is closed whether or not the data reached the disk.
  const int sync_error = ::fsync(fd) != 0 ? errno : 0;
  const int close_error = ::close(fd) != 0 ? errno : 0;
  if (sync_error || close_error) {
    ::unlink(temp.c_str());
    return Status::failure(std::strerror(sync_error ? sync_error : close_error));
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return Status::failure(error);
  }
  return {};
}

void save_last_url(shell::App& app) {
  shell::Window* main = app.window("norv");
  if (!main) return;
  auto url = main->current_url();
  if (!url) return;
  auto folder = app.app_data_dir();
  if (!folder) {
    log_line("Could not save the last URL: " + folder.error());
    return;
  }
  Status status = write_last_url(folder.value(), *url);
  if (!status) log_line("Could not save the last URL: " + status.error());
}

}  // namespace norv::windows
