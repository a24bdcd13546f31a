/*
 * Makes method calls on the session bus without blocking. call_on_session_bus sinks the parameters
 * into a heap PendingCall, looks the bus up asynchronously, then makes the call. The PendingCall
 * is carried through both callbacks and deleted by whichever one reports to `finished`.
 * show_notification and show_file_in_file_manager build the parameters and turn the outcome into a
 * Status for `done`; a failed ShowItems falls back to opening the file's folder.
 */
#include "shell/gtk/desktop_bus.h"

#include <gio/gio.h>

#include <filesystem>
#include <memory>

#include "shell/gtk/own_environment.h"
#include "shell/gtk/owned.h"

namespace norv::shell::gtk {
namespace {

using Done = std::function<void(Status)>;

// Uses the GError's message when there is one, else the fallback text.
Status failure_of(const GError* error, const char* fallback) {
  return Status::failure(error ? error->message : fallback);
}

// One method call on the session bus; the bus is looked up without blocking.
struct BusCall {
  std::string name, path, interface, method;
  GVariant* parameters;  // floating; the call takes it
  std::function<void(GVariant* reply, const GError* error)> finished;
};

// A call on its way, holding its parameters until it is answered.
struct PendingCall {
  BusCall call;
  // Holds the sunk reference until the PendingCall is deleted, so the parameters outlive the
  // asynchronous bus lookup.
  Owned<GVariant, g_variant_unref> parameters;
};

void call_on_session_bus(BusCall call) {
  // A floating GVariant becomes a full reference here, which the Owned member releases.
  GVariant* parameters = g_variant_ref_sink(call.parameters);
  auto* pending = new PendingCall{std::move(call), Owned<GVariant, g_variant_unref>(parameters)};
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // From here the PendingCall is deleted on every return of this callback unless it is
        // released below.
        std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
        g_autoptr(GError) error = nullptr;
        g_autoptr(GDBusConnection) bus = g_bus_get_finish(result, &error);
        // Without a bus, `finished` gets a null reply and the lookup's error.
        if (!bus) return pending->call.finished(nullptr, error);
        // The answer's callback owns the call from here on.
        PendingCall* owned = pending.release();
        const BusCall& call = owned->call;
        g_dbus_connection_call(
            bus, call.name.c_str(), call.path.c_str(), call.interface.c_str(), call.method.c_str(),
            owned->parameters.get(), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
              // The reply is freed when this callback returns, so `finished` may use it only
              // during the call.
              std::unique_ptr<PendingCall> pending(static_cast<PendingCall*>(data));
              g_autoptr(GError) error = nullptr;
              g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
              pending->call.finished(reply, error);
            },
            owned);
      },
      pending);
}

}  // namespace

void show_notification(const std::string& app_name, const Notification& notification, Done done) {
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  // The service's own default sound plays unless the page asked for silence.
  if (!notification.sound) g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
  // In order: app name, replaces-id 0 for a new notification, icon, title, body, no actions,
  // hints, and expire timeout -1 for the server's default.
  GVariant* parameters =
      g_variant_new("(susssas@a{sv}i)", app_name.c_str(), 0u, notification.icon.c_str(), notification.title.c_str(),
                    notification.body.c_str(), nullptr, g_variant_builder_end(&hints), -1);
  call_on_session_bus(
      {"org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify",
       parameters,
       [done = std::move(done)](GVariant*, const GError* error) { done(error ? failure_of(error, "") : Status()); }});
}

void show_file_in_file_manager(const std::string& path, Done done) {
  g_autoptr(GError) error = nullptr;
  // A relative path gives no URI, and `done` gets the error.
  g_autofree gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) return done(failure_of(error, "not a file path"));
  const gchar* uris[] = {uri, nullptr};
  // ShowItems takes the URI list and a startup id, passed empty.
  GVariant* parameters = g_variant_new("(^ass)", uris, "");
  // Computed before the call and captured by value, e.g. "/home/u/a.txt" gives "/home/u".
  const std::string folder = std::filesystem::path(path).parent_path().string();
  call_on_session_bus({"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                       "ShowItems", parameters, [folder, done = std::move(done)](GVariant*, const GError* error) {
                         if (!error) return done(Status());
                         // No file manager on the bus: open the folder instead.
                         g_autoptr(GError) uri_error = nullptr;
                         g_autofree gchar* folder_uri = g_filename_to_uri(folder.c_str(), nullptr, &uri_error);
                         if (!folder_uri) return done(failure_of(uri_error, "not a folder path"));
                         // The fallback's own outcome goes to `done`.
                         open_with_default_handler_async(folder_uri, done);
                       }});
}

}  // namespace norv::shell::gtk
