#pragma once
// Small checks and conversions of byte texts.
#include <string>
#include <string_view>

namespace norv {

// Well-formed UTF-8: no stray continuation bytes, overlong forms, surrogates
// or code points above U+10FFFF.
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

// A text a page sent, fit to stand in one line of a message or a log: each
// ill-formed UTF-8 sequence and each control character (C0, DEL, C1) as
// U+FFFD, and at most `max_code_points` of it, "…" after a cut.
std::string one_line_excerpt(std::string_view text, std::size_t max_code_points);

// The text without the Unicode white space (White_Space property) at either
// end. Ill-formed UTF-8 counts as no white space.
std::string_view trim_unicode_space(std::string_view text);

// The number of Unicode scalar values of well-formed UTF-8 text.
std::size_t count_code_points(std::string_view text);

}  // namespace norv
