/*
 * Reads start-up values from norv.json: window behaviour from the first window entry, and tray and
 * instance settings from the record. Starting in the tray also requires system_tray.windows to be
 * on.
 */
#include "startup/startup_values.h"

#include "windows/window_rules.h"

namespace norv {

StartupValues derive_startup_values(const NorvConfig& config) {
  const WindowConfig& first = config.windows.front();
  StartupValues v;
  v.tray_on = config.system_tray.windows;
  v.hide_on_close = first.hide_on_close;
  v.remember_last_url = windows::remembers_last_url(first);
  v.activation_shortcut = first.activation_shortcut;
  v.fullscreen = first.fullscreen;
  v.start_in_tray = first.start_to_tray && config.system_tray.windows;
  v.multi_window = config.multi_window;
  v.multi_instance = config.multi_instance;
  return v;
}

}  // namespace norv
