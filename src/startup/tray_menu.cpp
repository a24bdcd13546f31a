/*
 * Picks the tray menu's language from the environment and builds its items. ui_language reads the
 * locale variables, tray_language reduces that string to one of three languages, and
 * tray_menu_items turns the language and the multi-window setting into id and text pairs in a
 * fixed order.
 */
#include "startup/tray_menu.h"

#include <cctype>
#include <cstdlib>

namespace norv {

std::optional<std::string> ui_language() {
  if (const char* list = std::getenv("LANGUAGE"); list && *list) {
    std::string first(list);
    // Only the first colon-separated entry counts, so "zh_TW:en" gives "zh_TW". A list that starts
    // with ':' leaves an empty entry and falls through to the other variables.
    first = first.substr(0, first.find(':'));
    if (!first.empty()) return first;
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(value);
  }
  return std::nullopt;
}

TrayLanguage tray_language(const std::optional<std::string>& locale) {
  if (!locale) return TrayLanguage::English;
  // language[_-]territory-or-script[.codeset][@modifier]
  std::string text = locale->substr(0, locale->find_first_of(".@"));
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t cut = text.find_first_of("_-");
  // Only the language part decides whether the text is Chinese: "zh_SG" and "ZH" pass, while "zhx"
  // and "de_DE" give English.
  if (text.substr(0, cut) != "zh") return TrayLanguage::English;
  // Plain "zh" has no separator, so its rest is empty, no part matches, and it ends as Simplified.
  const std::string rest = cut == std::string::npos ? "" : text.substr(cut + 1);
  for (std::string_view traditional : {"tw", "hk", "mo", "hant"}) {
    // Any part of the rest: "zh_TW", "zh-Hant-HK", "zh_Hant_TW".
    for (std::size_t at = 0; at <= rest.size();) {
      // Each part between '_' or '-' separators is compared whole, so "zh_Hantx" stays Simplified.
      const std::size_t end = rest.find_first_of("_-", at);
      const std::string part = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (part == traditional) return TrayLanguage::TraditionalChinese;
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return TrayLanguage::SimplifiedChinese;
}

std::vector<shell::TrayMenuItem> tray_menu_items(TrayLanguage language, bool multi_window) {
  struct Texts {
    const char* id;
    const char* english;
    const char* simplified;
    const char* traditional;
  };
  static constexpr Texts kItems[] = {
      {"tray_new_window", "New Window", "新建窗口", "新增視窗"},
      {"hide_app", "Hide", "隐藏", "隱藏"},
      {"show_app", "Show", "显示", "顯示"},
      {"quit", "Quit", "退出", "結束"},
  };
  std::vector<shell::TrayMenuItem> items;
  for (const Texts& t : kItems) {
    // Without multi_window the New Window entry is skipped, leaving Hide, Show and Quit.
    if (!multi_window && std::string_view(t.id) == "tray_new_window") continue;
    // Any language other than the two Chinese ones takes the English text.
    const char* text = language == TrayLanguage::SimplifiedChinese    ? t.simplified
                       : language == TrayLanguage::TraditionalChinese ? t.traditional
                                                                      : t.english;
    items.push_back({t.id, text});
  }
  return items;
}

}  // namespace norv
