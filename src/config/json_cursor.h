#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace norv::json {

// What the next value is, judged from its first byte.
enum class Token { Object, Array, String, Number, True, False, Null, End, Invalid };

struct Number {
  bool is_integer = false;  // no fraction, no exponent, fits 64 bits
  bool negative = false;
  std::uint64_t magnitude = 0;  // valid when is_integer
  double value = 0.0;
};

// Nesting deeper than this many objects and arrays is refused.
inline constexpr int kMaxDepth = 128;

// A strict forward reader over one JSON text (RFC 8259: no comments, no
// trailing commas, UTF-8 strings), for binders that need exact error texts
// with positions. The first error wins: once failed(), every call returns
// false and error() holds "<what> at line L column C".
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

  // Records an error at the current position; always returns false.
  bool fail(std::string_view what);
  // Records an error at the next byte after white space (consumed first, so
  // the position names it); always returns false.
  bool fail_at_next(std::string_view what);

  // Skips white space and tells what comes next without consuming it.
  Token peek();

  // Consumes "{" or "[" and counts the nesting depth; leave() undoes it.
  bool enter_object();
  bool enter_array();
  void leave() { --depth_; }

  // Object members: after enter_object(), call next_key() until it sets done;
  // after each key, expect_colon() and then read or skip the value.
  bool next_key(bool& first, std::string& key, bool& done);
  bool expect_colon();
  // Array elements: after enter_array(), call next_element() until it sets
  // done; when it returns with done false, an element follows.
  bool next_element(bool& first, bool& done);

  bool read_string(std::string& out);
  bool read_number(Number& out);
  bool read_bool(bool& out);
  bool read_null();

  // Reads and discards one value of any kind.
  bool skip_value();

  // Fails with the invalid-type text: the value at the cursor is consumed
  // (only its opening bracket for an object or array) and described.
  bool fail_invalid_type(std::string_view expected);
  // Fails with the invalid-value text for a number that was just read.
  bool fail_invalid_value(const Number& found, std::string_view expected);

  // Only white space may follow the document's one value.
  bool expect_end();

 private:
  void skip_whitespace();
  bool at_end() const { return pos_ >= text_.size(); }
  char current() const { return text_[pos_]; }
  bool fail_here(std::string_view what);  // consumes the offending byte first
  bool fail_eof_or(std::string_view what, std::string_view eof_what);
  bool read_literal(std::string_view word);
  bool read_hex4(std::uint32_t& out);
  bool read_utf8_sequence(std::string& out);
  bool enter(char open);
  bool next_member(char close, bool& first, bool& done);
  bool describe_found(std::string& out);

  std::string_view text_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  std::string error_;
};

// The words used for a found value in invalid-type and invalid-value texts.
std::string describe_number(const Number& n);
std::string describe_string(std::string_view s);

}  // namespace norv::json
