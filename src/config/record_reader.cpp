/*
 * Implements the non-template single-value readers declared alongside the record templates. Each
 * one peeks at the next token and, if the kind is wrong, fails with the invalid-type text using
 * its own expectation wording. Otherwise it reads through the cursor and writes the caller's
 * variable only on success.
 */
#include "config/record_reader.h"

namespace norv::records {

namespace {
// These phrases follow "expected" in the invalid-type and invalid-value texts.
constexpr std::string_view kExpectString = "a string";
constexpr std::string_view kExpectBool = "a boolean";
constexpr std::string_view kExpectNumber = "a number";
constexpr std::string_view kExpectU32 = "a whole number from 0 to 4294967295";
constexpr std::string_view kExpectOptionalString = "a string or null";
constexpr std::string_view kExpectMap = "an object of strings";
}  // namespace

bool read_value(json::Cursor& c, std::string& out) {
  if (c.peek() != json::Token::String) return c.fail_invalid_type(kExpectString);
  return c.read_string(out);
}

bool read_value(json::Cursor& c, bool& out) {
  const json::Token t = c.peek();
  if (t != json::Token::True && t != json::Token::False) return c.fail_invalid_type(kExpectBool);
  return c.read_bool(out);
}

// Any JSON number is accepted, integer or not, and its double value is used.
bool read_value(json::Cursor& c, double& out) {
  if (c.peek() != json::Token::Number) return c.fail_invalid_type(kExpectNumber);
  json::Number n;
  if (!c.read_number(n)) return false;
  out = n.value;
  return true;
}

// A fraction or exponent is a wrong type, even "1e3". A whole number out of range is a wrong
// value: -1 gives "invalid value: integer -1", and 4294967296 is refused the same way. "-0" reads
// as 0.
bool read_value(json::Cursor& c, std::uint32_t& out) {
  if (c.peek() != json::Token::Number) return c.fail_invalid_type(kExpectU32);
  json::Number n;
  if (!c.read_number(n)) return false;
  if (!n.is_integer)
    return c.fail("invalid type: " + json::describe_number(n) + ", expected " + std::string(kExpectU32));
  if ((n.negative && n.magnitude != 0) || n.magnitude > 0xFFFFFFFFu) return c.fail_invalid_value(n, kExpectU32);
  out = static_cast<std::uint32_t>(n.magnitude);
  return true;
}

// JSON null resets the optional, so null and a missing value both end up empty.
bool read_value(json::Cursor& c, std::optional<std::string>& out) {
  const json::Token t = c.peek();
  if (t == json::Token::Null) {
    if (!c.read_null()) return false;
    out.reset();
    return true;
  }
  if (t != json::Token::String) return c.fail_invalid_type(kExpectOptionalString);
  std::string s;
  if (!c.read_string(s)) return false;
  out = std::move(s);
  return true;
}

bool read_value(json::Cursor& c, std::map<std::string, std::string>& out) {
  if (c.peek() != json::Token::Object) return c.fail_invalid_type(kExpectMap);
  if (!c.enter_object()) return false;
  std::map<std::string, std::string> entries;
  bool first = true, done = false;
  std::string key;
  while (c.next_key(first, key, done) && !done) {
    // The duplicate is caught before the colon, so the position is just after the repeated key.
    // The entries go into a local map first, so the caller's map changes only when the whole
    // object reads.
    if (entries.count(key)) return c.fail("duplicate field `" + key + "`");
    if (!c.expect_colon()) return false;
    std::string value;
    if (!read_value(c, value)) return false;
    entries.emplace(std::move(key), std::move(value));
  }
  if (c.failed()) return false;
  c.leave();
  out = std::move(entries);
  return true;
}

}  // namespace norv::records
