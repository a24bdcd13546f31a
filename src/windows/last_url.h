#pragma once
// "last-url.txt": the last address of a "web" main window, kept in the
// application's data folder.
#include <optional>
#include <string>
#include <string_view>

#include "shell/app.h"

namespace norv::windows {

inline constexpr std::string_view kLastUrlFile = "last-url.txt";

// The remembered http or https address in `folder`; nothing (and no
// message) when the file is missing or holds anything else; a file that is
// not a plain one, too large or unreadable counts as none and is logged.
std::optional<std::string> read_last_url(const std::string& folder);

// Writes `url` (http or https only) without its user name and password,
// readable by the user alone, replacing the file in one step.
Status write_last_url(const std::string& folder, std::string_view url);

// Remembers the main window's current address; failures are logged.
void save_last_url(shell::App& app);

}  // namespace norv::windows
