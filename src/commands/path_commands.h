#pragma once
// The path commands ("path.join", "path.basename" ...): text operations on
// this system's paths ("/" between names), which never touch a file, and the
// user's folders by name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "util/result.h"

namespace norv::commands {

// The path with "." and empty names left out and each ".." taking away the
// name before it (above "/" there is nothing to take; a relative path keeps
// its leading ".."s), and no "/" at its end: "." when nothing is left of a
// relative path.
std::string normalize_path(std::string_view path);

// The pieces joined by "/" and normalised; "." for no pieces.
std::string join_paths(const std::vector<std::string>& pieces);

// The pieces joined from the last absolute one on, taken from `working_dir`
// when none is absolute, and normalised.
std::string resolve_paths(const std::vector<std::string>& pieces, std::string_view working_dir);

// The last name of the path ("" for "/" and ""); with `ext`, that name
// without `ext` when it ends with it and holds more.
std::string path_basename(std::string_view path, const std::optional<std::string>& ext);

// The path without its last name: "/" at the top, "." for a bare name.
std::string path_dirname(std::string_view path);

// What follows the last "." of the last name, without the dot; "" when the
// name has no dot after its first character.
std::string path_extname(std::string_view path);

bool path_is_absolute(std::string_view path);

// The user's folder named `directory` ("home", "config", "app_data",
// "cache", "download"), with `path` joined to it and normalised.
shell::CommandResult resolve_directory(shell::App& app, std::string_view directory,
                                       const std::optional<std::string>& path);

}  // namespace norv::commands
