/*
 * Keeps the main window's web address across runs in a file of the application data folder:
 * save_last_url takes the address of the window labelled "norv" and passes it to write_last_url,
 * and read_last_url gives it back later. Only http and https addresses are stored or returned, and
 * the file is replaced through a temporary file, so a reader sees the old or the new text whole.
 */
#include "app/window/last_url.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/address.h"
#include "util/log.h"

namespace norv::window {
namespace {

bool is_web(const address::Url& url) { return url.scheme == "http" || url.scheme == "https"; }

}  // namespace

// A missing file gives nothing silently, other open or read failures are logged, and content that
// is no http or https address is ignored.
std::optional<std::string> read_last_url(const std::string& folder) {
  const std::string path = folder + "/" + std::string(kLastUrlFile);
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    if (errno != ENOENT) log_line("Could not read the last URL: " + std::string(std::strerror(errno)));
    return std::nullopt;
  }
  std::stringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    log_line("Could not read the last URL: read failed");
    return std::nullopt;
  }
  auto url = address::parse_url(text.str());
  if (!url || !is_web(url.value())) return std::nullopt;
  return url.value().serialize();
}

Status write_last_url(const std::string& folder, std::string_view url) {
  auto parsed = address::parse_url(url);
  // Unparsable and non-web addresses are skipped with success, so save_last_url logs nothing for
  // them.
  if (!parsed || !is_web(parsed.value())) return {};
  const std::string clean_text = parsed.value().without_credentials_and_fragment().serialize();
  const std::string* clean = &clean_text;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Status::failure(ec.message());

  const std::string path = folder + "/" + std::string(kLastUrlFile);
  const std::string temp = path + ".tmp";
  // Owner-only 0600; O_TRUNC drops a temporary file left by an earlier failed write.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Status::failure(std::strerror(errno));
  ::fchmod(fd, 0600);
  std::size_t written = 0;
  // write may store fewer bytes than asked or be interrupted, so this loops until all are written,
  // retrying on EINTR.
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
  // Syncing before the rename keeps a crash from leaving the final name on an empty file; the
  // temporary file is removed on any failure.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return Status::failure(error);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return Status::failure(error);
  }
  return {};
}

// No window labelled "norv" or no current address means nothing is saved and nothing logged.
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

}  // namespace norv::window
