#pragma once
// The values start-up derives once from norv.json and hands to the hooks.
#include <string>
#include <string_view>

#include "config/config.h"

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

}  // namespace norv
