/*
 * Writes prefixed lines to standard error. ThrottledLog caps one kind of line per second, counts
 * the overflow, and writes that count when a new second begins or on flush. A mutex guards its
 * counters.
 */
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

bool ThrottledLog::write(std::string_view text, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // A new one-second window starts at the first line ever, or once a second has passed since the
  // current window began. The count from the old window is written first.
  if (written_ == 0 || now - second_start_ >= std::chrono::seconds(1)) {
    flush_locked();
    second_start_ = now;
    written_ = 0;
  }
  if (written_ < per_second_) {
    ++written_;
    log_line(text);
    return false;
  }
  // True only for the first suppressed line since the last count was written. With per_second 2,
  // the third and fourth lines of one second return true, then false.
  return ++counted_ == 1;
}

void ThrottledLog::flush() {
  std::lock_guard lock(mutex_);
  flush_locked();
}

void ThrottledLog::flush_locked() {
  if (counted_ == 0) return;
  log_line(std::to_string(counted_) + " " + left_out_);
  counted_ = 0;
}

}  // namespace norv
