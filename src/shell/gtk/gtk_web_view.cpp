// The web view of a window: its scripts and settings, when it starts to
// composite, its page loads, history, zoom, scripts run in the page, the
// developer tools and printing, and the hooks the program registers on it.
#include "shell/gtk/gtk_window.h"

#include <memory>
#include <string>

#include "assets/local_origin.h"
#include "shell/gtk/gtk_app.h"
#include "shell/page_bridge.h"

namespace norv::shell::gtk {
namespace {

// Every script goes to every frame, so that a same-origin subframe gets the
// same globals as its top document; the scripts say themselves where they act.
void add_script(WebKitUserContentManager* manager, const std::string& source) {
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

void set_feature(WebKitSettings* settings, std::string_view identifier, bool on) {
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (identifier == webkit_feature_get_identifier(feature))
      webkit_settings_set_feature_enabled(settings, feature, on);
  }
}

// How long a shown page that does not move on is painted on the CPU.
constexpr guint kCompositeAfterShowMs = 3000;

}  // namespace

void GtkWebWindow::make_web_view(const WindowSpec& spec, WebKitWebContext* context) {
  // A popup's web view was made by the engine for its opener and runs the
  // opener's page scripts (the engine shares them between related views).
  // Only its window's label and the page configuration differ: both are set
  // again on each of the popup's documents as it commits.
  g_autoptr(WebKitUserContentManager) scripts = nullptr;
  if (spec.popup_view) {
    popup_config_script_ = own_label_script(spec.label);
    if (!spec.page_scripts.empty()) popup_config_script_ += spec.page_scripts.front().source;
  } else {
    scripts = webkit_user_content_manager_new();
    // The bridge internals object comes first: every other script may use it.
    add_script(scripts, bridge_internals_script(spec.label));
    for (const auto& script : spec.page_scripts) add_script(scripts, script.source);
  }

  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  if (!spec.user_agent.empty()) webkit_settings_set_user_agent(settings, spec.user_agent.c_str());
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  // Every window.open reaches the program's popup policy, also one that
  // does not follow a click (a sign-in page after a redirect, say).
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  if (app_.console_to_stdout()) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  if (spec.webgpu) set_feature(settings, "WebGPU", true);
  // With a GPU, pages are composited on it. Without one that GL is Mesa's
  // software renderer, whose composition of a page's layers costs more than
  // all the rest of a frame: a full-window game cost ~60 ms of CPU a frame
  // over four cores, three fifths of it blending layers. Painted on the CPU
  // without compositing, the engine repaints what changed into one picture
  // for the window: ~20 ms a frame over one core, and the game holds 60
  // frames a second on a loaded machine. A 2D canvas is drawn on the CPU:
  // the game's canvas is many small pixel-art copies and rectangles a frame,
  // cheap on the CPU, while on the GPU each is a draw call, copies from
  // other canvases are uploads, and without a GPU every new kind of drawing
  // compiles a shader in the middle of play. A popup is composited all the
  // same: its view shares its opener's web process, and uncomposited there
  // the web process crashed as the popup's first page loaded.
  const bool uncomposited = app_.software_gl() && !spec.popup_view;
  webkit_settings_set_hardware_acceleration_policy(
      settings, uncomposited ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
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
    web_view_ =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", scripts,
                                     "settings", settings, "is-ephemeral", spec.incognito ? TRUE : FALSE, nullptr));
  }
  g_object_set_data(G_OBJECT(web_view_), kWindowKey, this);
}

void GtkWebWindow::connect_web_view_signals() {
  g_signal_connect(web_view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(web_view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(web_view_, "notify::title", G_CALLBACK(on_title), this);
  g_signal_connect(web_view_, "close", G_CALLBACK(on_page_close), this);
  g_signal_connect(web_view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(web_view_, "print", G_CALLBACK(on_page_print), this);
}

void GtkWebWindow::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  // A popup's documents run its opener's page scripts, whose label is the
  // opener's and whose configuration says nothing of a popup: the popup's
  // own are set as a document commits, and again once it has loaded. The
  // engine may report the commit before the new document has run its scripts
  // at document start (the initial blank document's window is kept for a
  // page of its origin), and the opener's configuration then replaced the
  // popup's.
  if ((event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) && !window->popup_config_script_.empty()) {
    const std::string& script = window->popup_config_script_;
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  if (event == WEBKIT_LOAD_COMMITTED) window->page_committed();
  if (event == WEBKIT_LOAD_STARTED && window->shown_once_) window->start_compositing();
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  PageLoad load{uri ? uri : "", event == WEBKIT_LOAD_FINISHED};
  if (const auto& hook = window->app_.hooks().page_load) hook(window->app_, *window, load);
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

Status GtkWebWindow::on_process_failed(std::function<void(ProcessFailure)> handler) {
  process_failed_ = std::move(handler);
  return {};
}

Status GtkWebWindow::on_close_requested(std::function<void()> handler) {
  page_close_ = std::move(handler);
  return {};
}

void GtkWebWindow::navigate(const std::string& url) { load(WebAddress::url(url)); }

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

void GtkWebWindow::evaluate_script(std::string script, std::function<void(Result<std::string>)> done) {
  auto* callback = new std::function<void(Result<std::string>)>(std::move(done));
  webkit_web_view_evaluate_javascript(
      web_view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(Result<std::string>)>> done(
            static_cast<std::function<void(Result<std::string>)>*>(data));
        g_autoptr(GError) error = nullptr;
        g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          const std::string text = error ? error->message : "script failed";
          if (*done) (*done)(Result<std::string>::failure(text));
          return;
        }
        g_autofree gchar* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        const std::string text = json ? json : "null";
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

void GtkWebWindow::hold_print_dialog(WebKitPrintOperation* operation) {
  *print_dialog_open_ = true;
  g_object_weak_ref(
      G_OBJECT(operation),
      [](gpointer data, GObject*) {
        std::unique_ptr<std::shared_ptr<bool>> open(static_cast<std::shared_ptr<bool>*>(data));
        **open = false;
      },
      new std::shared_ptr<bool>(print_dialog_open_));
}

// A page's window.print(): the engine shows the dialog (for the frame that
// asked) once this returns FALSE. Each dialog runs a loop of its own, so a
// page that printed while one was open stacked dialogs without end, and one
// opened once the program was ending (a print right after a quit, in the
// same turn of the loop) kept it running.
gboolean GtkWebWindow::on_page_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (*window->print_dialog_open_ || window->app_.ending()) return TRUE;
  window->hold_print_dialog(operation);
  return FALSE;
}

void GtkWebWindow::print(const std::function<void(Status)>& answer) {
  if (!window_) return answer(Status::failure("the window is closed"));
  if (app_.ending()) return answer(Status::failure("The program is ending"));
  if (*print_dialog_open_) return answer(Status::failure("A print dialog is already open"));
  answer({});
  g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(web_view_);
  hold_print_dialog(operation);
  webkit_print_operation_run_dialog(operation, window_);
}

}  // namespace norv::shell::gtk
