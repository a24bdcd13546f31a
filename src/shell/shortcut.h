#pragma once
// Global shortcuts: the accelerator syntax of the layer ("Ctrl+Shift+K",
// "CmdOrCtrl+Alt+F5"): modifiers and one key joined by "+", in any case.
#include <functional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace norv::shell {

namespace modifiers {
inline constexpr unsigned kShift = 1, kControl = 2, kAlt = 4, kSuper = 8;
}

struct Shortcut {
  unsigned modifiers = 0;
  // The key's name as the layer knows it ("A", "7", "F5", "Space", "Up" ...).
  std::string key;
  bool operator==(const Shortcut&) const = default;
};

// The key's name in the X keysym table ("a", "7", "F5", "space", "Up" ...).
std::string_view keysym_name(const Shortcut& shortcut);

// Modifiers: Shift; Ctrl or Control; Alt or Option; Super, Meta, Cmd or
// Command; CmdOrCtrl or CommandOrControl (Control here). Keys: A-Z, 0-9,
// F1-F24, Space, Enter, Tab, Escape, Backspace, Delete, Insert, Home, End,
// PageUp, PageDown, Up, Down, Left, Right, and the punctuation keys
// ; = , - . / \ ` ' [ ].
Result<Shortcut> parse_shortcut(std::string_view text);

struct ShortcutEvent {
  Shortcut shortcut;
  bool pressed = true;  // false: the key was released
};

class App;

// Told of every bound shortcut's key going down and up.
using ShortcutHandler = std::function<void(App&, const ShortcutEvent&)>;

// The App's global-shortcut facility: one handler for every bound shortcut,
// told of its key going down and up; then the shortcuts to bind.
class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;
  virtual Status register_shortcut_handler(ShortcutHandler handler) = 0;
  virtual Status bind_shortcut(const Shortcut& shortcut) = 0;
};

}  // namespace norv::shell
