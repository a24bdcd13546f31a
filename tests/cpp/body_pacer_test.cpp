#include "shell/body_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace norv {
namespace {

constexpr std::size_t kPiece = 8192;
constexpr double kRate = 1e6;  // bytes a second
constexpr double kBurst = 32 * 1024;

// Bodies read the way WebKit reads a scheme response: the next piece is
// asked for from within the answer to the last one, until the body ends.
struct Reader {
  shell::BodyPacer& pacer;
  const std::int64_t& now;
  std::vector<std::pair<std::uint64_t, std::int64_t>>& served;  // body, time
  std::uint64_t body;
  std::size_t left;
  void ask() {
    pacer.ask(
        body,
        [this] {
          const std::size_t n = std::min(kPiece, left);
          left -= n;
          served.emplace_back(body, now);
          if (n) ask();
          return n;
        },
        now);
  }
};

// Runs the pacer's timer on a simulated clock (it never wakes sooner than a
// millisecond); gives the time at which the last piece went.
std::int64_t run(shell::BodyPacer& pacer, std::int64_t& now) {
  for (std::int64_t wait = pacer.serve_due(now); wait >= 0; wait = pacer.serve_due(now))
    now += std::max<std::int64_t>(wait, 1000);
  return now;
}

TEST(BodyPacer, BodiesGoOutOldestFirstAtTheSetRate) {
  shell::BodyPacer pacer(kRate, kBurst);
  std::int64_t now = 0;
  std::vector<std::pair<std::uint64_t, std::int64_t>> served;
  Reader older{pacer, now, served, 3, 768 * 1024};
  Reader newer{pacer, now, served, 7, 256 * 1024};
  older.ask();
  newer.ask();
  // The burst goes at once; the rest waits for the timer.
  EXPECT_EQ(served.size(), static_cast<std::size_t>(kBurst / kPiece));
  const std::int64_t took = run(pacer, now);

  EXPECT_EQ(older.left + newer.left, 0u);
  // Every piece of the older body (and its end) before any of the newer one.
  const std::size_t older_reads = 768 / 8 + 1;
  ASSERT_EQ(served.size(), older_reads + 256 / 8 + 1);
  for (std::size_t i = 0; i < served.size(); ++i) EXPECT_EQ(served[i].first, i < older_reads ? 3u : 7u) << i;
  // 1 MiB at 1 MB/s, less the first burst: about a second, however the timer wakes.
  const double expected_us = (1024.0 * 1024 - kBurst) / kRate * 1e6;
  EXPECT_GE(took, expected_us - kPiece);
  EXPECT_LE(took, expected_us * 1.05);
}

TEST(BodyPacer, AQuietSpellEarnsOneBurstOnly) {
  shell::BodyPacer pacer(kRate, kBurst);
  std::int64_t now = 0;
  std::vector<std::pair<std::uint64_t, std::int64_t>> served;
  EXPECT_EQ(pacer.serve_due(now), -1) << "nothing waits";
  Reader first{pacer, now, served, 0, 64 * 1024};
  first.ask();
  run(pacer, now);
  // Ten seconds later a new body gets the burst at once, then the rate.
  now += 10'000'000;
  Reader second{pacer, now, served, 1, 1 << 20};
  served.clear();
  second.ask();
  EXPECT_EQ(served.size(), static_cast<std::size_t>(kBurst / kPiece));
  const std::int64_t wait = pacer.serve_due(now);
  EXPECT_GT(wait, 0);
  EXPECT_LE(wait, static_cast<std::int64_t>(kPiece / kRate * 1e6) + 1);
}

}  // namespace
}  // namespace norv
