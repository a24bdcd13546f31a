/*
 * Text-only operations on "/"-separated paths, plus the user's named folders. normalize_path is
 * the core: join_paths, resolve_paths and resolve_directory all end in it. So every path they
 * return has no "." name, no empty name and no trailing "/", and an empty relative result becomes
 * ".". basename, dirname and extname first strip trailing slashes, so "a/b/" and "a/b" give the
 * same answers.
 */
#include "commands/path_commands.h"

namespace norv::commands {
namespace {

// The path without the "/"s at its end (a path of "/"s alone stays "/").
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

// Splits off one name at a time and keeps a stack of names. "a/../../b" pushes a, pops it, then
// keeps the second ".." because a relative path has nothing left to pop, giving "../b". "/../x"
// drops the ".." and gives "/x".
std::string normalize_path(std::string_view path) {
  const bool absolute = path_is_absolute(path);
  std::vector<std::string_view> names;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      // A ".." on top of the stack is never popped, so the leading ".."s of a relative path pile
      // up instead of cancelling each other.
      if (!names.empty() && names.back() != "..") names.pop_back();
      else if (!absolute) names.push_back(name);
      continue;
    }
    names.push_back(name);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '/';
    out += names[i];
  }
  return out.empty() ? "." : out;
}

std::string join_paths(const std::vector<std::string>& pieces) {
  std::string joined;
  for (const std::string& piece : pieces) {
    if (piece.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += piece;
  }
  return normalize_path(joined);
}

std::string resolve_paths(const std::vector<std::string>& pieces, std::string_view working_dir) {
  // Starting from working_dir and clearing at each absolute piece keeps only the last absolute
  // start: {"a", "/b", "c"} from "/w" becomes "/b/c".
  std::vector<std::string> from{std::string(working_dir)};
  for (const std::string& piece : pieces) {
    if (path_is_absolute(piece)) from.clear();
    from.push_back(piece);
  }
  return join_paths(from);
}

std::string path_basename(std::string_view path, const std::optional<std::string>& ext) {
  path = without_trailing_slashes(path);
  if (path == "/") return "";
  const std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The name must be longer than ext, so a name ".txt" with ext ".txt" stays whole rather than
  // becoming empty.
  if (ext && !ext->empty() && name.size() > ext->size() && name.ends_with(*ext)) name.remove_suffix(ext->size());
  return std::string(name);
}

std::string path_dirname(std::string_view path) {
  path = without_trailing_slashes(path);
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  // A slash at index 0 means the parent is the root, so "/a" gives "/". Otherwise repeated slashes
  // before the last name are dropped: "a/b//c" gives "a/b".
  return std::string(without_trailing_slashes(slash == 0 ? std::string_view("/") : path.substr(0, slash)));
}

std::string path_extname(std::string_view path) {
  const std::string name = path_basename(path, std::nullopt);
  const std::size_t dot = name.rfind('.');
  // A dot at index 0 starts a hidden name, not an extension: ".bashrc" gives "", while "x.tar.gz"
  // gives "gz".
  if (dot == std::string::npos || dot == 0) return "";
  return name.substr(dot + 1);
}

bool path_is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

shell::CommandResult resolve_directory(shell::App& app, std::string_view directory,
                                       const std::optional<std::string>& path) {
  // This failure is never read, because an unknown name returns before the check below.
  Result<std::string> folder = Result<std::string>::failure("");
  if (directory == "home") folder = app.home_dir();
  else if (directory == "config") folder = app.roaming_data_dir();
  else if (directory == "app_data") folder = app.app_data_dir();
  else if (directory == "cache") folder = app.cache_dir();
  else if (directory == "download") folder = app.downloads_dir();
  else return shell::CommandResult::failure("Unknown directory (expected home|config|app_data|cache|download)");
  if (!folder) return shell::CommandResult::failure("Failed to find the folder: " + folder.error());
  // An absent path becomes "", which join_paths skips, so the folder alone comes back normalised.
  return shell::CommandResult::success(join_paths({folder.value(), path.value_or("")}));
}

}  // namespace norv::commands
