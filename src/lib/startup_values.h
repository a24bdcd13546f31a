#pragma once
// The values start-up derives once from norv.json and hands to the hooks.
#include <string>
#include <string_view>

#include "util/config.h"

namespace norv {

struct StartupValues {
  bool tray_on = false;
  bool hide_on_close = false;
  bool remember_last_url = false;
  std::string activation_shortcut;
  bool fullscreen = false;
  bool start_in_tray = false;
  bool multi_window = false;
  bool multi_instance = false;
};

// From the first window entry and the record; `config.windows` is not empty.
StartupValues derive_startup_values(const NorvConfig& config);

// The aspects the window-state store restores when a tracked window is
// created (23, or 32 for a full-screen window), and those the program's quit
// paths save (31, or 63).
unsigned window_state_restore_flags(bool fullscreen);
unsigned window_state_save_flags(bool fullscreen);

// Popups ("norv-popup-" + number) are neither restored nor recorded.
bool is_state_tracked_window(std::string_view label);

}  // namespace norv
