// The downloads a web view starts itself: the program's download handler
// chooses where each goes, or cancels it.
#include <string>

#include "shell/gtk/gtk_window.h"

namespace norv::shell::gtk {
namespace {

class GtkDownloadRequest final : public DownloadRequest {
 public:
  GtkDownloadRequest(WebKitDownload* download, std::string suggested)
      : download_(download), suggested_(std::move(suggested)) {}
  bool decided = false;
  std::string suggested_name() const override { return suggested_; }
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
