#include "shell/gtk/own_environment.h"

#include <gio/gdesktopappinfo.h>

#include <memory>
#include <optional>
#include <vector>

#include "shell/descriptor_limit.h"

namespace norv::shell::gtk {

namespace {

using Done = std::function<void(Status)>;

std::vector<std::string>& set_by_program() {
  static std::vector<std::string> names;
  return names;
}

void started_limit_in_child(gpointer) { restore_started_descriptor_limit(); }

// The handler of the address's scheme (a browser for http, a mail program
// for mailto:), as GLib picks it first.
GAppInfo* handler_for_scheme(const std::string& uri) {
  g_autofree gchar* scheme = g_uri_parse_scheme(uri.c_str());
  return scheme && *scheme ? g_app_info_get_default_for_uri_scheme(scheme) : nullptr;
}

// Starts a handler from its desktop entry, the only kind of handler GLib
// finds here, and the only kind whose child can be prepared before it runs
// the program. A handler the bus starts (D-Bus activatable) gets the bus's
// limit.
bool start_desktop_handler(GDesktopAppInfo* handler, const std::string& uri, GError** error) {
  g_autoptr(GAppLaunchContext) context = launch_context_for_others();
  GList uris{};
  uris.data = const_cast<gchar*>(uri.c_str());
  return g_desktop_app_info_launch_uris_as_manager(handler, &uris, context, G_SPAWN_SEARCH_PATH, started_limit_in_child,
                                                   nullptr, nullptr, nullptr, error);
}

Status failure_of(const GError* error, const char* fallback) {
  return Status::failure(error && error->message ? error->message : fallback);
}

// Starts a handler found here; nothing when none was (in a sandbox, or none
// for the address): GLib's own opening then asks the desktop's portal, or
// answers why there is none.
std::optional<Status> start_found(GAppInfo* handler, const std::string& uri) {
  if (!handler || !G_IS_DESKTOP_APP_INFO(handler)) return std::nullopt;
  g_autoptr(GError) error = nullptr;
  if (start_desktop_handler(G_DESKTOP_APP_INFO(handler), uri, &error)) return Status();
  return failure_of(error, "cannot start the handler");
}

void open_found_async(GAppInfo* handler, const std::string& uri, Done done) {
  if (auto started = start_found(handler, uri)) return done(*started);
  g_autoptr(GAppLaunchContext) context = launch_context_for_others();
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        g_autoptr(GError) error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) (*done)(Status());
        else (*done)(failure_of(error, "no handler"));
      },
      new Done(std::move(done)));
}

}  // namespace

void set_own_default(const char* name, const std::string& value) {
  if (g_getenv(name)) return;
  g_setenv(name, value.c_str(), TRUE);
  set_by_program().emplace_back(name);
}

GAppLaunchContext* launch_context_for_others() {
  GAppLaunchContext* context = g_app_launch_context_new();
  for (const auto& name : set_by_program()) g_app_launch_context_unsetenv(context, name.c_str());
  return context;
}

Status open_with_default_handler(const std::string& uri) {
  g_autoptr(GAppInfo) handler = handler_for_scheme(uri);
  if (!handler) {
    g_autoptr(GFile) file = g_file_new_for_uri(uri.c_str());
    handler = g_file_query_default_handler(file, nullptr, nullptr);
  }
  if (auto started = start_found(handler, uri)) return *started;
  g_autoptr(GError) error = nullptr;
  g_autoptr(GAppLaunchContext) context = launch_context_for_others();
  if (g_app_info_launch_default_for_uri(uri.c_str(), context, &error)) return {};
  return failure_of(error, "no handler");
}

void open_with_default_handler_async(const std::string& uri, Done done) {
  g_autoptr(GAppInfo) handler = handler_for_scheme(uri);
  if (handler) return open_found_async(handler, uri, std::move(done));
  struct Query {
    std::string uri;
    Done done;
  };
  g_autoptr(GFile) file = g_file_new_for_uri(uri.c_str());
  g_file_query_default_handler_async(
      file, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Query> query(static_cast<Query*>(data));
        g_autoptr(GAppInfo) handler = g_file_query_default_handler_finish(G_FILE(source), result, nullptr);
        open_found_async(handler, query->uri, std::move(query->done));
      },
      new Query{uri, std::move(done)});
}

}  // namespace norv::shell::gtk
