#pragma once
#include <string>
#include <utility>

#include "util/result.h"

namespace norv {

// Success or an error text.
class Status {
 public:
  Status() = default;
  static Status failure(std::string error) {
    Status s;
    s.failed_ = true;
    s.error_ = std::move(error);
    return s;
  }
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace norv
