#pragma once
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace norv {

// Writes one "[Norv] " line to standard error. Internal failures are reported
// this way and the failing step is skipped.
void log_line(std::string_view text);

// Lines of one kind that a page can cause as often as it likes: at most
// `per_second` of them are written in any one second, the rest are counted,
// and the count is written in one line ("<count> <left_out>") when the next
// second's first line comes, or when `flush` is called.
class ThrottledLog {
 public:
  using Clock = std::chrono::steady_clock;
  ThrottledLog(std::size_t per_second, std::string left_out)
      : per_second_(per_second), left_out_(std::move(left_out)) {}

  // Writes the line or counts it; true when it is the first one counted
  // since the last count was written (the caller may ask for a flush later).
  bool write(std::string_view text, Clock::time_point now = Clock::now());
  // Writes the count of the lines left out, if any.
  void flush();

 private:
  void flush_locked();
  std::mutex mutex_;
  std::size_t per_second_;
  std::string left_out_;
  Clock::time_point second_start_{};
  std::size_t written_ = 0;
  std::size_t counted_ = 0;
};

}  // namespace norv
