#pragma once
// What every window's web view is handed once it stands: password autosave,
// the web view's own downloads (placed in the download folder), crash
// recovery, and for popups their page closing them.
#include <optional>
#include <string>

#include "shell/app.h"

namespace norv::windows {

// Writes the setting both ways. This web view never saves passwords: asking
// it to fails, and the failure is logged.
void configure_password_autosave(shell::WebViewAccess& web_view, bool on);

// Places the web view's own downloads in the download folder under a free
// name, then opens the held-back first address (once the handler stands).
void install_download_handler(shell::App& app, shell::WebViewAccess& web_view, shell::Window& window,
                              const std::optional<std::string>& first_address);

// One download: the download folder, the cleaned name, a free name reserved
// by creating the file, then the web view writes there. Anything that fails
// before cancels it, logs why and shows the cannot-save toast in the window;
// a download that fails later is logged and told with the toast the download
// command shows (cannot save for the disk, failed for the transfer).
void handle_download_starting(shell::App& app, shell::Window& window, shell::DownloadRequest& download);

// Closes the popup when its page asks to (window.close()).
void watch_popup_close(shell::WebViewAccess& web_view, shell::Window& popup);

}  // namespace norv::windows
