#pragma once
// The tray menu: its items and their texts in the user's interface language.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/tray.h"

namespace norv {

enum class TrayLanguage { English, SimplifiedChinese, TraditionalChinese };

// The user's interface language as the environment names it: the first
// entry of LANGUAGE, else LC_ALL, LC_MESSAGES, LANG (the first set and not
// empty). Nothing when none is.
std::optional<std::string> ui_language();

// Chinese written in Taiwan, Hong Kong or Macau (or marked Hant) is
// Traditional; every other Chinese is Simplified; any other language, or
// none, is English. "zh_HK.UTF-8", "zh-Hant", "zh_SG", "de_DE" ...
TrayLanguage tray_language(const std::optional<std::string>& locale);

// New Window (only with multi_window), Hide, Show, Quit, in that order.
std::vector<shell::TrayMenuItem> tray_menu_items(TrayLanguage language, bool multi_window);

}  // namespace norv
