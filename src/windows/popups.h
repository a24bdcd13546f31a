#pragma once
// Further windows: popups that pages ask for ("norv-popup-N") and numbered
// app windows ("norv-N"), numbered from one shared counter.
#include <cstddef>
#include <string>

#include "config/app_config.h"
#include "config/config.h"
#include "shell/app.h"

namespace norv::windows {

// Whether a page's new-window request opens a popup: always with the
// entry's new_window flag, otherwise only for a sized window (a sign-in
// popup) or about:blank (a page that fills the window itself).
bool admits_popup(bool new_window, bool has_size, const std::string& url);

// The most popups a window holds open at once, those its popups opened
// included: a sign-in flow needs one or two, and each costs the shell and
// the web process tens of megabytes.
inline constexpr std::size_t kMaxOpenPopups = 20;

// The gate of a window that is no popup, which its popups share: a request
// past kMaxOpenPopups is refused; the first refusal is logged.
shell::PopupGate popup_gate();

// The next number of a further window or popup (1, 2, ...); one used up
// even when its window then fails to open.
std::uint32_t next_window_number(shell::App& app);

// The new-window hook of every web view: the popup window, titled by the
// requested host, or null when the policy or the build refuses it. The
// popup's own requests pass `gate`, the window's.
shell::NewWindowHook handle_new_window_request(AppConfig app_config, NorvConfig config, bool new_window,
                                               shell::PopupGate gate);

// A popup's page changed its title: the window takes it as given, unless it
// is blank.
void update_popup_title(shell::Window& popup, const std::string& title);

// Opens the next numbered window soon, without waiting for it.
void spawn_new_window(shell::App& app);

// Builds the numbered window "norv-N" hidden; it is shown by its first
// finished load, or 3 s later when still hidden. A failure is dropped.
void open_new_window(shell::App& app);

}  // namespace norv::windows
