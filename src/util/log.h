#pragma once
#include <string_view>

namespace norv {

// Writes one "[Norv] " line to standard error. Internal failures are reported
// this way and the failing step is skipped.
void log_line(std::string_view text);

}  // namespace norv
