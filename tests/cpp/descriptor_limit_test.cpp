#include "startup/descriptor_limit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace {

// The soft limit a child started under `soft` and `hard` has after raising
// its limit; nothing when the child could not be started so.
std::optional<rlim_t> raised_from(rlim_t soft, rlim_t hard) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    rlimit limit{soft, hard};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(1);
    norv::raise_descriptor_limit();
    ::getrlimit(RLIMIT_NOFILE, &limit);
    ::_exit(::write(out[1], &limit.rlim_cur, sizeof limit.rlim_cur) == sizeof limit.rlim_cur ? 0 : 1);
  }
  ::close(out[1]);
  rlim_t raised = 0;
  const bool read_whole = ::read(out[0], &raised, sizeof raised) == sizeof raised;
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!read_whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return raised;
}

}  // namespace

TEST(DescriptorLimit, TheSoftLimitIsRaisedTowardTheHardOneAndNeverLowered) {
  rlimit own;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
  struct Case {
    rlim_t soft, hard, raised;
  };
  const Case cases[] = {
      {256, 1024, 1024},                                    // up to the hard limit
      {1024, 1024, 1024},                                   // nothing to raise
      {1024, 20000, norv::kRaisedDescriptorLimit},          // no further than is of use
      {10000, 20000, 10000},                                // already higher: kept
      {1024, RLIM_INFINITY, norv::kRaisedDescriptorLimit},  // no hard limit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.soft << ":" << c.hard);
    if (c.hard > own.rlim_max) continue;  // this process cannot start a child so
    EXPECT_EQ(raised_from(c.soft, c.hard), c.raised);
  }
}
