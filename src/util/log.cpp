#include "util/log.h"

#include <cstdio>
#include <string>

namespace norv {

void log_line(std::string_view text) {
  std::string line = "[Norv] ";
  line.append(text);
  line.push_back('\n');
  // One write call so concurrent lines do not interleave.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace norv
