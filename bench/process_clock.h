#pragma once
// Seconds since this process started, from the kernel's record of its start.
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace norv::bench {

inline double seconds_since_process_start() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  std::getline(stat, line);
  // Field 22, counted after the command name in parentheses: start time in clock ticks since boot.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - started;
}

}  // namespace norv::bench
