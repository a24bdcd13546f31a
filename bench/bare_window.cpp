// The floor the shell's start-up is measured against: one GTK window with one
// web view, nothing else, opening the intro page from the same asset table
// over a custom scheme. Prints "load_finished_s <seconds since process start>"
// when the page has finished loading, then evaluates the script in
// $NORV_PROBE_SCRIPT (a file) in the page, whose console goes to standard
// output, as the probe shell does.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "bench/process_clock.h"

namespace {

norv::AssetProvider* provider = nullptr;

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string key = webkit_uri_scheme_request_get_path(request);
  auto bytes = provider->get(key);
  if (!bytes) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* owned = new std::vector<std::uint8_t>(std::move(*bytes));
  GBytes* body = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(body)),
                                   key.ends_with(".html") ? "text/html" : "application/octet-stream");
  g_object_unref(stream);
  g_bytes_unref(body);
}

std::string probe_script() {
  const char* path = std::getenv("NORV_PROBE_SCRIPT");
  if (!path) return {};
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void loaded(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::printf("load_finished_s %.3f\n", norv::bench::seconds_since_process_start());
  std::fflush(stdout);
  const std::string script = probe_script();
  if (!script.empty())
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  norv::AssetProvider assets(norv::asset_table(), norv::csp_hashes());
  provider = &assets;
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "norv", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "norv");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = webkit_web_view_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                              TRUE);
  g_signal_connect(view, "load-changed", G_CALLBACK(loaded), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "norv://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
}
