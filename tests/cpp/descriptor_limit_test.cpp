#include "shell/descriptor_limit.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using norv::shell::kRaisedDescriptorLimit;

struct Case {
  const char* name;
  rlim_t soft, hard, raised;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"UpToTheHardLimit", 256, 1024, 1024},
    {"NothingToRaise", 1024, 1024, 1024},
    {"NoFurtherThanIsOfUse", 1024, 20000, kRaisedDescriptorLimit},
    {"AlreadyHigherIsKept", 10000, 20000, 10000},
    {"NoHardLimit", 1024, RLIM_INFINITY, kRaisedDescriptorLimit},
};

TEST(DescriptorLimit, TheSoftLimitIsRaisedTowardTheHardOneAndNeverLowered) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(norv::shell::raised_soft_limit(rlimit{c.soft, c.hard}), c.raised);
  }
}

// What a process started under a limit saw of its own soft limit.
struct Seen {
  int refused = 0;  // the errno of giving the child the case's limit
  rlim_t raised = 0, while_starting = 0, after_starting = 0, in_a_child = 0;
};

rlim_t soft_limit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}

// Runs start-up's raise in a child given `soft` and `hard`, then what a
// program it starts would see: with_started_descriptor_limit around a start,
// and restore_started_descriptor_limit as a child prepared for exec.
Seen seen_from(rlim_t soft, rlim_t hard) {
  int out[2];
  if (::pipe(out) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    Seen seen;
    rlimit limit{soft, hard};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      seen.refused = errno;
    } else {
      norv::shell::raise_descriptor_limit();
      seen.raised = soft_limit();
      norv::shell::with_started_descriptor_limit([&] { seen.while_starting = soft_limit(); });
      seen.after_starting = soft_limit();
      norv::shell::restore_started_descriptor_limit();
      seen.in_a_child = soft_limit();
    }
    ::_exit(::write(out[1], &seen, sizeof seen) == sizeof seen ? 0 : 1);
  }
  ::close(out[1]);
  Seen seen;
  const bool read_whole = ::read(out[0], &seen, sizeof seen) == sizeof seen;
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(read_whole && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended early";
  return seen;
}

// Every case, and one this process can always give a child: its own hard
// limit with a low soft one.
std::vector<Case> cases_in_a_child() {
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  rlimit own{};
  ::getrlimit(RLIMIT_NOFILE, &own);
  cases.push_back({"UnderThisProcesssHardLimit", std::min<rlim_t>(256, own.rlim_max), own.rlim_max,
                   std::min(own.rlim_max, kRaisedDescriptorLimit)});
  return cases;
}

class DescriptorLimitInAChild : public testing::TestWithParam<Case> {};

TEST_P(DescriptorLimitInAChild, IsRaisedAndProgramsItStartsGetTheOneItStartedWith) {
  const Case& c = GetParam();
  const Seen seen = seen_from(c.soft, c.hard);
  if (seen.refused != 0) {
    const auto text = [](rlim_t value) {
      return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value);
    };
    GTEST_SKIP() << "a child cannot be given the limit " << text(c.soft) << ":" << text(c.hard)
                 << " here: " << std::strerror(seen.refused);
  }
  EXPECT_EQ(seen.raised, c.raised);
  EXPECT_EQ(seen.while_starting, c.soft);
  EXPECT_EQ(seen.after_starting, c.raised);
  EXPECT_EQ(seen.in_a_child, c.soft);
}

INSTANTIATE_TEST_SUITE_P(Limits, DescriptorLimitInAChild, testing::ValuesIn(cases_in_a_child()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
