#pragma once
// What every download shares, whoever fetches it (the download command or
// the web view's own download): the download folder, the file's name, the
// exclusive creation of the file and the status toasts.
#include <fcntl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app.h"
#include "shell/result.h"

namespace norv::downloads {

// The system's text for the error number `error` (an errno value).
std::string error_text(int error);

enum class DownloadMessage { Start, Saved, Failed, CannotSave };

// The status text of `kind`, in Chinese or English by `language`, or by the
// environment's language when none is given.
std::string download_message(DownloadMessage kind, const std::optional<std::string>& language);

// The text as a script string literal: quotes, backslashes, control
// characters, U+2028, U+2029 and "</" escaped, so that no text can end the
// literal or the script around it.
std::string script_string_literal(std::string_view text);

// Shows `message` in the page's toast, with the command a click sends when
// `action` is given. Call on the event-loop thread; a failure is logged.
void show_toast(shell::Window& window, std::string_view message, std::optional<std::string_view> action = {});

// The download folder from norv.json's download_dir (empty: the user's
// download folder; "~" or "~/rest": inside the home folder; otherwise an
// absolute path), created with its parents. Blocks on the disk.
Result<std::string> resolve_download_dir(shell::App& app);
// The two halves of it: which folder (no disk access), and creating it.
Result<std::string> download_dir_path(shell::App& app);
Result<std::string> create_download_dir(const std::string& folder);

// The last name of a suggested path, trimmed, with each control character
// and bidirectional control replaced by "_"; "download" when there is none,
// or it is "." or "..", or it holds a ":". Both the download command and the
// web view's own downloads name their files with it.
std::string clean_file_name(std::string_view suggested);

// The longest file name, in bytes, of the file systems downloads go to.
inline constexpr std::size_t kLongestName = 255;

// The folder the functions below look in: the working folder, where paths
// are taken whole. Given a descriptor of a folder instead, they look only at
// a path's last name, inside that folder wherever it has been moved.
inline constexpr int kByPath = AT_FDCWD;

// The first of name.ext, name-1.ext, name-2.ext ... at which nothing exists
// (a trailing "-N" counts on from N). A name longer than `longest` bytes has
// its stem cut, on a character boundary, so that it fits with its extension
// and number. A name already numbered 4294967295 comes back unchanged, taken
// or not.
std::string unique_download_path(const std::string& path, std::size_t longest = kLongestName, int folder = kByPath);

// A new empty file, created exclusively at the first free name from `target`
// on: two downloads never get the same file. Owns its descriptor.
class DownloadFile {
 public:
  DownloadFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  DownloadFile(DownloadFile&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) { other.fd_ = -1; }
  DownloadFile& operator=(DownloadFile&&) = delete;
  ~DownloadFile();

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // Closes the descriptor; the error text when closing fails.
  Status close();

 private:
  std::string path_;
  int fd_;
};

// Fails with the system's error text (a name holding a NUL byte is refused,
// never cut short), or with "no free download filename" after 100 names that
// were taken. The name fits in `longest` bytes, as unique_download_path cuts.
Result<DownloadFile> create_download_file(const std::string& target, std::size_t longest = kLongestName,
                                          int folder = kByPath);

// The file beside `path` that takes a download's body until it is whole:
// "name.part" ("name.1.part" and on when that is taken), its name cut to
// fit. Visible, as partial files are, so one left by a program killed
// outright is found and removed like any other. Created exclusively, so
// never through a link planted there.
Result<DownloadFile> create_part_file(const std::string& path, int folder = kByPath);

}  // namespace norv::downloads
