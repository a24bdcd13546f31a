#include "shell/gtk/gtk_window.h"

#include <libsoup/soup.h>

#include <cmath>
#include <memory>
#include <string>

#include "assets/local_origin.h"
#include "shell/gtk/gtk_app.h"
#include "shell/page_bridge.h"

namespace norv::shell::gtk {
namespace {

constexpr const char* kWindowKey = "norv-window";

// Every script goes to every frame, so that a same-origin subframe gets the
// same globals as its top document; the scripts say themselves where they act.
void add_script(WebKitUserContentManager* manager, const std::string& source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void set_feature(WebKitSettings* settings, std::string_view identifier, bool on) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature)) webkit_settings_set_feature_enabled(settings, feature, on);
  }
  webkit_feature_list_unref(features);
}

// The frame benchmark compares these two settings in the real window:
// NORV_BENCH_CANVAS_ACCELERATION=on|off and NORV_BENCH_COMPOSITING=always|never
// override the defaults above; anything else leaves them.
std::string env_text(const char* name) {
  const char* value = g_getenv(name);
  return value ? value : "";
}

void apply_bench_overrides(WebKitSettings* settings) {
  const std::string canvas = env_text("NORV_BENCH_CANVAS_ACCELERATION");
  if (canvas == "on" || canvas == "off") webkit_settings_set_enable_2d_canvas_acceleration(settings, canvas == "on");
  const std::string compositing = env_text("NORV_BENCH_COMPOSITING");
  if (compositing == "always") webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  if (compositing == "never") webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

// How long a shown page that does not move on is painted on the CPU.
constexpr guint kCompositeAfterShowMs = 3000;

int whole(double v) { return std::max(1, static_cast<int>(std::lround(v))); }

// Reports the colour the page paints under everything, as the document has
// been parsed, so it is known when the first load finishes and the window is
// shown. It runs in a world of its own: pages can neither see nor call it.
constexpr const char* kShellWorld = "norv-shell";
constexpr const char* kBackgroundHandler = "pageBackground";
constexpr const char* kBackgroundScript = R"((() => {
  const clear = (colour) => !colour || colour === 'transparent' || /^rgba\(.*,\s*0\)$/.test(colour);
  const colours = [document.documentElement, document.body].map((e) => e ? getComputedStyle(e).backgroundColor : '');
  window.webkit.messageHandlers.pageBackground.postMessage(colours.find((c) => !clear(c)) || 'rgb(255, 255, 255)');
})();)";

}  // namespace

GtkWebWindow::GtkWebWindow(GtkApp& app, const WindowSpec& spec, WebKitWebContext* context)
    : app_(app), label_(spec.label), new_window_hook_(spec.on_new_window), title_hook_(spec.on_title_changed) {
  // A popup's web view was made by the engine for its opener and runs the
  // opener's page scripts (the engine shares them between related views).
  // Only the page configuration differs: it is set again on each of the
  // popup's documents as it commits.
  WebKitUserContentManager* scripts = nullptr;
  if (spec.popup_view) {
    if (!spec.page_scripts.empty()) popup_config_script_ = spec.page_scripts.front().source;
  } else {
    scripts = webkit_user_content_manager_new();
    // The bridge internals object comes first: every other script may use it.
    add_script(scripts, bridge_internals_script(spec.label));
    for (const auto& script : spec.page_scripts) add_script(scripts, script.source);
  }

  WebKitSettings* settings = webkit_settings_new();
  if (!spec.user_agent.empty()) webkit_settings_set_user_agent(settings, spec.user_agent.c_str());
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  // Every window.open reaches the program's popup policy, also one that
  // does not follow a click (a sign-in page after a redirect, say).
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  if (app.console_to_stdout()) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  if (spec.webgpu) set_feature(settings, "WebGPU", true);
  // Pages are composited on the GPU (or Mesa's software renderer without
  // one): turning that off paints every frame of the whole page on the CPU and
  // costs more than it saves. A 2D canvas is drawn on the CPU: the game's
  // canvas is many small pixel-art copies and rectangles a frame, cheap on
  // the CPU, while on the GPU each is a draw call, copies from other canvases
  // are uploads, and without a GPU every new kind of drawing compiles a shader
  // in the middle of play.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
  apply_bench_overrides(settings);
  // Until its first show a window is hidden and its page is not drawn; a
  // composited page's first frame after the show then waits for the
  // compositor to start (a third of a second here, seconds on a busy machine
  // without a GPU), while a page painted on the CPU shows at once.
  // A web view switched to compositing after it was made scrolls the
  // scrollable boxes of every later page on the engine's scrolling thread,
  // but never moves their pictures: the player's wheel, keys and scroll bar
  // moved the position and the box stayed drawn as it was. Such a view
  // scrolls boxes on the page's thread, which repaints them as it scrolls.
  const WebKitHardwareAccelerationPolicy policy = webkit_settings_get_hardware_acceleration_policy(settings);
  if (!spec.visible && policy != WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER) {
    compositing_later_ = policy;
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    set_feature(settings, "AsyncOverflowScrolling", false);
  }

  if (spec.popup_view) {
    web_view_ = spec.popup_view->view();
    webkit_web_view_set_settings(web_view_, settings);
  } else {
    web_view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                             scripts, "settings", settings, "is-ephemeral",
                                             spec.incognito ? TRUE : FALSE, nullptr));
    g_object_unref(scripts);
  }
  g_object_unref(settings);
  g_object_set_data(G_OBJECT(web_view_), kWindowKey, this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, spec.title.c_str());
  gtk_window_set_default_size(window_, whole(spec.inner_size.width), whole(spec.inner_size.height));
  gtk_window_set_resizable(window_, spec.resizable);
  gtk_window_set_keep_above(window_, spec.always_on_top);
  gtk_window_set_decorated(window_, spec.decorations);
  if (spec.min_inner_size) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(spec.min_inner_size->width));
    hints.min_height = static_cast<int>(std::lround(spec.min_inner_size->height));
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (spec.position) gtk_window_move(window_, static_cast<int>(spec.position->x), static_cast<int>(spec.position->y));
  if (spec.maximized) gtk_window_maximize(window_);
  if (spec.fullscreen) gtk_window_fullscreen(window_);
  if (spec.theme == Theme::Dark)
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  if (!app.context().window_icons.empty()) set_icon(app.context().window_icons);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  gtk_widget_show(GTK_WIDGET(web_view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  // However it comes on screen (shown, presented, raised from the tray).
  g_signal_connect_swapped(window_, "map", G_CALLBACK(+[](GtkWebWindow* window) { window->composite_after_first_show(); }),
                           this);
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(web_view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(web_view_, "notify::title", G_CALLBACK(on_title), this);
  g_signal_connect(web_view_, "close", G_CALLBACK(on_page_close), this);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  follow_page_background();
}

void GtkWebWindow::follow_page_background() {
  background_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(background_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(web_view_)), GTK_STYLE_PROVIDER(background_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(web_view_);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kBackgroundHandler, kShellWorld);
  g_signal_connect(manager, (std::string("script-message-received::") + kBackgroundHandler).c_str(),
                   G_CALLBACK(on_page_background), this);
  WebKitUserScript* script =
      webkit_user_script_new_for_world(kBackgroundScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kShellWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void GtkWebWindow::on_page_background(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  GdkRGBA colour{};
  const bool parsed = gdk_rgba_parse(&colour, text);
  g_free(text);
  if (!parsed) return;
  colour.alpha = 1;
  gchar* css_colour = gdk_rgba_to_string(&colour);
  const std::string css = std::string("* { background-color: ") + css_colour + "; }";
  g_free(css_colour);
  gtk_css_provider_load_from_data(window->background_, css.c_str(), -1, nullptr);
}

void GtkWebWindow::start(const WindowSpec& spec) {
  // A popup's opener loads its page into it.
  if (!spec.popup_view) load(spec.address);
  if (spec.visible) show();
}

GtkWebWindow::~GtkWebWindow() {
  if (settle_source_) g_source_remove(settle_source_);
  if (compositing_source_) g_source_remove(compositing_source_);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(web_view_, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(web_view_), this);
    g_object_set_data(G_OBJECT(web_view_), kWindowKey, nullptr);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
  g_clear_object(&background_);
}

GtkWebWindow* GtkWebWindow::from_web_view(WebKitWebView* view) {
  return static_cast<GtkWebWindow*>(g_object_get_data(G_OBJECT(view), kWindowKey));
}

gboolean GtkWebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  window->close_pending_ = false;
  WindowEvent event(WindowEvent::Kind::CloseRequested);
  window->app_.window_event(*window, event);
  return event.close_prevented();
}

void GtkWebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (window->settle_source_) g_source_remove(window->settle_source_);
  window->settle_source_ = 0;
  if (window->compositing_source_) g_source_remove(window->compositing_source_);
  window->compositing_source_ = 0;
  WindowEvent event(WindowEvent::Kind::Destroyed);
  window->app_.window_event(*window, event);
  g_signal_handlers_disconnect_by_data(window->window_, window);
  g_signal_handlers_disconnect_by_data(window->web_view_, window);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(window->web_view_), window);
  g_object_set_data(G_OBJECT(window->web_view_), kWindowKey, nullptr);
  window->window_ = nullptr;
  window->app_.window_destroyed(window);
}

gboolean GtkWebWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  window->state_ = event->new_window_state;
  window->report_change_when_settled();
  return FALSE;
}

gboolean GtkWebWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  static_cast<GtkWebWindow*>(self)->report_change_when_settled();
  return FALSE;
}

void GtkWebWindow::report_change_when_settled() {
  if (settle_source_) return;
  settle_source_ = g_idle_add(
      [](gpointer self) {
        auto* window = static_cast<GtkWebWindow*>(self);
        window->settle_source_ = 0;
        window->report_settled_change();
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkWebWindow::report_settled_change() {
  if (!window_) return;
  const Point position = outer_position();
  const Size size = inner_size();
  const bool moved = position.x != reported_position_.x || position.y != reported_position_.y;
  const bool resized = size.width != reported_size_.width || size.height != reported_size_.height ||
                       state_ != reported_state_;
  reported_position_ = position;
  reported_size_ = size;
  reported_state_ = state_;
  if (moved) {
    WindowEvent event(WindowEvent::Kind::Moved);
    app_.window_event(*this, event);
  }
  if (resized && window_) {
    WindowEvent event(WindowEvent::Kind::Resized);
    app_.window_event(*this, event);
  }
}

void GtkWebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (event == WEBKIT_LOAD_COMMITTED && !window->popup_config_script_.empty()) {
    const std::string& script = window->popup_config_script_;
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  if (event == WEBKIT_LOAD_STARTED && window->shown_once_) window->start_compositing();
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  PageLoad load{uri ? uri : "", event == WEBKIT_LOAD_FINISHED};
  if (const auto& hook = window->app_.hooks().page_load) hook(window->app_, *window, load);
}

namespace {

// What the new-window hook needs until the engine says the popup is ready.
struct PendingPopup {
  GtkApp* app;
  std::string opener;
  NewWindowHook hook;
  std::string url;
  // The size and position the page named. The engine applies them to the
  // new view's window properties while it creates it, before the loop turns
  // again; later changes are its own defaults (the opener's size).
  std::optional<GdkRectangle> features;
  bool created = false;
};
using PendingPtr = std::shared_ptr<PendingPopup>;

void delete_pending(gpointer p, GClosure*) { delete static_cast<PendingPtr*>(p); }

void popup_geometry(WebKitWindowProperties* properties, GParamSpec*, gpointer data) {
  PendingPopup& pending = **static_cast<PendingPtr*>(data);
  if (pending.created) return;
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(properties, &geometry);
  pending.features = geometry;
}

void popup_ready(WebKitWebView* view, gpointer data) {
  PendingPtr pending = *static_cast<PendingPtr*>(data);
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(popup_ready), data);
  g_signal_handlers_disconnect_matched(webkit_web_view_get_window_properties(view), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                       reinterpret_cast<gpointer>(popup_geometry), nullptr);
  NewWindowRequest request;
  request.url = pending->url;
  if (const auto& g = pending->features) {
    if (g->width > 0 && g->height > 0) request.size = Size{double(g->width), double(g->height)};
    if (g->x != 0 || g->y != 0) request.position = Point{double(g->x), double(g->y)};
  }
  request.view = std::make_shared<PopupView>(view);
  Window* opener = pending->app->window(pending->opener);
  Window* popup = opener ? pending->hook(*pending->app, *opener, request) : nullptr;
  // Refused: the page's popup closes at once, and no window stands for it.
  if (!popup) gtk_widget_destroy(GTK_WIDGET(view));
}

}  // namespace

GtkWidget* GtkWebWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (!window->new_window_hook_) return nullptr;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // The window features are known only once the engine calls the popup
  // ready; the hook decides then. A related view runs its opener's page
  // scripts: the engine gives it the opener's script set.
  GtkWidget* popup = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, nullptr));
  auto pending = std::make_shared<PendingPopup>(
      PendingPopup{&window->app_, window->label_, window->new_window_hook_, uri && *uri ? uri : "about:blank", std::nullopt, false});
  g_signal_connect_data(webkit_web_view_get_window_properties(WEBKIT_WEB_VIEW(popup)), "notify::geometry",
                        G_CALLBACK(popup_geometry), new PendingPtr(pending), delete_pending, GConnectFlags(0));
  g_idle_add_full(
      G_PRIORITY_HIGH, [](gpointer p) { (*static_cast<PendingPtr*>(p))->created = true; return G_SOURCE_REMOVE; },
      new PendingPtr(pending), [](gpointer p) { delete static_cast<PendingPtr*>(p); });
  g_signal_connect_data(popup, "ready-to-show", G_CALLBACK(popup_ready), new PendingPtr(pending), delete_pending,
                        GConnectFlags(0));
  return popup;
}

void GtkWebWindow::on_title(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (!window->title_hook_) return;
  const char* title = webkit_web_view_get_title(view);
  window->title_hook_(*window, title ? title : "");
}

void GtkWebWindow::on_page_close(WebKitWebView*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (window->page_close_) window->page_close_();
}

void GtkWebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (!window->process_failed_) return;
  // A crash, a kill or the memory limit: the page's process exited; an end
  // the program asked for is something else.
  const ProcessFailure failure =
      reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? ProcessFailure::Other : ProcessFailure::RendererExited;
  auto handler = window->process_failed_;
  handler(failure);
}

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

Status GtkWebWindow::with_web_view(const std::function<void(WebViewAccess&)>& hook) {
  if (!window_ || !web_view_) return Status::failure("the window is closed");
  hook(*this);
  return {};
}

Status GtkWebWindow::set_password_autosave(bool on) {
  password_autosave_ = on;
  // WebKitGTK keeps no passwords of its own: "off" is what it does anyway.
  if (on) return Status::failure("this web view has no password store, so it cannot save passwords");
  return {};
}

Status GtkWebWindow::on_download(DownloadHandler handler) {
  download_handler_ = std::move(handler);
  return {};
}

Status GtkWebWindow::on_process_failed(std::function<void(ProcessFailure)> handler) {
  process_failed_ = std::move(handler);
  return {};
}

Status GtkWebWindow::on_close_requested(std::function<void()> handler) {
  page_close_ = std::move(handler);
  return {};
}

void GtkWebWindow::navigate(const std::string& url) { load(WebAddress::url(url)); }

Status GtkWebWindow::set_title(const std::string& title) {
  if (!window_) return Status::failure("the window is closed");
  gtk_window_set_title(window_, title.c_str());
  return {};
}

void GtkWebWindow::show() {
  if (window_) gtk_widget_show(GTK_WIDGET(window_));
}

void GtkWebWindow::composite_after_first_show() {
  if (shown_once_ || !compositing_later_) return;
  shown_once_ = true;
  // The next page starts composited; one that stays is switched once its
  // first frames are out.
  compositing_source_ = g_timeout_add(
      kCompositeAfterShowMs,
      [](gpointer self) -> gboolean {
        auto* window = static_cast<GtkWebWindow*>(self);
        window->compositing_source_ = 0;
        window->start_compositing();
        return G_SOURCE_REMOVE;
      },
      this);
}

void GtkWebWindow::start_compositing() {
  if (!compositing_later_ || !web_view_) return;
  if (compositing_source_) g_source_remove(compositing_source_);
  compositing_source_ = 0;
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(web_view_), *compositing_later_);
  compositing_later_.reset();
}
void GtkWebWindow::hide() {
  if (window_) gtk_widget_hide(GTK_WIDGET(window_));
}
void GtkWebWindow::set_focus() {
  if (window_) gtk_window_present(window_);
}
void GtkWebWindow::minimize() {
  if (window_) gtk_window_iconify(window_);
}
void GtkWebWindow::unminimize() {
  if (window_) gtk_window_deiconify(window_);
}
void GtkWebWindow::maximize() {
  if (window_) gtk_window_maximize(window_);
}
void GtkWebWindow::unmaximize() {
  if (window_) gtk_window_unmaximize(window_);
}
void GtkWebWindow::toggle_maximize() {
  if (is_maximized()) unmaximize();
  else maximize();
}
void GtkWebWindow::set_fullscreen(bool on) {
  if (!window_) return;
  if (on) gtk_window_fullscreen(window_);
  else gtk_window_unfullscreen(window_);
}
void GtkWebWindow::set_resizable(bool on) {
  if (window_) gtk_window_set_resizable(window_, on);
}

void GtkWebWindow::start_dragging() {
  if (!window_) return;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window_)));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

void GtkWebWindow::close() {
  // GTK queues a delete event for each call but keeps only the last one's
  // source: a second call before the first is delivered would be sent to a
  // window the first has destroyed (a page's Quit asks twice).
  if (!window_ || close_pending_ || !gtk_widget_get_realized(GTK_WIDGET(window_))) return;
  close_pending_ = true;
  gtk_window_close(window_);
}

bool GtkWebWindow::is_visible() const { return window_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }
bool GtkWebWindow::is_minimized() const { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
bool GtkWebWindow::is_maximized() const {
  return window_ && ((state_ & GDK_WINDOW_STATE_MAXIMIZED) || gtk_window_is_maximized(window_));
}
bool GtkWebWindow::is_fullscreen() const { return state_ & GDK_WINDOW_STATE_FULLSCREEN; }

Theme GtkWebWindow::theme() const {
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  const bool dark = prefer_dark || (name && g_strrstr(name, "-dark"));
  g_free(name);
  return dark ? Theme::Dark : Theme::Light;
}

Size GtkWebWindow::inner_size() const {
  int w = 0, h = 0;
  if (window_) gtk_window_get_size(window_, &w, &h);
  return {static_cast<double>(w), static_cast<double>(h)};
}
void GtkWebWindow::set_inner_size(Size size) {
  if (!window_) return;
  gtk_window_resize(window_, whole(size.width), whole(size.height));
}
Point GtkWebWindow::outer_position() const {
  // A hidden window has no place on the desktop; it is where it was last seen.
  if (window_ && !gtk_widget_get_visible(GTK_WIDGET(window_))) return reported_position_;
  int x = 0, y = 0;
  if (window_) gtk_window_get_position(window_, &x, &y);
  return {static_cast<double>(x), static_cast<double>(y)};
}
void GtkWebWindow::set_outer_position(Point position) {
  if (window_) gtk_window_move(window_, static_cast<int>(position.x), static_cast<int>(position.y));
}
bool GtkWebWindow::has_decorations() const { return window_ && gtk_window_get_decorated(window_); }
void GtkWebWindow::set_decorations(bool on) {
  if (window_) gtk_window_set_decorated(window_, on);
}

Status GtkWebWindow::set_icon(const std::vector<std::string_view>& png_images) {
  if (!window_) return Status::failure("the window is closed");
  GList* icons = app_.decoded_icons(png_images);
  if (!icons) return Status::failure("no icon image could be decoded");
  gtk_window_set_icon_list(window_, icons);
  return {};
}

std::optional<std::string> GtkWebWindow::current_url() const {
  const char* uri = web_view_ ? webkit_web_view_get_uri(web_view_) : nullptr;
  if (!uri || !*uri) return std::nullopt;
  return std::string(uri);
}

void GtkWebWindow::load(const WebAddress& address) {
  std::string uri = address.kind == WebAddress::Kind::Url ? address.text : local_asset_url(address.text);
  webkit_web_view_load_uri(web_view_, uri.c_str());
}

Status GtkWebWindow::reload() {
  if (!window_) return Status::failure("the window is closed");
  webkit_web_view_reload(web_view_);
  return {};
}

Status GtkWebWindow::step_history(bool back) {
  if (!window_) return Status::failure("the window is closed");
  // Like the browser's own buttons: a step that is not there does nothing.
  if (back) webkit_web_view_go_back(web_view_);
  else webkit_web_view_go_forward(web_view_);
  return {};
}

Status GtkWebWindow::set_zoom(double factor) {
  if (!window_) return Status::failure("the window is closed");
  webkit_web_view_set_zoom_level(web_view_, factor);
  return {};
}

void GtkWebWindow::set_theme(Theme theme) {
  // Pages follow the application's dark preference, one setting for every window.
  if (theme == Theme::System) return;
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", theme == Theme::Dark, nullptr);
}

Status GtkWebWindow::set_badge_count(std::optional<std::int64_t> count) {
  if (!window_) return Status::failure("the window is closed");
  badge_count_ = count;
  return {};
}

void GtkWebWindow::cookies_for(const std::string& url, std::function<void(Result<std::vector<Cookie>>)> done) {
  using Done = std::function<void(Result<std::vector<Cookie>>)>;
  // The web view's own store: a private web view has cookies of its own.
  WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(web_view_);
  WebKitCookieManager* manager = webkit_website_data_manager_get_cookie_manager(data);
  webkit_cookie_manager_get_cookies(
      manager, url.c_str(), nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        GError* error = nullptr;
        GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        if (error) {
          std::string text = error->message;
          g_error_free(error);
          (*done)(Result<std::vector<Cookie>>::failure(text));
          return;
        }
        std::vector<Cookie> cookies;
        for (GList* item = list; item; item = item->next) {
          auto* cookie = static_cast<SoupCookie*>(item->data);
          cookies.push_back({soup_cookie_get_name(cookie), soup_cookie_get_value(cookie)});
        }
        g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        (*done)(Result<std::vector<Cookie>>::success(std::move(cookies)));
      },
      new Done(std::move(done)));
}

void GtkWebWindow::evaluate_script(std::string script, std::function<void(Result<std::string>)> done) {
  auto* callback = new std::function<void(Result<std::string>)>(std::move(done));
  webkit_web_view_evaluate_javascript(
      web_view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(Result<std::string>)>> done(
            static_cast<std::function<void(Result<std::string>)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          std::string text = error ? error->message : "script failed";
          if (error) g_error_free(error);
          if (*done) (*done)(Result<std::string>::failure(text));
          return;
        }
        gchar* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        std::string text = json ? json : "null";
        g_free(json);
        g_object_unref(value);
        if (*done) (*done)(Result<std::string>::success(text));
      },
      callback);
}

void GtkWebWindow::open_devtools() {
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(web_view_);
  if (devtools_open_) webkit_web_inspector_close(inspector);
  else webkit_web_inspector_show(inspector);
  devtools_open_ = !devtools_open_;
}

void GtkWebWindow::print() {
  WebKitPrintOperation* operation = webkit_print_operation_new(web_view_);
  webkit_print_operation_run_dialog(operation, window_);
  g_object_unref(operation);
}

}  // namespace norv::shell::gtk
