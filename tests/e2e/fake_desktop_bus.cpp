// A stand-in for the desktop's services on a private session bus, for the
// real-window tests: the freedesktop notification service and the file
// manager's ShowItems. Prints "ready" once it owns its names, then one line
// per call: "notify <json>" or "show-items <json>". Options:
// --no-file-manager (own only the notification service), --fail-notify
// (answer every notification with an error).
#include <gio/gio.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Set by --fail-notify in main and read only by the Notify branch of on_call.
bool fail_notify = false;
// Names requested but not yet acquired: own raises it before asking for a name, and each acquired
// callback lowers it, so "ready" is printed once every requested name is held (two names, or one
// with --no-file-manager).
int names_wanted = 0;

// own registers only interfaces[0], so each XML document holds exactly one interface; Notify's
// eight in-arguments must match the format string that on_call passes to g_variant_get.
constexpr const char* kNotificationsXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
</interface></node>)";

constexpr const char* kFileManagerXml = R"(<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>)";

// Flushing after every line lets a test reading this process through a pipe see each event as it
// happens, not when the buffer fills.
void print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// One handler serves both registered objects; it picks the branch by method name alone and ignores
// the object path and interface.
void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
             GDBusMethodInvocation* invocation, gpointer) {
  if (std::strcmp(method, "Notify") == 0) {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariant *actions, *hints;
    gint32 timeout;
    // The &s strings point into parameters and are not freed; the @ values are new references,
    // released at the two unrefs below.
    g_variant_get(parameters, "(&su&s&s&s@as@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                  &timeout);
    // Each hint is recorded as key to the GVariant text form of its value, so a string hint keeps
    // its quotes in the printed JSON.
    nlohmann::json hint_keys = nlohmann::json::object();
    GVariantIter iter;
    g_variant_iter_init(&iter, hints);
    const gchar* key;
    GVariant* value;
    // Each iteration yields a borrowed key and a new reference to the value, which must be dropped
    // before the next step.
    while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
      gchar* text = g_variant_print(value, FALSE);
      hint_keys[key] = text;
      g_free(text);
      g_variant_unref(value);
    }
    // replaces and actions are read but not printed.
    print("notify " + nlohmann::json{{"app", app},
                                     {"icon", icon},
                                     {"summary", summary},
                                     {"body", body},
                                     {"hints", hint_keys},
                                     {"timeout", timeout}}
                          .dump());
    g_variant_unref(actions);
    g_variant_unref(hints);
    // The call is printed before this choice, so tests see every attempt even when the service
    // answers with an error.
    if (fail_notify) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "the notification service is unavailable");
    } else {
      // Every notification gets the same id, 1.
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
    }
  } else if (std::strcmp(method, "GetCapabilities") == 0) {
    // The trailing nullptr ends the string array that ^as reads.
    const gchar* caps[] = {"body", "sound", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
  } else if (std::strcmp(method, "GetServerInformation") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "norv", "1", "1.2"));
  } else if (std::strcmp(method, "ShowItems") == 0) {
    const gchar** uris = nullptr;
    const gchar* startup = nullptr;
    // ^a&s yields a newly allocated array of borrowed strings, so only the array itself is freed
    // below.
    g_variant_get(parameters, "(^a&s&s)", &uris, &startup);
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; uris && uris[i]; ++i) list.push_back(uris[i]);
    g_free(uris);
    print("show-items " + list.dump());
    // ShowItems has no out-arguments, so the reply carries no value.
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }
}

// Only method calls are handled; property reads and writes have no handlers.
const GDBusInterfaceVTable kVtable = {on_call, nullptr, nullptr, {}};

void own(GDBusConnection* bus, const char* name, const char* path, const char* xml) {
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
  g_dbus_connection_register_object(bus, path, info->interfaces[0], &kVtable, nullptr, nullptr, nullptr);
  g_dbus_node_info_unref(info);
  // Raised before the request so that an early acquired callback cannot see zero while another
  // name is still pending.
  ++names_wanted;
  g_bus_own_name_on_connection(
      bus, name, G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer) {
        if (--names_wanted == 0) print("ready");
      },
      [](GDBusConnection*, const gchar* lost, gpointer) {
        // Losing a name ends the fixture with status 1, so a waiting test sees the exit rather
        // than waiting for "ready".
        print(std::string("lost ") + lost);
        std::exit(1);
      },
      nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bool file_manager = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-file-manager") == 0) file_manager = false;
    if (std::strcmp(argv[i], "--fail-notify") == 0) fail_notify = true;
  }
  GError* error = nullptr;
  // Connects to whatever session bus the environment names, which is how the tests point it at
  // their private bus.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    std::fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  own(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", kNotificationsXml);
  if (file_manager) own(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", kFileManagerXml);
  // The loop never quits; the process serves until it is killed or loses a name.
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
