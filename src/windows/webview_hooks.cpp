#include "windows/webview_hooks.h"

#include <unistd.h>

#include "downloads/download_helpers.h"
#include "util/log.h"
#include "util/text.h"

namespace norv::windows {

void configure_password_autosave(shell::WebViewAccess& web_view, bool on) {
  Status status = web_view.set_password_autosave(on);
  if (!status) log_line("Failed to configure WebView2 password autosave: " + status.error());
}

void install_download_handler(shell::App& app, shell::WebViewAccess& web_view, shell::Window& window,
                              const std::optional<std::string>& first_address) {
  Status status = web_view.on_download(
      [&app, &window](shell::DownloadRequest& download) { handle_download_starting(app, window, download); });
  if (!status) {
    log_line("Failed to initialize native Windows downloads: " + status.error());
    return;
  }
  if (first_address) web_view.navigate(*first_address);
}

namespace {

// The suggested name's final component; "download" when it has none.
std::string final_name(const std::string& suggested) {
  const std::size_t slash = suggested.find_last_of("/\\");
  std::string name = slash == std::string::npos ? suggested : suggested.substr(slash + 1);
  return name.empty() ? "download" : name;
}

// A free name in the folder, taken by creating the file there: a second
// download at the same moment gets the next one, and no existing file is
// ever handed to the web view to overwrite. The name leaves room for the
// web view's own working file beside it.
Result<std::string> reserve_destination(shell::App& app, const std::string& suggested, std::size_t name_extra) {
  auto folder = downloads::resolve_download_dir(app);
  if (!folder) return folder;
  const std::string target = folder.value() + "/" + downloads::clean_file_name(final_name(suggested));
  if (!is_valid_utf8(target)) return Result<std::string>::failure("Download destination is not valid UTF-8");
  auto file = downloads::create_download_file(target, downloads::kLongestName - name_extra);
  if (!file) return Result<std::string>::failure(file.error());
  Status closed = file.value().close();
  if (!closed) {
    ::unlink(file.value().path().c_str());
    return Result<std::string>::failure(closed.error());
  }
  return Result<std::string>::success(file.value().path());
}

void refuse_download(shell::Window& window, shell::DownloadRequest& download, const std::string& error) {
  download.cancel();
  log_line("Failed to resolve download destination: " + error);
  downloads::show_toast(window, downloads::download_message(downloads::DownloadMessage::CannotSave, std::nullopt));
}

}  // namespace

void handle_download_starting(shell::App& app, shell::Window& window, shell::DownloadRequest& download) {
  auto path = reserve_destination(app, download.suggested_name(), download.working_name_extra());
  if (!path) return refuse_download(window, download, path.error());
  Status status = download.set_destination(path.value());
  if (!status) {
    ::unlink(path.value().c_str());  // the empty file that held the name
    return refuse_download(window, download, status.error());
  }
  // Told as the download command tells its failures; the window may have
  // gone by then (a popup that only started the download).
  download.on_failed([&app, label = window.label(), path = path.value()](const shell::DownloadFailure& failure) {
    log_line("Failed to download " + path + ": " + failure.error);
    const auto kind = failure.disk ? downloads::DownloadMessage::CannotSave : downloads::DownloadMessage::Failed;
    if (shell::Window* window = app.window(label))
      downloads::show_toast(*window, downloads::download_message(kind, std::nullopt));
  });
}

void watch_popup_close(shell::WebViewAccess& web_view, shell::Window& popup) {
  Status status = web_view.on_close_requested([&popup] { popup.close(); });
  if (!status) log_line("Failed to watch for a popup closing itself: " + status.error());
}

}  // namespace norv::windows
