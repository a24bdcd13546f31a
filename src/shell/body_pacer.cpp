#include "shell/body_pacer.h"

#include <algorithm>
#include <cmath>

namespace norv::shell {

BodyPacer::BodyPacer(double bytes_per_second, double burst)
    : bytes_per_us_(bytes_per_second / 1e6), burst_(burst), budget_(burst) {}

void BodyPacer::earn(std::int64_t now_us) {
  if (last_us_ >= 0 && now_us > last_us_)
    budget_ = std::min(burst_, budget_ + static_cast<double>(now_us - last_us_) * bytes_per_us_);
  last_us_ = std::max(last_us_, now_us);
}

// A serve that asks again from within only queues its ask: the loop below
// takes it in its turn.
void BodyPacer::pump() {
  if (pumping_) return;
  pumping_ = true;
  while (budget_ > 0 && !waiting_.empty()) {
    auto oldest = waiting_.begin();
    Serve serve = std::move(oldest->second);
    waiting_.erase(oldest);
    budget_ -= static_cast<double>(serve());
  }
  pumping_ = false;
}

void BodyPacer::ask(std::uint64_t body, Serve serve, std::int64_t now_us) {
  waiting_[body] = std::move(serve);
  if (pumping_) return;
  earn(now_us);
  pump();
}

std::int64_t BodyPacer::serve_due(std::int64_t now_us) {
  earn(now_us);
  pump();
  if (waiting_.empty()) return -1;
  // The next piece goes once the budget is above nothing again (or at once,
  // when asked from within a serve).
  return budget_ > 0 ? 0 : static_cast<std::int64_t>(std::floor(-budget_ / bytes_per_us_)) + 1;
}

}  // namespace norv::shell
