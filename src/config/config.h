#pragma once
// The shell configuration records read from norv.json.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "config/json_cursor.h"
#include "util/result.h"

#if defined(linux)
#error "linux is a predefined macro in GNU modes; build with -std=c++20 (CMAKE_CXX_EXTENSIONS OFF)"
#endif

namespace norv {

// One value per desktop platform; the shell uses `windows`.
template <class T>
struct PlatformSpecific {
  T macos{};
  T linux{};
  T windows{};
  bool operator==(const PlatformSpecific&) const = default;
};

// One window entry of norv.json. Fields are in declaration order: the element
// order of the array form and the order in which the writer writes them.
struct WindowConfig {
  std::string url;
  bool hide_title_bar = false;
  bool transparent_title_bar = false;
  bool hide_window_decorations = false;
  bool fullscreen = false;
  bool maximize = false;
  double width = 0.0;
  double height = 0.0;
  bool resizable = false;
  std::string url_type;
  bool always_on_top = false;
  bool dark_mode = false;
  bool disabled_web_shortcuts = false;
  std::string activation_shortcut;
  bool hide_on_close = false;
  bool incognito = false;
  bool restore_last_url = true;
  bool password_autosave = false;
  std::optional<std::string> title;
  bool enable_wasm = false;
  bool new_window = false;
  bool start_to_tray = false;
  bool force_internal_navigation = false;
  std::string internal_url_regex;
  bool enable_find = false;
  bool navigation_buttons = false;
  bool hide_dock_icon = false;
  bool site_styles = true;
  std::uint32_t zoom = 100;
  double min_width = 0.0;
  double min_height = 0.0;
  bool ignore_certificate_errors = false;

  bool operator==(const WindowConfig&) const = default;
};

// The whole of norv.json.
struct NorvConfig {
  std::vector<WindowConfig> windows;
  PlatformSpecific<std::string> user_agent;
  PlatformSpecific<bool> system_tray;
  std::string system_tray_path;
  std::string proxy_url;
  std::string download_dir;
  bool basic_auth = false;
  bool multi_instance = false;
  bool multi_window = false;
  bool launch_at_login = false;
  std::vector<std::string> content_blocking;

  bool operator==(const NorvConfig&) const = default;
};

// Readers of whole JSON texts: the record, or one error text ending with its
// line and column. Text after the value and nesting deeper than 128 levels
// are refused.
Result<NorvConfig> read_norv_config(std::string_view json_text);
Result<WindowConfig> read_window_config(std::string_view json_text);
Result<PlatformSpecific<std::string>> read_platform_specific_text(std::string_view json_text);
Result<PlatformSpecific<bool>> read_platform_specific_bool(std::string_view json_text);

// The value readers behind them, for records nested in other documents.
bool deserialize_norv_config(json::Cursor& c, NorvConfig& out);
bool deserialize_window_config(json::Cursor& c, WindowConfig& out);
bool deserialize_platform_specific(json::Cursor& c, PlatformSpecific<std::string>& out);
bool deserialize_platform_specific(json::Cursor& c, PlatformSpecific<bool>& out);

// The 32 keys of a window entry as a JSON object (keys in ascending byte
// order): floats as floating-point numbers (1280 is written 1280.0), zoom as
// an integer, an absent title as null.
nlohmann::json write_window_config(const WindowConfig& window);

// An independent deep copy.
NorvConfig clone_norv_config(const NorvConfig& config);

}  // namespace norv
