#include "downloads/download_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "state/shared_state.h"
#include "util/locale.h"
#include "util/log.h"
#include "util/text.h"

namespace norv::downloads {

std::string error_text(int error) { return std::error_code(error, std::generic_category()).message(); }

std::string download_message(DownloadMessage kind, const std::optional<std::string>& language) {
  const bool chinese = texts_in_chinese(language);
  switch (kind) {
    case DownloadMessage::Start: return chinese ? "开始下载中~" : "Start downloading~";
    case DownloadMessage::Saved:
      return chinese ? "下载成功，点击在文件夹中显示~" : "Download successful, click to show in folder~";
    case DownloadMessage::Failed: return chinese ? "下载失败~" : "Download failed~";
    case DownloadMessage::CannotSave: return chinese ? "无法保存到下载目录~" : "Cannot save to the download directory~";
  }
  return {};
}

std::string script_string_literal(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string valid = utf8_lossy(text);
  std::string out = "\"";
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const char c = valid[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else if (c == '<' && i + 1 < valid.size() && valid[i + 1] == '/') {
      out += "<\\/";
      ++i;
    } else if (byte == 0xE2 && i + 2 < valid.size() && static_cast<unsigned char>(valid[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(valid[i + 2]) == 0xA8 || static_cast<unsigned char>(valid[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line in older script engines.
      out += static_cast<unsigned char>(valid[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

void show_toast(shell::Window& window, std::string_view message, std::optional<std::string_view> action) {
  std::string script = "norvToast(" + script_string_literal(message);
  if (action) script += ", " + script_string_literal(*action);
  script += ");";
  window.evaluate_script(std::move(script), [](Result<std::string> result) {
    if (!result) log_line("Failed to show toast: " + result.error());
  });
}

namespace {

// The part after "~/" stays inside the home folder: it is relative and never
// climbs above where it starts.
bool stays_inside(std::string_view rest) {
  if (rest.starts_with('/') || rest.find('\0') != std::string_view::npos) return false;
  int depth = 0;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return true;
}

}  // namespace

Result<std::string> download_dir_path(shell::App& app) {
  auto state = try_multi_window_state(app);
  if (!state) return Result<std::string>::failure("Missing app download configuration");
  const std::string& setting = state->config.download_dir;

  std::string folder;
  if (setting.empty()) {
    auto downloads = app.downloads_dir();
    if (!downloads) return downloads;
    folder = downloads.value();
  } else if (setting == "~" || setting.starts_with("~/")) {
    auto home = app.home_dir();
    if (!home) return home;
    const std::string_view rest = setting == "~" ? std::string_view() : std::string_view(setting).substr(2);
    if (!stays_inside(rest)) {
      return Result<std::string>::failure("Download directory after ~/ must be relative to the home directory");
    }
    folder = rest.empty() ? home.value() : (std::filesystem::path(home.value()) / rest).string();
  } else {
    if (!setting.starts_with('/') || setting.find('\0') != std::string::npos) {
      return Result<std::string>::failure("Download directory must be an absolute path or ~/path");
    }
    folder = setting;
  }
  return Result<std::string>::success(folder);
}

Result<std::string> create_download_dir(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Result<std::string>::failure("Cannot create download directory " + folder + ": " + ec.message());
  return Result<std::string>::success(folder);
}

Result<std::string> resolve_download_dir(shell::App& app) {
  auto folder = download_dir_path(app);
  if (!folder) return folder;
  return create_download_dir(folder.value());
}

namespace {

// The length of the control character (C0, DEL, C1) or bidirectional control
// (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) that starts `text`,
// in bytes; 0 for any other character.
std::size_t unsafe_character_at(std::string_view text) {
  const auto byte = [&](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  if (byte(0) < 0x20 || byte(0) == 0x7F) return 1;
  if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return 2;
  if (byte(0) == 0xD8 && byte(1) == 0x9C) return 2;
  if (byte(0) == 0xE2 && byte(1) == 0x80 &&
      (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xAA && byte(2) <= 0xAE)))
    return 3;
  if (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) return 3;
  return 0;
}

// Each control character and bidirectional control as "_": a name can then
// neither write terminal escapes into a listing nor show one extension while
// it holds another.
std::string replace_unsafe_characters(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    if (const std::size_t unsafe = unsafe_character_at(name.substr(i))) {
      out += '_';
      i += unsafe;
    } else {
      out += name[i++];
    }
  }
  return out;
}

}  // namespace

std::string clean_file_name(std::string_view suggested) {
  std::string_view rest = suggested;
  while (true) {
    const std::size_t cut = rest.find_last_of("/\\");
    const std::string_view piece = trim_unicode_space(cut == std::string_view::npos ? rest : rest.substr(cut + 1));
    if (!piece.empty()) {
      if (piece == "." || piece == ".." || piece.find(':') != std::string_view::npos) return "download";
      return replace_unsafe_characters(piece);
    }
    if (cut == std::string_view::npos) return "download";
    rest = rest.substr(0, cut);
  }
}

namespace {

// The path as the *at calls take it: whole from the working folder, else its
// last name inside `folder`.
const char* in_folder(int folder, const std::string& path) {
  if (folder == AT_FDCWD) return path.c_str();
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

// Something, even a dangling link, stands at the path.
bool taken(int folder, const std::string& path) {
  struct stat info;
  return ::fstatat(folder, in_folder(folder, path), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// The number after the stem's last "-", when it reads as an unsigned 32-bit
// decimal (an optional "+" and digits).
std::optional<std::uint32_t> trailing_number(std::string_view digits) {
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The most a number adds to a name: "-4294967295".
constexpr std::size_t kLongestNumber = 11;

// At most `size` bytes of `text`, never ending inside a character.
std::string_view cut_to(std::string_view text, std::size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return text.substr(0, size);
}

struct NameParts {
  std::string stem;
  std::optional<std::string> ext;
};

// The stem and the last extension, as text. An extension that leaves no room
// for a stem and a number in `longest` bytes counts as part of the stem.
NameParts split_name(std::string_view name, std::size_t longest) {
  const std::size_t dot = name.rfind('.');
  if (name == ".." || dot == std::string_view::npos || dot == 0 || name.size() - dot + kLongestNumber >= longest)
    return {utf8_lossy(name), std::nullopt};
  return {utf8_lossy(name.substr(0, dot)), utf8_lossy(name.substr(dot + 1))};
}

// The stem, cut as far as needed, then the tail: at most `longest` bytes.
std::string fitted(std::string_view stem, const std::string& tail, std::size_t longest) {
  return std::string(cut_to(stem, longest > tail.size() ? longest - tail.size() : 0)) + tail;
}

}  // namespace

std::string unique_download_path(const std::string& path, std::size_t longest, int folder) {
  // A name holding a NUL byte names no file; creating it fails later.
  if (path.find('\0') != std::string::npos) return path;
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > longest) {
    const NameParts parts = split_name(name, longest);
    name = fitted(parts.stem, parts.ext ? "." + *parts.ext : "", longest);
  }
  std::string first = parent + name;
  std::string current = first;
  while (taken(folder, current)) {
    const NameParts parts = split_name(name, longest);
    const std::size_t dash = parts.stem.rfind('-');
    const auto number =
        dash == std::string::npos ? std::nullopt : trailing_number(std::string_view(parts.stem).substr(dash + 1));
    if (number && *number == UINT32_MAX) return first;
    const std::string_view base = number ? std::string_view(parts.stem).substr(0, dash) : parts.stem;
    const std::string count = "-" + std::to_string(number ? *number + 1 : 1);
    name = fitted(base, count + (parts.ext ? "." + *parts.ext : ""), longest);
    current = parent + name;
  }
  return current;
}

DownloadFile::~DownloadFile() {
  if (fd_ >= 0) ::close(fd_);
}

Status DownloadFile::close() {
  if (fd_ < 0) return {};
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0) return Status::failure(error_text(errno));
  return {};
}

Result<DownloadFile> create_download_file(const std::string& target, std::size_t longest, int folder) {
  // A C string would end at a NUL byte and create a shorter name.
  if (target.find('\0') != std::string::npos) {
    return Result<DownloadFile>::failure("file name contained an unexpected NUL byte");
  }
  std::string path = unique_download_path(target, longest, folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::openat(folder, in_folder(folder, path), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return Result<DownloadFile>::success(DownloadFile(path, fd));
    if (errno != EEXIST) return Result<DownloadFile>::failure(error_text(errno));
    // Another download took the name meanwhile.
    path = unique_download_path(path, longest, folder);
  }
  return Result<DownloadFile>::failure("no free download filename");
}

Result<DownloadFile> create_part_file(const std::string& path, int folder) {
  const std::size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string_view name =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string tail = (attempt == 0 ? std::string() : "." + std::to_string(attempt)) + ".part";
    const std::string part = parent + fitted(name, tail, kLongestName);
    // O_EXCL fails on any link at the name, dangling or not.
    const int fd =
        ::openat(folder, in_folder(folder, part), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) return Result<DownloadFile>::success(DownloadFile(part, fd));
    if (errno != EEXIST) return Result<DownloadFile>::failure(error_text(errno));
  }
  return Result<DownloadFile>::failure("no free download filename");
}

}  // namespace norv::downloads
