/*
 * Implements Cursor, a strict pull reader over one JSON text. A caller peeks at the next token,
 * then calls the matching read, enter or skip method, and every step advances the single index
 * pos_. The flag failed_ keeps the first error: every later call returns false without moving, and
 * fail() builds the position text by rescanning the input. The methods enter and leave count
 * depth_ against kMaxDepth. describe_found, describe_number and describe_string produce the
 * "found" wording of type and value errors, so callers only supply what they expected.
 */
#include "config/json_cursor.h"

#include <charconv>
#include <cstring>
#include <system_error>

namespace norv::json {

namespace {

// The wording of error texts, decided once here.
//
// Positions: "at line L column C". L counts from 1. C is the number of bytes
// of line L read when the error was found, so it names the 1-based column of
// the offending byte (an unexpected byte is read before it is reported; a
// value of the wrong type is reported after its last byte, an object or array
// of the wrong type after its opening bracket). At the very start of a line C
// is 0, as for an empty document.
//
// Found values, in "invalid type: <found>, expected ..." texts:
//   string    string "<text>"
//   integer   integer <digits>          (integer -1)
//   fraction  floating point <shortest> (floating point 150.5, floating point 1280.0)
//   boolean   boolean true / boolean false
//   null      null
//   object    object
//   array     array
constexpr std::string_view kFoundString = "string ";
constexpr std::string_view kFoundInteger = "integer ";
constexpr std::string_view kFoundFloat = "floating point ";
constexpr std::string_view kFoundBoolean = "boolean ";
constexpr std::string_view kFoundNull = "null";
constexpr std::string_view kFoundObject = "object";
constexpr std::string_view kFoundArray = "array";

// Which end-of-input text is used depends on where the cursor was: expecting a value, or inside a
// string, object or array.
constexpr std::string_view kEofValue = "end of input while parsing a value";
constexpr std::string_view kEofString = "end of input while parsing a string";
constexpr std::string_view kEofObject = "end of input while parsing an object";
constexpr std::string_view kEofArray = "end of input while parsing an array";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// An integer prints its sign only for a nonzero magnitude, so "-0" is reported as "integer 0" and
// "-1" as "integer -1".
std::string describe_number(const Number& n) {
  if (n.is_integer) {
    std::string s(kFoundInteger);
    if (n.negative && n.magnitude != 0) s.push_back('-');
    s += std::to_string(n.magnitude);
    return s;
  }
  char buf[64];
  // to_chars with no format gives the shortest text that reads back to the same double; if it
  // fails, the digits stay empty.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n.value);
  std::string digits(buf, ec == std::errc() ? end : buf);
  // ".0" is added only when the text has no point, exponent or 'n' (as in "inf" or "nan"), so 1280
  // prints as "1280.0" while 150.5 stays as it is.
  if (digits.find_first_of(".eEn") == std::string::npos) digits += ".0";
  return std::string(kFoundFloat) + digits;
}

std::string describe_string(std::string_view s) {
  std::string out(kFoundString);
  out.push_back('"');
  out.append(s);
  out.push_back('"');
  return out;
}

bool Cursor::fail(std::string_view what) {
  if (failed_) return false;
  failed_ = true;
  std::size_t line = 1;
  std::size_t line_start = 0;
  // pos_ is clamped so that a position past the end still counts only the bytes that exist.
  const std::size_t end = pos_ < text_.size() ? pos_ : text_.size();
  for (std::size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  error_.assign(what);
  error_ += " at line " + std::to_string(line) + " column " + std::to_string(end - line_start);
  return false;
}

// Consuming the bad byte first makes the column its 1-based position. At the end of input there is
// nothing to consume, and the column stays where it is.
bool Cursor::fail_here(std::string_view what) {
  if (!at_end()) ++pos_;
  return fail(what);
}

bool Cursor::fail_at_next(std::string_view what) {
  skip_whitespace();
  return fail_here(what);
}

// Chooses between the end-of-input text and the unexpected-byte text, so a truncated document
// never reports a byte that does not exist.
bool Cursor::fail_eof_or(std::string_view what, std::string_view eof_what) {
  return at_end() ? fail(eof_what) : fail_here(what);
}

// Only space, tab, newline and carriage return count as white space. Any other byte, including a
// form feed, stops the skip.
void Cursor::skip_whitespace() {
  while (!at_end()) {
    const char c = current();
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

// Judges only the first byte, so "tx" still gives True; read_literal rejects it later. After a
// failure peek returns Invalid, which sends callers' switches to their failure branch.
Token Cursor::peek() {
  if (failed_) return Token::Invalid;
  skip_whitespace();
  if (at_end()) return Token::End;
  switch (current()) {
    case '{': return Token::Object;
    case '[': return Token::Array;
    case '"': return Token::String;
    case 't': return Token::True;
    case 'f': return Token::False;
    case 'n': return Token::Null;
    default: return (current() == '-' || is_digit(current())) ? Token::Number : Token::Invalid;
  }
}

// The depth is counted after the bracket is consumed. With kMaxDepth at 128, the 129th nested open
// fails, and the reported position lies just after that bracket.
bool Cursor::enter(char open) {
  if (failed_) return false;
  skip_whitespace();
  if (at_end()) return fail(kEofValue);
  if (current() != open) return fail_here("expected value");
  ++pos_;
  if (++depth_ > kMaxDepth) return fail("recursion limit exceeded");
  return true;
}

bool Cursor::enter_object() { return enter('{'); }
bool Cursor::enter_array() { return enter('['); }

// Returns true with done set once '}' is consumed, and returns false only on failure. That lets
// loops test the result and done together and then check failed() afterwards.
bool Cursor::next_key(bool& first, std::string& key, bool& done) {
  if (!next_member('}', first, done) || done) return !failed_;
  if (current() != '"') return fail_here("key must be a string");
  return read_string(key);
}

bool Cursor::expect_colon() {
  if (failed_) return false;
  skip_whitespace();
  if (at_end()) return fail(kEofObject);
  if (current() != ':') return fail_here("expected `:`");
  ++pos_;
  return true;
}

bool Cursor::next_element(bool& first, bool& done) { return next_member(']', first, done); }

// Shared by objects and arrays: the closing bracket ends the container; any
// member after the first needs a comma before it, and no comma may stand
// before the closing bracket. On return with done false, a member follows.
bool Cursor::next_member(char close, bool& first, bool& done) {
  if (failed_) return false;
  const std::string_view eof_text = close == '}' ? kEofObject : kEofArray;
  done = false;
  skip_whitespace();
  if (at_end()) return fail(eof_text);
  // The closing bracket is tested before the comma, so "[]" and "{}" end at once without a member.
  if (current() == close) {
    ++pos_;
    done = true;
    return true;
  }
  if (!first) {
    if (current() != ',') return fail_here(close == '}' ? "expected `,` or `}`" : "expected `,` or `]`");
    ++pos_;
    skip_whitespace();
    if (at_end()) return fail(eof_text);
    // After a comma a member must follow. In "[1,]" the ']' is consumed and reported as "trailing
    // comma".
    if (current() == close) return fail_here("trailing comma");
  }
  first = false;
  return true;
}

// Reads exactly four hex digits in either case, giving a value from 0 to 0xFFFF. It is only called
// inside strings, hence the string end-of-input text.
bool Cursor::read_hex4(std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (at_end()) return fail(kEofString);
    const char c = current();
    std::uint32_t digit;
    if (is_digit(c)) digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return fail_here("invalid escape");
    out = out * 16 + digit;
    ++pos_;
  }
  return true;
}

namespace {
// Standard UTF-8 encoding in 1 to 4 bytes. Callers pass code points up to U+10FFFF that are not
// lone surrogates.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}
}  // namespace

// One multi-byte UTF-8 sequence, checked for overlong forms, surrogates and
// code points above U+10FFFF.
bool Cursor::read_utf8_sequence(std::string& out) {
  const auto lead = static_cast<unsigned char>(current());
  int length;
  std::uint32_t cp;
  // Lead bytes 0xC0 and 0xC1 are excluded because they could only start overlong two-byte forms,
  // and bytes above 0xF4 because they start code points above U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return fail_here("invalid UTF-8 in string");
  }
  const std::size_t start = pos_;
  ++pos_;
  for (int i = 1; i < length; ++i) {
    if (at_end()) return fail(kEofString);
    const auto next = static_cast<unsigned char>(current());
    if ((next & 0xC0) != 0x80) return fail_here("invalid UTF-8 in string");
    cp = (cp << 6) | (next & 0x3F);
    ++pos_;
  }
  // A two-byte overlong form is already ruled out by the lead-byte range. E0 80 80 decodes to 0,
  // below 0x800, so it is refused. fail() here reports the position after the whole sequence.
  const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return fail("invalid UTF-8 in string");
  // The original bytes are copied as they stand; they are not re-encoded from cp.
  out.append(text_.substr(start, pos_ - start));
  return true;
}

// The output is cleared only after the opening quote is accepted. On a later failure it may hold a
// partial string.
bool Cursor::read_string(std::string& out) {
  if (failed_) return false;
  skip_whitespace();
  if (at_end()) return fail(kEofValue);
  if (current() != '"') return fail_here("expected value");
  ++pos_;
  out.clear();
  while (true) {
    // Copy plain runs at once; stop at the quote, a backslash, a control or non-ASCII byte.
    const std::size_t run_start = pos_;
    while (!at_end()) {
      const auto c = static_cast<unsigned char>(current());
      // Plain printable ASCII is copied in runs. Only these four stop bytes need handling one at a
      // time.
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++pos_;
    }
    out.append(text_.substr(run_start, pos_ - run_start));
    if (at_end()) return fail(kEofString);
    const auto c = static_cast<unsigned char>(current());
    if (c == '"') {
      ++pos_;
      return true;
    }
    // Raw control bytes, including a literal tab or newline, must be escaped inside a string.
    if (c < 0x20) return fail_here("control character found while parsing a string");
    if (c >= 0x80) {
      if (!read_utf8_sequence(out)) return false;
      continue;
    }
    ++pos_;  // the backslash
    if (at_end()) return fail(kEofString);
    const char e = current();
    ++pos_;
    switch (e) {
      case '"': out.push_back('"'); break;
      case '\\': out.push_back('\\'); break;
      case '/': out.push_back('/'); break;
      case 'b': out.push_back('\b'); break;
      case 'f': out.push_back('\f'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'u': {
        std::uint32_t cp;
        if (!read_hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone trailing surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (text_.substr(pos_, 2) != "\\u") return fail("lone leading surrogate in hex escape");
          pos_ += 2;
          std::uint32_t low;
          if (!read_hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      // The escape letter has already been consumed, so the column points at it.
      default: return fail("invalid escape");
    }
  }
}

// Follows the JSON number grammar: an optional '-' (no '+'), no leading zeros, and at least one
// digit after '.' and after the exponent marker and its optional sign.
bool Cursor::read_number(Number& out) {
  if (failed_) return false;
  skip_whitespace();
  if (at_end()) return fail(kEofValue);
  const std::size_t start = pos_;
  out = Number{};
  if (current() == '-') {
    out.negative = true;
    ++pos_;
  }
  if (at_end()) return fail(kEofValue);
  // After a '-' any non-digit is "invalid number"; without a sign the byte was never a value
  // start, so the text is "expected value".
  if (!is_digit(current())) return fail_here(out.negative ? "invalid number" : "expected value");
  if (current() == '0') {
    ++pos_;
    // "0" may not be followed by another digit, so "01" fails at the '1'.
    if (!at_end() && is_digit(current())) return fail_here("invalid number");
  } else {
    while (!at_end() && is_digit(current())) ++pos_;
  }
  bool integral = true;
  if (!at_end() && current() == '.') {
    integral = false;
    ++pos_;
    if (at_end()) return fail(kEofValue);
    if (!is_digit(current())) return fail_here("invalid number");
    while (!at_end() && is_digit(current())) ++pos_;
  }
  bool negative_exponent = false;
  if (!at_end() && (current() == 'e' || current() == 'E')) {
    integral = false;
    ++pos_;
    if (!at_end() && (current() == '+' || current() == '-')) {
      negative_exponent = current() == '-';
      ++pos_;
    }
    if (at_end()) return fail(kEofValue);
    if (!is_digit(current())) return fail_here("invalid number");
    while (!at_end() && is_digit(current())) ++pos_;
  }
  const char* first = text_.data() + start;
  const char* last = text_.data() + pos_;
  if (integral) {
    const char* digits = first + (out.negative ? 1 : 0);
    auto [ptr, ec] = std::from_chars(digits, last, out.magnitude);
    // A negative integer fits if its magnitude is at most 2^63 (down to the lowest int64); a
    // positive one may use all 64 bits. Anything larger is parsed again below as a double.
    const bool fits = ec == std::errc() && (!out.negative || out.magnitude <= (std::uint64_t{1} << 63));
    if (fits) {
      out.is_integer = true;
      out.value = out.negative ? -static_cast<double>(out.magnitude) : static_cast<double>(out.magnitude);
      return true;
    }
  }
  // Fractions, exponents and integers beyond 64 bits are read as doubles.
  auto [ptr, ec] = std::from_chars(first, last, out.value);
  // Out of range with a negative exponent is taken as underflow and becomes a zero of the number's
  // sign: "1e-400" reads as 0.0, while "1e400" fails.
  if (ec == std::errc::result_out_of_range) {
    if (!negative_exponent) return fail("number out of range");
    out.value = out.negative ? -0.0 : 0.0;  // underflow
  } else if (ec != std::errc()) {
    return fail("invalid number");
  }
  out.is_integer = false;
  return true;
}

// Checks the word byte by byte: "tru" at the end gives the end-of-input text, and "trux" fails at
// the 'x'.
bool Cursor::read_literal(std::string_view word) {
  for (char expected : word) {
    if (at_end()) return fail(kEofValue);
    if (current() != expected) return fail_here("expected ident");
    ++pos_;
  }
  return true;
}

// peek has already decided which word to expect. The output is written only after the whole
// literal matches.
bool Cursor::read_bool(bool& out) {
  if (failed_) return false;
  const Token t = peek();
  if (t != Token::True && t != Token::False) return fail_eof_or("expected value", kEofValue);
  const bool value = t == Token::True;
  if (!read_literal(value ? "true" : "false")) return false;
  out = value;
  return true;
}

bool Cursor::read_null() {
  if (failed_) return false;
  if (peek() != Token::Null) return fail_eof_or("expected value", kEofValue);
  return read_literal("null");
}

// Recurses through nested containers. The recursion is bounded because each level passes through
// enter, which enforces kMaxDepth. One scratch string holds every key and string read at this
// level.
bool Cursor::skip_value() {
  std::string scratch;
  switch (peek()) {
    case Token::Object: {
      if (!enter_object()) return false;
      bool first = true, done = false;
      while (next_key(first, scratch, done) && !done) {
        if (!expect_colon() || !skip_value()) return false;
      }
      // The loop also stops when next_key or next_element fails, so failed_ tells a failure apart
      // from a normal close.
      if (failed_) return false;
      leave();
      return true;
    }
    case Token::Array: {
      if (!enter_array()) return false;
      bool first = true, done = false;
      while (next_element(first, done) && !done) {
        if (!skip_value()) return false;
      }
      if (failed_) return false;
      leave();
      return true;
    }
    case Token::String: return read_string(scratch);
    case Token::Number: {
      Number n;
      return read_number(n);
    }
    case Token::True: return read_literal("true");
    case Token::False: return read_literal("false");
    case Token::Null: return read_literal("null");
    case Token::End: return fail(kEofValue);
    // Invalid also comes back once the cursor has failed; the earlier error must stand, not be
    // replaced.
    case Token::Invalid: return failed_ ? false : fail_here("expected value");
  }
  return false;
}

// Consumes the value it describes, but only the opening bracket of an object or array. The depth
// is not counted there because the cursor fails straight afterwards.
bool Cursor::describe_found(std::string& out) {
  switch (peek()) {
    case Token::Object:
      ++pos_;
      out = kFoundObject;
      return true;
    case Token::Array:
      ++pos_;
      out = kFoundArray;
      return true;
    case Token::String: {
      std::string s;
      if (!read_string(s)) return false;
      out = describe_string(s);
      return true;
    }
    case Token::Number: {
      Number n;
      if (!read_number(n)) return false;
      out = describe_number(n);
      return true;
    }
    case Token::True:
    case Token::False: {
      bool b;
      if (!read_bool(b)) return false;
      out = std::string(kFoundBoolean) + (b ? "true" : "false");
      return true;
    }
    case Token::Null:
      if (!read_null()) return false;
      out = kFoundNull;
      return true;
    case Token::End: return fail(kEofValue);
    case Token::Invalid: return failed_ ? false : fail_here("expected value");
  }
  return false;
}

// The position reported is after the found value. Expecting a string and finding 150.5 gives
// "invalid type: floating point 150.5, expected a string at line ...". If the value itself is
// malformed, that error is kept instead.
bool Cursor::fail_invalid_type(std::string_view expected) {
  if (failed_) return false;
  std::string found;
  if (!describe_found(found)) return false;
  return fail("invalid type: " + found + ", expected " + std::string(expected));
}

// Does not move the cursor, so the position is the end of the number the caller just read.
bool Cursor::fail_invalid_value(const Number& found, std::string_view expected) {
  return fail("invalid value: " + describe_number(found) + ", expected " + std::string(expected));
}

// Any byte other than white space after the single value fails, and that byte is reported.
bool Cursor::expect_end() {
  if (failed_) return false;
  skip_whitespace();
  if (!at_end()) return fail_here("trailing characters");
  return true;
}

}  // namespace norv::json
