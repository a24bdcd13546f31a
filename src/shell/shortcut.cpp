/*
 * Parses accelerator text into a Shortcut and maps its key to an X keysym name. parse_shortcut
 * treats every part before the last "+" as a modifier, each allowed once, and passes the last part
 * to canonical_key. canonical_key upper-cases letters, bounds F-keys to F1..F24 and folds aliases
 * into one name. keysym_name reads that canonical name back through the same kNamedKeys table.
 */
#include "shell/shortcut.h"

#include <array>
#include <cctype>
#include <utility>

namespace norv::shell {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return std::string(text);
}

// Named keys: the layer's name and the X keysym name.
// clang-format off
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kNamedKeys{{
    {"Space", "space"},     {"Enter", "Return"},   {"Return", "Return"},  {"Tab", "Tab"},
    {"Escape", "Escape"},   {"Esc", "Escape"},     {"Backspace", "BackSpace"},
    {"Delete", "Delete"},   {"Insert", "Insert"},  {"Home", "Home"},      {"End", "End"},
    {"PageUp", "Prior"},    {"PageDown", "Next"},  {"Up", "Up"},          {"Down", "Down"},
    {"Left", "Left"},       {"Right", "Right"},    {";", "semicolon"},    {"=", "equal"},
    {",", "comma"},         {"-", "minus"},        {".", "period"},       {"/", "slash"},
    {"\\", "backslash"},    {"`", "grave"},        {"'", "apostrophe"},   {"[", "bracketleft"},
    {"]", "bracketright"},
}};
// clang-format on

// The key's canonical name, or empty when it names no key.
std::string canonical_key(std::string_view text) {
  // A single letter or digit is upper-cased, so "k" and "K" both give "K".
  if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0])))
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
  const std::string low = lower(text);
  // "f5" gives "F5". A leading zero ("f05"), a non-digit ("fx") or a number outside 1..24 ("f25")
  // gives empty. "f100" is too long for this branch, finds no match in the table and is also
  // rejected.
  if (low.size() >= 2 && low.size() <= 3 && low[0] == 'f') {
    int n = 0;
    for (std::size_t i = 1; i < low.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(low[i]))) return {};
      n = n * 10 + (low[i] - '0');
    }
    if (low[1] != '0' && n >= 1 && n <= 24) return "F" + std::to_string(n);
    return {};
  }
  // Matching ignores case, and "Return" and "Esc" become "Enter" and "Escape", so two spellings of
  // one key give equal Shortcuts.
  for (const auto& [name, keysym] : kNamedKeys)
    if (lower(name) == low) return std::string(name == "Return" ? "Enter" : name == "Esc" ? "Escape" : name);
  return {};
}

// Expects lower-cased text and returns 0 for anything that is no modifier; CmdOrCtrl means
// Control.
unsigned modifier_bit(const std::string& low) {
  if (low == "shift") return modifiers::kShift;
  if (low == "ctrl" || low == "control" || low == "cmdorctrl" || low == "commandorcontrol") return modifiers::kControl;
  if (low == "alt" || low == "option") return modifiers::kAlt;
  if (low == "super" || low == "meta" || low == "cmd" || low == "command") return modifiers::kSuper;
  return 0;
}

}  // namespace

std::string_view keysym_name(const Shortcut& shortcut) {
  const std::string& key = shortcut.key;
  // A letter is returned as a view into a static lower-case string, since the canonical key holds
  // it in upper case.
  if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]))) {
    static constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";
    return kLetters.substr(static_cast<std::size_t>(std::tolower(static_cast<unsigned char>(key[0])) - 'a'), 1);
  }
  if (key.size() == 1 && std::isdigit(static_cast<unsigned char>(key[0]))) {
    static constexpr std::string_view kDigits = "0123456789";
    return kDigits.substr(static_cast<std::size_t>(key[0] - '0'), 1);
  }
  for (const auto& [name, keysym] : kNamedKeys)
    if (name == key) return keysym;
  // This view points into shortcut.key, so it is valid only while that Shortcut lives.
  return key;  // F1 .. F24 are their own keysym names
}

Result<Shortcut> parse_shortcut(std::string_view text) {
  using R = Result<Shortcut>;
  if (trimmed(text).empty()) return R::failure("the shortcut is empty");
  Shortcut shortcut;
  std::size_t start = 0;
  // "Ctrl+ shift +k" gives parts "Ctrl" (bit 2) and "shift" (bit 1), then the last part "k", which
  // yields modifiers 3 and key "K".
  while (true) {
    std::size_t plus = text.find('+', start);
    // A "+" right after the last separator is the key itself ("Ctrl++" is not a key we know).
    const std::string part = trimmed(text.substr(start, plus == std::string_view::npos ? plus : plus - start));
    const bool last = plus == std::string_view::npos;
    if (part.empty()) return R::failure("empty part in '" + std::string(text) + "'");
    if (!last) {
      const unsigned bit = modifier_bit(lower(part));
      if (!bit) return R::failure("'" + part + "' is no modifier (Shift, Ctrl, Alt, Super, CmdOrCtrl)");
      // "Ctrl+Control+A" fails here, since both names set the Control bit.
      if (shortcut.modifiers & bit) return R::failure("the modifier '" + part + "' is given twice");
      shortcut.modifiers |= bit;
      start = plus + 1;
      continue;
    }
    if (modifier_bit(lower(part))) return R::failure("the shortcut names no key, only modifiers");
    shortcut.key = canonical_key(part);
    if (shortcut.key.empty()) return R::failure("unknown key '" + part + "'");
    return R::success(std::move(shortcut));
  }
}

}  // namespace norv::shell
