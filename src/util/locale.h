#pragma once
// The language rule of the shell's own texts (download messages, page texts).
#include <optional>
#include <string>
#include <string_view>

namespace norv {

// The language the environment names: the value of the first of LANG,
// LC_ALL, LC_MESSAGES and LANGUAGE that is set to valid UTF-8 (an empty
// value counts as set); nothing when none is.
std::optional<std::string> environment_language();

// Chinese when the language begins with "zh" or contains "CN", "TW" or "HK"
// (case-sensitive).
bool is_chinese_language(std::string_view language);

// Whether the shell's own texts are to be Chinese: by `language` when one is
// given, else by the environment's.
bool texts_in_chinese(const std::optional<std::string>& language = std::nullopt);

}  // namespace norv
