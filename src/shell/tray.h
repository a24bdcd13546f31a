#pragma once
// The tray: icons with a menu, and what the user does with them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace norv::shell {

class App;

// A picture as 8-bit RGBA, row by row (width * height * 4 bytes).
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

struct TrayMenuItem {
  std::string id;
  std::string text;
};

struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle, Other };
  Kind kind = Kind::Click;
  Button button = Button::Left;
  bool released = false;  // a click: the button went up, else down
};

struct TraySpec {
  std::vector<TrayMenuItem> menu;
  std::function<void(App&, const std::string& item_id)> on_menu;
  std::function<void(App&, const TrayIconEvent&)> on_icon;
  // The icon: a picture, else PNG images of one icon (largest first), else none.
  std::optional<Picture> picture;
  std::vector<std::string_view> png_images;
};

// The App's tray facility.
class TrayIcons {
 public:
  virtual ~TrayIcons() = default;
  // A tray icon with its menu; gives the id the layer made for it.
  virtual Result<std::string> build_tray(TraySpec spec) = 0;
  // Removes the tray icon `id`; false when there is none.
  virtual bool remove_tray(std::string_view id) = 0;
  // Reads and decodes an image file (PNG, ICO, ...).
  virtual Result<Picture> read_picture(const std::string& path) const = 0;
};

}  // namespace norv::shell
