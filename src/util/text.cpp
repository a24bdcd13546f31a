/*
 * Validates, repairs and trims UTF-8 byte text by hand. sequence_length checks one sequence
 * against the well-formed byte ranges, and that single test is shared by validation, lossy repair,
 * trimming and excerpts. decode then turns an accepted sequence into a code point. Backward
 * trimming finds where a sequence starts by trying lengths 1 to 4.
 */
#include "util/text.h"

namespace norv {
namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t sequence_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  // C0 and C1 could start only overlong two-byte forms. F5 to FF, and any lone continuation byte,
  // start nothing and return 0.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    // F0 needs 90 or more after it to rule out overlong four-byte forms, and F4 allows at most 8F,
    // which keeps code points at or below U+10FFFF.
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is ill-formed.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

char32_t decode(std::string_view text, std::size_t i, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
  switch (length) {
    case 1: return byte(0);
    case 2: return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3: return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default: return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  }
}

// The start of the sequence that ends just before `end`, when it is well formed.
std::size_t previous_start(std::string_view text, std::size_t end) {
  for (std::size_t length = 1; length <= 4 && length <= end; ++length) {
    // The shortest length is tried first. A trailing ASCII byte is found as length 1; for "é" (C3
    // A9), length 1 fails on the continuation byte A9 and length 2 succeeds.
    if (sequence_length(text, end - length) == length) return end - length;
  }
  return end;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = sequence_length(text, begin);
    // Trimming stops at the first ill-formed byte, just as at a character that is not white space.
    if (n == 0 || !is_white_space(decode(text, begin, n))) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = previous_start(text, end);
    if (start == end || !is_white_space(decode(text, start, end - start))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::size_t count_code_points(std::string_view text) {
  std::size_t count = 0;
  // Counts every byte that is not a continuation byte, which is exact only for well-formed text.
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sequence_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sequence_length(text, i);
    if (n == 0) {
      // Each ill-formed byte is replaced on its own, so a truncated E2 82 gives two U+FFFD.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string one_line_excerpt(std::string_view text, std::size_t max_code_points) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    // The cut is checked before each further code point. A text of exactly max_code_points gets no
    // "…", and with max 0 any nonempty text becomes "…" alone.
    if (count == max_code_points) return out + "\xE2\x80\xA6";
    const std::size_t n = sequence_length(text, i);
    const char32_t c = n == 0 ? 0 : decode(text, i, n);
    // A replacement counts as one code point, and so does each ill-formed byte.
    if (n == 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F)) out += kReplacement;
    else out.append(text.substr(i, n));
    i += n == 0 ? 1 : n;
  }
  return out;
}

}  // namespace norv
