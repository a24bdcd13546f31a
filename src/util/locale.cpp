/*
 * Decides whether the shell's own texts are Chinese, from a given language or else from the first
 * locale variable that holds valid UTF-8.
 */
#include "util/locale.h"

#include <cstdlib>

#include "util/text.h"

namespace norv {

std::optional<std::string> environment_language() {
  for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
    const char* value = std::getenv(name);
    if (value && is_valid_utf8(value)) return std::string(value);
  }
  return std::nullopt;
}

bool is_chinese_language(std::string_view language) {
  // These are case-sensitive matches anywhere in the text: "en_HK" counts as Chinese, but "ZH"
  // does not.
  return language.starts_with("zh") || language.find("CN") != std::string_view::npos ||
         language.find("TW") != std::string_view::npos || language.find("HK") != std::string_view::npos;
}

bool texts_in_chinese(const std::optional<std::string>& language) {
  const std::optional<std::string> chosen = language ? language : environment_language();
  return chosen && is_chinese_language(*chosen);
}

}  // namespace norv
