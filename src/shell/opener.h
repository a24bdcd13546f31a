#pragma once
// The opener: addresses and files handed to the system.
#include <functional>
#include <string>

#include "shell/result.h"

namespace norv::shell {

// The App's opener facility.
class Opener {
 public:
  virtual ~Opener() = default;
  // Opens an address with the system's handler.
  virtual Status open_external(const std::string& url) = 0;
  // Shows the file selected in the system's file manager, or opens its
  // folder where no file manager answers; `done` runs later on the
  // event-loop thread with the outcome.
  virtual void reveal_file(const std::string& path, std::function<void(Status)> done) = 0;
};

}  // namespace norv::shell
