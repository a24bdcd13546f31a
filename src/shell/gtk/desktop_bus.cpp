#include "shell/gtk/desktop_bus.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>

namespace norv::shell::gtk {
namespace {

using Done = std::function<void(Status)>;

Status failure_of(GError* error, const char* fallback) {
  Status status = Status::failure(error ? error->message : fallback);
  if (error) g_error_free(error);
  return status;
}

// One method call on the session bus; the bus is looked up without blocking.
struct BusCall {
  std::string name, path, interface, method;
  GVariant* parameters;  // floating; consumed by the call
  std::function<void(GVariant* reply, GError* error)> finished;
};

void call_on_session_bus(BusCall call) {
  auto* pending = new BusCall(std::move(call));
  g_variant_ref_sink(pending->parameters);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr,
            [](GObject*, GAsyncResult* result, gpointer data) {
              std::unique_ptr<BusCall> call(static_cast<BusCall*>(data));
              GError* error = nullptr;
              GDBusConnection* bus = g_bus_get_finish(result, &error);
              if (!bus) {
                call->finished(nullptr, error);
                g_variant_unref(call->parameters);
                return;
              }
              BusCall* owned = call.release();
              g_dbus_connection_call(
                  bus, owned->name.c_str(), owned->path.c_str(), owned->interface.c_str(), owned->method.c_str(),
                  owned->parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                  [](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<BusCall> call(static_cast<BusCall*>(data));
                    GError* error = nullptr;
                    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                    call->finished(reply, error);
                    if (reply) g_variant_unref(reply);
                    g_variant_unref(call->parameters);
                  },
                  owned);
              g_object_unref(bus);
            },
            pending);
}

}  // namespace

void show_notification(const std::string& app_name, const Notification& notification, Done done) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // The service's own default sound plays unless the page asked for silence.
  if (!notification.sound) g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  GVariant* parameters = g_variant_new("(susssas@a{sv}i)", app_name.c_str(), 0u, notification.icon.c_str(),
                                       notification.title.c_str(), notification.body.c_str(), nullptr,
                                       g_variant_builder_end(&hints), -1);
  call_on_session_bus({"org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                       "org.freedesktop.Notifications", "Notify", parameters,
                       [done = std::move(done)](GVariant*, GError* error) {
                         done(error ? failure_of(error, "") : Status());
                       }});
}

void show_file_in_file_manager(const std::string& path, Done done) {
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) return done(failure_of(error, "not a file path"));
  const gchar* uris[] = {uri, nullptr};
  GVariant* parameters = g_variant_new("(^ass)", uris, "");
  g_free(uri);
  const std::string folder = std::filesystem::path(path).parent_path().string();
  call_on_session_bus({"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                       "ShowItems", parameters, [folder, done = std::move(done)](GVariant*, GError* error) {
                         if (!error) return done(Status());
                         g_error_free(error);
                         // No file manager on the bus: open the folder instead.
                         GError* uri_error = nullptr;
                         gchar* folder_uri = g_filename_to_uri(folder.c_str(), nullptr, &uri_error);
                         if (!folder_uri) return done(failure_of(uri_error, "not a folder path"));
                         g_app_info_launch_default_for_uri_async(
                             folder_uri, nullptr, nullptr,
                             [](GObject*, GAsyncResult* result, gpointer data) {
                               std::unique_ptr<Done> done(static_cast<Done*>(data));
                               GError* error = nullptr;
                               if (g_app_info_launch_default_for_uri_finish(result, &error)) (*done)(Status());
                               else (*done)(failure_of(error, "cannot open the folder"));
                             },
                             new Done(done));
                         g_free(folder_uri);
                       }});
}

}  // namespace norv::shell::gtk
