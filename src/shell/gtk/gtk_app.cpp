#include "shell/gtk/gtk_app.h"

#include <glib-unix.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/descriptor_limit.h"
#include "shell/exit_signals.h"
#include "shell/gtk/desktop_bus.h"
#include "shell/gtk/gtk_backend.h"
#include "shell/gtk/own_environment.h"
#include "shell/gtk/schemes.h"
#include "shell/page_bridge.h"
#include "shell/software_gl.h"
#include "util/log.h"

namespace norv::shell::gtk {

namespace {

// The display GTK tried, as the environment names it (GTK's own failure
// names only a display given on its command line, which this program never
// passes).
std::string display_tried() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = g_getenv(variable);
    if (!value || !*value) continue;
    named += (named.empty() ? "" : " or ") + std::string(value);
  }
  return named.empty() ? "DISPLAY is not set" : named;
}

// The memory the script engine is told the machine has: its own, up to 1 GiB.
unsigned long long collector_memory_size() {
  constexpr unsigned long long kMost = 1ULL << 30;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return kMost;
  return std::min(kMost, static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(page_size));
}

// Programs the session bus starts (a notification service, the file manager
// for a reveal) take the bus's own environment, and a bus started on demand
// outlives this program. On an X session without a bus address, the first
// user of the bus here (GTK's accessibility bridge, or a notification)
// would start one from this process's environment, with the settings made
// below for its own engine in it. The bus is found, or started, before they
// are set, and its address kept for the rest of the process.
void find_session_bus() {
  if (g_getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  // A bus started here gets the descriptor limit this program started with,
  // and passes it on to the programs it starts.
  with_started_descriptor_limit([] {
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // Without one (no X display to start it on), each use of the bus fails
    // with this same error, and its caller reports it there.
    if (address) g_setenv("DBUS_SESSION_BUS_ADDRESS", address, TRUE);
  });
}

}  // namespace

Result<std::unique_ptr<App>> build_app(AppSetup setup) { return build_app_for_devices(std::move(setup), "/dev/dri"); }

Result<std::unique_ptr<App>> build_app_for_devices(AppSetup setup, const std::string& dri_dir) {
  // Before anything is set for this program's own engine.
  find_session_bus();
  // Windows are drawn into client memory and handed to the display server
  // finished, through shared memory. Drawn into server pixmaps instead, every
  // frame of a web view costs the server two fresh window-sized pixmaps (a
  // back buffer and the view's upload); a server that returns that memory and
  // faults it in again each frame (Xvfb, a software X server) then runs a game
  // at half its frame rate. A user's own setting stands.
  set_own_default("GDK_RENDERING", "image");
  // Without a GPU, GL is Mesa's software renderer: the web views then paint
  // their pages on the CPU without compositing (gtk_web_view.cpp). The web
  // processes inherit the environment set here; with a GPU the engine's own
  // choices stand, and so does a user's setting.
  // Painted on the CPU, each frame of a busy page frees much memory and
  // takes it again; the engine's own allocator hands those pages back to the
  // system from a thread of its own and the page faults them in again, a
  // third of the web process's main thread on a busy slope. The C library's
  // allocator (the engine's system-malloc mode, as it runs where it has no
  // allocator of its own) keeps them: a quarter less script time a frame,
  // four fifths fewer frames over budget, for more memory kept in long play.
  // Also only without a GPU, where it was measured.
  // That allocator also backs its larger blocks with huge pages where the
  // system hands them out on request: the memory a frame or the sound's
  // start takes fresh is then mapped in a few large pieces instead of
  // thousands of small ones, each a fault that a virtual machine makes dear
  // (the first frame of a run came a seventh of a second sooner).
  // The script engine sizes its collections by the machine's memory; on a
  // machine with many gigabytes it collects so late that, with the C
  // library's allocator keeping what it frees, the web process grew to
  // 1.2-1.6 GB in ten minutes of play. Told of at most 1 GiB, it collects
  // sooner: level at ~0.7 GB, for the same frame rate and CPU a frame.
  const char* software_asked = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  const bool software_gl = gl_is_software(dri_dir, software_asked ? software_asked : "");
  if (software_gl) {
    set_own_default("Malloc", "1");
    set_own_default("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1");
    set_own_default("JSC_forceRAMSize", std::to_string(collector_memory_size()));
  }
  // The program's name is the application identifier: the installed desktop
  // entry, its icons and its StartupWMClass carry the same id, so a desktop
  // matches the windows (their WM_CLASS, both parts) to the entry.
  if (!setup.context.identifier.empty()) g_set_prgname(setup.context.identifier.c_str());
  if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
    return Result<std::unique_ptr<App>>::failure("Cannot open display: " + display_tried());
  }
  if (!setup.context.identifier.empty()) gdk_set_program_class(setup.context.identifier.c_str());
  return Result<std::unique_ptr<App>>::success(std::unique_ptr<App>(new GtkApp(std::move(setup), software_gl)));
}

namespace {

// Small entries (the pages, the font) stay decoded; the music is shared only
// while some response still reads it.
constexpr std::size_t kKeptAssetBudget = 4 << 20;
constexpr std::size_t kKeptAssetLimit = 1 << 20;

// Runs work on GLib's thread pool and hands its result back on the event-loop thread.
void offload(std::function<SharedAssets::Bytes()> work, std::function<void(SharedAssets::Bytes)> done) {
  struct Job {
    std::function<SharedAssets::Bytes()> work;
    std::function<void(SharedAssets::Bytes)> done;
    SharedAssets::Bytes result;
  };
  g_autoptr(GTask) task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        auto* job = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
        job->done(std::move(job->result));
      },
      nullptr);
  g_task_set_task_data(task, new Job{std::move(work), std::move(done), nullptr},
                       [](gpointer p) { delete static_cast<Job*>(p); });
  g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Job*>(data);
    job->result = job->work();
    g_task_return_boolean(task, TRUE);
  });
}

}  // namespace

GtkApp::GtkApp(AppSetup setup, bool software_gl) : setup_(std::move(setup)), software_gl_(software_gl) {
  shared_assets_ = std::make_unique<SharedAssets>(setup_.context.assets, offload, kKeptAssetBudget, kKeptAssetLimit);
  loop_.reset(g_main_loop_new(nullptr, FALSE));
}

GtkApp::~GtkApp() {
  for (guint source : signal_sources_) g_source_remove(source);
  if (held_signal_source_) g_source_remove(held_signal_source_);
  for (guint timer : timers_) g_source_remove(timer);
  shortcuts_.reset();
  trays_.clear();
  windows_.clear();
  web_contexts_.clear();
  decoded_icons_.clear();
  loop_.reset();
}

WebKitWebContext* GtkApp::web_context_for(const WindowSpec& spec) {
  const bool ignore_tls = spec.ignore_certificate_errors;
  std::string key =
      spec.data_dir + '\n' + spec.cache_dir + '\n' + spec.proxy_url.value_or("") + '\n' + (ignore_tls ? "1" : "0");
  if (auto it = web_contexts_.find(key); it != web_contexts_.end()) return it->second.get();

  g_autoptr(WebKitWebsiteDataManager) data = nullptr;
  if (spec.data_dir.empty()) {
    data = webkit_website_data_manager_new_ephemeral();
  } else {
    data = webkit_website_data_manager_new("base-data-directory", spec.data_dir.c_str(), "base-cache-directory",
                                           spec.cache_dir.empty() ? nullptr : spec.cache_dir.c_str(), nullptr);
  }
  if (ignore_tls) webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_IGNORE);
  if (spec.proxy_url) {
    g_autoptr(WebKitNetworkProxySettings) proxy = webkit_network_proxy_settings_new(spec.proxy_url->c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  if (!spec.data_dir.empty()) {
    std::string cookies = spec.data_dir + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data), cookies.c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  // Downloads the web views start themselves go to their window's handler.
  g_signal_connect(context, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer) {
                     WebKitWebView* view = webkit_download_get_web_view(download);
                     if (GtkWebWindow* window = view ? GtkWebWindow::from_web_view(view) : nullptr)
                       window->download_started(download);
                   }),
                   nullptr);
  register_schemes(context, *this);
  web_contexts_.emplace(std::move(key), Owned<WebKitWebContext>(context));
  return context;
}

Result<Window*> GtkApp::build_window(WindowSpec spec) {
  if (window(spec.label)) return Result<Window*>::failure("a window with the label " + spec.label + " already exists");
  if (!spec.data_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(spec.data_dir, ec);
    if (ec) return Result<Window*>::failure("Can't create dir " + spec.data_dir + ": " + ec.message());
  }
  auto window = std::make_unique<GtkWebWindow>(*this, spec, web_context_for(spec));
  GtkWebWindow* raw = window.get();
  windows_.push_back(std::move(window));
  for (auto& plugin : setup_.plugins) plugin->on_window_created(*this, *raw);
  raw->start(spec);
  return Result<Window*>::success(raw);
}

GList* GtkApp::decoded_icons(const std::vector<std::string_view>& png_images) {
  std::vector<std::pair<const char*, std::size_t>> key;
  for (auto png : png_images) key.emplace_back(png.data(), png.size());
  if (auto it = decoded_icons_.find(key); it != decoded_icons_.end()) return it->second.get();
  PixbufList icons;
  for (auto png : png_images) {
    g_autoptr(GdkPixbufLoader) loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    g_autoptr(GError) error = nullptr;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
      icons.reset(g_list_append(icons.release(), g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader))));
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
  }
  GList* decoded = icons.get();
  decoded_icons_.emplace(std::move(key), std::move(icons));
  return decoded;
}

std::vector<Window*> GtkApp::windows() {
  std::vector<Window*> out;
  for (auto& w : windows_) out.push_back(w.get());
  return out;
}

Window* GtkApp::window(std::string_view label) {
  for (auto& w : windows_)
    if (w->label() == label) return w.get();
  return nullptr;
}

std::vector<Plugin*> GtkApp::plugins() {
  std::vector<Plugin*> out;
  for (auto& p : setup_.plugins) out.push_back(p.get());
  return out;
}

void GtkApp::window_event(GtkWebWindow& window, WindowEvent& event) {
  for (auto& plugin : setup_.plugins) plugin->on_window_event(*this, window, event);
  if (setup_.hooks.window_event) setup_.hooks.window_event(*this, window, event);
}

void GtkApp::window_destroyed(GtkWebWindow* window) {
  for (auto& plugin : setup_.plugins) plugin->on_window_destroyed(*this, *window);
  auto it = std::find_if(windows_.begin(), windows_.end(), [&](auto& w) { return w.get() == window; });
  if (it == windows_.end()) return;
  // The window is inside its own destroy signal: delete it once that returns.
  GtkWebWindow* doomed = it->release();
  windows_.erase(it);
  g_idle_add(
      [](gpointer p) {
        delete static_cast<GtkWebWindow*>(p);
        return G_SOURCE_REMOVE;
      },
      doomed);
  if (windows_.empty()) exit(0);
}

std::optional<Monitor> GtkApp::primary_monitor() const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  const double scale = gdk_monitor_get_scale_factor(monitor);
  return Monitor{area.width * scale, area.height * scale, scale};
}

std::vector<Area> GtkApp::monitor_areas() const {
  std::vector<Area> areas;
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0; display && i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle r;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
    areas.push_back({static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
                     static_cast<double>(r.height)});
  }
  return areas;
}

Result<std::string> GtkApp::roaming_data_dir() const {
  const char* dir = g_get_user_config_dir();
  if (!dir || !*dir) return Result<std::string>::failure("no user configuration folder");
  return Result<std::string>::success(dir);
}

Result<std::string> GtkApp::app_data_dir() const {
  auto roaming = roaming_data_dir();
  if (!roaming) return roaming;
  return Result<std::string>::success(roaming.value() + "/" + setup_.context.identifier);
}

Result<std::string> GtkApp::cache_dir() const {
  const char* dir = g_get_user_cache_dir();
  if (!dir || !*dir) return Result<std::string>::failure("no user cache folder");
  return Result<std::string>::success(dir);
}

Result<std::string> GtkApp::downloads_dir() const {
  const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (dir && *dir) return Result<std::string>::success(dir);
  const char* home = g_get_home_dir();
  if (!home || !*home) return Result<std::string>::failure("no download folder");
  return Result<std::string>::success(std::string(home) + "/Downloads");
}

Result<std::string> GtkApp::home_dir() const {
  const char* home = g_get_home_dir();
  if (!home || !*home) return Result<std::string>::failure("no home folder");
  return Result<std::string>::success(home);
}

Status GtkApp::open_external(const std::string& url) { return open_with_default_handler(url); }

void GtkApp::notify(const Notification& notification, std::function<void(Status)> done) {
  show_notification(setup_.context.product_name, notification, std::move(done));
}

void GtkApp::reveal_file(const std::string& path, std::function<void(Status)> done) {
  show_file_in_file_manager(path, std::move(done));
}

Result<std::string> GtkApp::build_tray(TraySpec spec) {
  std::string id = "tray-" + std::to_string(++trays_made_);
  if (std::string why = tray_unavailable(); !why.empty()) {
    // The program goes on without it, as without the activation shortcut;
    // the id stays valid for remove_tray.
    log_line("Failed to build tray icon: " + why + "; continuing without it.");
    trays_.emplace(id, nullptr);
  } else {
    trays_.emplace(id, std::make_unique<GtkTray>(*this, std::move(spec)));
  }
  return Result<std::string>::success(std::move(id));
}

bool GtkApp::remove_tray(std::string_view id) {
  auto it = trays_.find(id);
  if (it == trays_.end()) return false;
  trays_.erase(it);
  return true;
}

Result<Picture> GtkApp::read_picture(const std::string& path) const {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) read = gdk_pixbuf_new_from_file(path.c_str(), &error);
  if (!read) return Result<Picture>::failure(error ? error->message : "the image does not decode");
  g_autoptr(GdkPixbuf) rgba = gdk_pixbuf_add_alpha(read, FALSE, 0, 0, 0);
  Picture picture;
  picture.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(rgba));
  picture.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(rgba));
  const int stride = gdk_pixbuf_get_rowstride(rgba);
  const guint8* pixels = gdk_pixbuf_read_pixels(rgba);
  picture.rgba.reserve(std::size_t{picture.width} * picture.height * 4);
  for (std::uint32_t row = 0; row < picture.height; ++row) {
    const guint8* line = pixels + std::size_t(row) * static_cast<std::size_t>(stride);
    picture.rgba.insert(picture.rgba.end(), line, line + std::size_t{picture.width} * 4);
  }
  return Result<Picture>::success(std::move(picture));
}

Status GtkApp::register_shortcut_handler(ShortcutHandler handler) {
  if (shortcuts_) return Status::failure("a shortcut handler is registered already");
  auto shortcuts = X11Shortcuts::create(*this, std::move(handler));
  if (!shortcuts) return Status::failure(shortcuts.error());
  shortcuts_ = std::move(shortcuts.value());
  return {};
}

Status GtkApp::bind_shortcut(const Shortcut& shortcut) {
  if (!shortcuts_) return Status::failure("no shortcut handler is registered");
  return shortcuts_->bind(shortcut);
}

void GtkApp::run_after(std::chrono::milliseconds delay, std::function<void()> fn) {
  struct Timer {
    GtkApp* app;
    std::function<void()> fn;
    guint id = 0;
  };
  auto* timer = new Timer{this, std::move(fn)};
  timer->id = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer p) {
        auto* t = static_cast<Timer*>(p);
        t->app->timers_.erase(t->id);
        t->fn();
        return G_SOURCE_REMOVE;
      },
      timer, [](gpointer p) { delete static_cast<Timer*>(p); });
  timers_.insert(timer->id);
}

void GtkApp::dispatch(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  auto run = [](gpointer p) {
    (*static_cast<std::function<void()>*>(p))();
    return G_SOURCE_REMOVE;
  };
  auto drop = [](gpointer p) { delete static_cast<std::function<void()>*>(p); };
  // Other threads always queue: before the loop runs nobody owns the main
  // context, and invoking would take it and run the work on their thread.
  if (std::this_thread::get_id() == loop_thread_) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run, task, drop);
  } else {
    g_idle_add_full(G_PRIORITY_DEFAULT, run, task, drop);
  }
}

void GtkApp::exit(int code) {
  exit_code_ = code;
  exit_requested_ = true;
  tell_exit_requested();
  g_main_loop_quit(loop_.get());
  close_print_dialogs();
}

void GtkApp::tell_exit_requested() {
  if (told_exit_requested_) return;
  told_exit_requested_ = true;
  for (auto& plugin : setup_.plugins) plugin->on_exit_requested(*this);
}

// A print dialog runs a loop of its own inside the program's, and so does a
// question it asks (whether to replace the file printed to), inside the
// dialog's: until each has closed, the program's loop cannot end.
void GtkApp::close_print_dialogs() {
  const GType print_dialog = g_type_from_name("GtkPrintUnixDialog");
  if (!print_dialog) return;  // none was ever made
  auto in_print_flow = [print_dialog](GtkWindow* window) {
    for (; window; window = gtk_window_get_transient_for(window))
      if (G_TYPE_CHECK_INSTANCE_TYPE(window, print_dialog)) return true;
    return false;
  };
  std::vector<Owned<GtkWidget>> dialogs;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next)
    if (GTK_IS_DIALOG(l->data) && in_print_flow(GTK_WINDOW(l->data))) dialogs.push_back(take_ref(GTK_WIDGET(l->data)));
  g_list_free(toplevels);
  for (const auto& dialog : dialogs) gtk_dialog_response(GTK_DIALOG(dialog.get()), GTK_RESPONSE_CANCEL);
}

gboolean GtkApp::on_exit_signal(gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  if (app->loop_ended_) return G_SOURCE_CONTINUE;  // already ending
  // Before the hook saves anything: from now on no plug-in starts what the
  // end would cut off (a second launch handed over to a program about to go).
  app->tell_exit_requested();
  if (app->on_run_event_) app->on_run_event_(*app, RunEvent::ExitRequested);
  if (!app->exit_requested_) app->exit(0);
  return G_SOURCE_CONTINUE;
}

int GtkApp::run(RunEventHook on_run_event) {
  for (auto& plugin : setup_.plugins)
    if (auto code = plugin->on_start(*this)) return *code;
  if (on_run_event) on_run_event(*this, RunEvent::Ready);
  // The context's icon is removed again by setup: where none can be shown it
  // is left out without a word, and setup's own tray says it once.
  if (setup_.context.tray && tray_unavailable().empty()) {
    TraySpec tray;
    tray.picture = setup_.context.tray->second;
    trays_.emplace(setup_.context.tray->first, std::make_unique<GtkTray>(*this, std::move(tray)));
  }
  if (setup_.hooks.setup) {
    // Setup runs inside the loop, so that the quit a failure asks for ends it.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer self) {
          auto* app = static_cast<GtkApp*>(self);
          Status status = app->setup_.hooks.setup(*app);
          if (!status) {
            std::fprintf(stderr, "Failed to setup app: %s\n", status.error().c_str());
            std::fflush(stderr);
            app->exit(1);
          }
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }
  // An ordinary request to end (a session ending, a service manager, Ctrl+C
  // in a terminal) ends the program as its own quit does: the window state
  // is saved and downloads leave no partial file. A further request once the
  // loop has ended waits for that clean-up: the signals stay caught until the
  // App is gone, and only then kill again.
  on_run_event_ = on_run_event;
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    signal_sources_.push_back(g_unix_signal_add(signal, on_exit_signal, this));
  // The loop answers them in its turn; threads beside it know at once.
  note_exit_signals_before_the_loop_handles_them();
  // One that came during start-up, while it was only held, is answered once
  // setup has run (setup's idle is of a higher priority).
  if (exit_signal_held()) {
    held_signal_source_ = g_idle_add(
        [](gpointer self) {
          static_cast<GtkApp*>(self)->held_signal_source_ = 0;
          on_exit_signal(self);
          return G_SOURCE_REMOVE;
        },
        this);
  }
  if (!exit_requested_) g_main_loop_run(loop_.get());
  loop_ended_ = true;
  if (on_run_event) on_run_event(*this, RunEvent::Exit);
  for (auto& plugin : setup_.plugins) plugin->on_exit(*this);
  return exit_code_;
}

}  // namespace norv::shell::gtk
