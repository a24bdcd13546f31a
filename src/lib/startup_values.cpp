/*
 * Builds the per-start values from the first window entry and the tray setting, picks the
 * window-state masks by full-screen mode, and decides which window labels the state store follows.
 */
#include "lib/startup_values.h"

#include "app/window/window_rules.h"

namespace norv {

StartupValues derive_startup_values(const NorvConfig& config) {
  const WindowConfig& first = config.windows.front();
  StartupValues v;
  v.tray_on = config.system_tray.windows;
  v.hide_on_close = first.hide_on_close;
  v.remember_last_url = window::remembers_last_url(first);
  v.activation_shortcut = first.activation_shortcut;
  v.fullscreen = first.fullscreen;
  // Starting in the tray needs the tray on: start_to_tray with the tray off gives false.
  v.start_in_tray = first.start_to_tray && config.system_tray.windows;
  v.multi_window = config.multi_window;
  v.multi_instance = config.multi_instance;
  return v;
}

unsigned window_state_restore_flags(bool fullscreen) { return fullscreen ? 32u : 23u; }
unsigned window_state_save_flags(bool fullscreen) { return fullscreen ? 63u : 31u; }

// "norv-popup-3" is untracked, while "norv" and "norv-2" are tracked.
bool is_state_tracked_window(std::string_view label) { return !label.starts_with("norv-popup-"); }

}  // namespace norv
