#include "startup/descriptor_limit.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "util/log.h"

namespace norv {

void raise_descriptor_limit() {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t raised = std::min(limit.rlim_max, kRaisedDescriptorLimit);
  if (limit.rlim_cur >= raised) return;
  limit.rlim_cur = raised;
  // Downloads then wait their turn longer; nothing else depends on it.
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
    log_line("Failed to raise the limit on open files: " + std::error_code(errno, std::generic_category()).message());
}

}  // namespace norv
