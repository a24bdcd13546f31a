/*
 * Carries a value or an error text. Result keeps the value in an optional, so ok simply asks
 * whether one is present. Status keeps a failure flag with its text, and both convert to bool only
 * explicitly.
 */
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace norv {

// A value or the error text that explains why there is none.
template <class T>
class Result {
 public:
  static Result success(T value) { return Result(std::move(value), {}); }
  // A success carries an empty error text.
  static Result failure(std::string error) { return Result(std::nullopt, std::move(error)); }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  // Precondition: ok(). Nothing here checks that a value is present.
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  const std::string& error() const { return error_; }

 private:
  Result(std::optional<T> value, std::string error) : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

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
