#include "shell/descriptor_limit.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "util/log.h"

namespace norv::shell {
namespace {

// Written once by raise_descriptor_limit before a second thread exists, and
// only read afterwards (also in children, which have their own copy).
struct StartedLimit {
  bool noted = false;
  rlim_t soft = 0;
};
StartedLimit started;

void log_failure(const char* what) {
  log_line(std::string(what) + ": " + std::error_code(errno, std::generic_category()).message());
}

}  // namespace

rlim_t raised_soft_limit(const rlimit& limit) {
  return std::max(limit.rlim_cur, std::min(limit.rlim_max, kRaisedDescriptorLimit));
}

void raise_descriptor_limit() {
  rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  started = {true, limit.rlim_cur};
  const rlim_t raised = raised_soft_limit(limit);
  if (raised == limit.rlim_cur) return;
  limit.rlim_cur = raised;
  // Downloads then wait their turn longer; nothing else depends on it.
  if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) log_failure("Failed to raise the limit on open files");
}

void restore_started_descriptor_limit() {
  rlimit limit;
  if (!started.noted || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = std::min(started.soft, limit.rlim_max);
  // Lowering the soft limit cannot fail, and a child could not say so.
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

void with_started_descriptor_limit(const std::function<void()>& start) {
  rlimit raised;
  if (!started.noted || ::getrlimit(RLIMIT_NOFILE, &raised) != 0 || raised.rlim_cur == started.soft) return start();
  restore_started_descriptor_limit();
  start();
  if (::setrlimit(RLIMIT_NOFILE, &raised) != 0) log_failure("Failed to raise the limit on open files again");
}

}  // namespace norv::shell
