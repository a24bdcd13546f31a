#pragma once
#include <string>
#include <utility>
#include <variant>

namespace norv {

// A value or an error text. The shell's own failures are texts that end up in
// a log line or in a page's rejected promise, so no richer error type is needed.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  static Result failure(std::string error) { return Result(Error{std::move(error)}); }

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  T* operator->() { return &value(); }
  const std::string& error() const { return std::get<1>(state_).text; }

 private:
  struct Error { std::string text; };
  explicit Result(Error e) : state_(std::move(e)) {}
  std::variant<T, Error> state_;
};

// Success or an error text.
class Status {
 public:
  Status() = default;
  static Status failure(std::string error) { Status s; s.failed_ = true; s.error_ = std::move(error); return s; }
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace norv
