#pragma once
// Which windows the window-state store follows and which of their aspects it
// restores and saves: start-up gives the store its sets, the quit paths save
// with theirs.
#include <string_view>

namespace norv {

// The aspects the window-state store restores when a tracked window is
// created (23, or 32 for a full-screen window), and those the program's quit
// paths save (31, or 63).
unsigned window_state_restore_flags(bool fullscreen);
unsigned window_state_save_flags(bool fullscreen);

// Popups ("norv-popup-" + number) are neither restored nor recorded.
bool is_state_tracked_window(std::string_view label);

}  // namespace norv
