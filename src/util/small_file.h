#pragma once
// The program's own small files in its data folder (the window state, the
// last address): read only when they are plain files of a bounded size, and
// replaced whole or not at all. Anyone who can write into that folder may
// have put a pipe, a device or a link there instead.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace norv {

// The text of the regular file at `path`, opened without blocking (a pipe
// there would hold the event loop for good) and without following a link at
// its last step. Nothing when the file is missing (or a folder on its way
// is); otherwise the reason it was not read: "not a regular file", "larger
// than N KiB" (above `limit` bytes) or the system's error text.
Result<std::optional<std::string>> read_small_file(const std::string& path, std::size_t limit);

// Replaces the file at `path` with `text`, readable by the user alone, in one
// step: written to a new file of a fresh name beside it (made exclusively, so
// never through a link or into a pipe planted there), synced, then renamed
// over `path`. On failure the new file is removed and `path` is as it was.
Status replace_small_file(const std::string& path, std::string_view text);

}  // namespace norv
