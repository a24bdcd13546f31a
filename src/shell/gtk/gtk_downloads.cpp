// The downloads a web view starts itself: the program's download handler
// chooses where each goes, or cancels it.
#include <cstring>
#include <functional>
#include <string>

#include "shell/gtk/gtk_window.h"

namespace norv::shell::gtk {
namespace {

using FailureHandler = std::function<void(const DownloadFailure&)>;

void on_download_failed(WebKitDownload*, GError* error, gpointer handler) {
  // The program's own cancel, or the end of the program: nothing failed.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  const bool disk = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_DESTINATION);
  (*static_cast<FailureHandler*>(handler))(DownloadFailure{error ? error->message : "unknown error", disk});
}

class GtkDownloadRequest final : public DownloadRequest {
 public:
  GtkDownloadRequest(WebKitDownload* download, std::string suggested)
      : download_(download), suggested_(std::move(suggested)) {}
  bool decided = false;
  std::string suggested_name() const override { return suggested_; }
  // The engine writes to the destination's name with ".wkdownload" added.
  std::size_t working_name_extra() const override { return std::strlen(".wkdownload"); }
  void on_failed(FailureHandler handler) override {
    g_signal_connect_data(
        download_, "failed", G_CALLBACK(on_download_failed), new FailureHandler(std::move(handler)),
        [](gpointer handler, GClosure*) { delete static_cast<FailureHandler*>(handler); }, G_CONNECT_DEFAULT);
  }
  Status set_destination(const std::string& path) override {
    if (path.empty() || path.front() != '/') return Status::failure("the destination is not an absolute path: " + path);
    // The program reserved the name by creating the file; the download replaces it.
    webkit_download_set_allow_overwrite(download_, TRUE);
    webkit_download_set_destination(download_, path.c_str());
    decided = true;
    return {};
  }
  void cancel() override {
    webkit_download_cancel(download_);
    decided = true;
  }

 private:
  WebKitDownload* download_;
  std::string suggested_;
};

}  // namespace

void GtkWebWindow::download_started(WebKitDownload* download) {
  if (!download_handler_) return;  // the engine's own choice of folder
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

gboolean GtkWebWindow::on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWebWindow* window = view ? from_web_view(view) : nullptr;
  GtkDownloadRequest request(download, suggested ? suggested : "");
  if (window && window->download_handler_) {
    auto handler = window->download_handler_;
    handler(request);
  }
  // Nothing decided (the window went meanwhile): nothing is written.
  if (!request.decided) webkit_download_cancel(download);
  return TRUE;
}

Status GtkWebWindow::on_download(DownloadHandler handler) {
  download_handler_ = std::move(handler);
  return {};
}

}  // namespace norv::shell::gtk
