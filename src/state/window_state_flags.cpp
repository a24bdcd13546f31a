/*
 * Maps full-screen status to fixed flag sets for the window-state store, and keeps every window
 * whose label starts with "norv-popup-" out of tracking.
 */
#include "state/window_state_flags.h"

namespace norv {

unsigned window_state_restore_flags(bool fullscreen) { return fullscreen ? 32u : 23u; }
unsigned window_state_save_flags(bool fullscreen) { return fullscreen ? 63u : 31u; }

bool is_state_tracked_window(std::string_view label) { return !label.starts_with("norv-popup-"); }

}  // namespace norv
