// Until the web view's first frame GTK draws the window's own background, and
// under a page that paints none the engine draws the web view's: both take
// the colour the page reports as each top document is parsed, so a window
// never opens on the theme's colour.
#include <string>

#include "inject/scripts.h"
#include "shell/gtk/gtk_window.h"

namespace norv::shell::gtk {
namespace {

// The page's background colour is reported from a script world of the
// shell's own (inject/page_background.js): pages can neither see nor call it.
constexpr const char* kShellWorld = "norv-shell";
constexpr const char* kBackgroundHandler = "pageBackground";
// A document that has not reported a background of its own (one still
// loading, one that never finishes, a new window's empty first page that
// its opener writes into) is drawn as the engine draws a page without one.
constexpr GdkRGBA kEngineWhite{1, 1, 1, 1};
constexpr GdkRGBA kDark{0, 0, 0, 1};

}  // namespace

void GtkWebWindow::follow_page_background(const WindowSpec& spec) {
  dark_first_page_ = spec.dark_until_first_page;
  background_.reset(gtk_css_provider_new());
  take_background(dark_first_page_ ? kDark : kEngineWhite);
  GtkStyleProvider* provider = GTK_STYLE_PROVIDER(background_.get());
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), provider,
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(web_view_)), provider,
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // A popup's view shares its opener's content manager, which already runs
  // the script and carries the handler; every window on that manager hears
  // every report and takes only its own page's.
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(web_view_);
  g_signal_connect(manager, (std::string("script-message-received::") + kBackgroundHandler).c_str(),
                   G_CALLBACK(on_page_background), this);
  if (spec.popup_view) return;
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kBackgroundHandler, kShellWorld);
  const std::string source(inject::script("page_background.js"));
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kShellWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

void GtkWebWindow::on_page_background(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_object(value)) return;
  g_autoptr(JSCValue) address = jsc_value_object_get_property(value, "address");
  g_autoptr(JSCValue) reported = jsc_value_object_get_property(value, "colour");
  if (!jsc_value_is_string(address) || !jsc_value_is_string(reported)) return;
  // Another window's page: a popup and its opener hear each other's reports.
  g_autofree gchar* page = jsc_value_to_string(address);
  const gchar* own = webkit_web_view_get_uri(window->web_view_);
  if (!own || std::string(own) != page) return;
  g_autofree gchar* text = jsc_value_to_string(reported);
  GdkRGBA colour{};
  if (!gdk_rgba_parse(&colour, text)) return;
  colour.alpha = 1;
  window->take_background(colour);
}

// Each new document is drawn white until it reports a background of its own,
// whatever the one before it reported; a window that starts dark stays dark
// through its first document.
void GtkWebWindow::page_committed() {
  if (dark_first_page_) {
    dark_first_page_ = false;
    return;
  }
  take_background(kEngineWhite);
}

// The page's background under a page that paints none is the engine's own:
// it takes the colour too, which is the page's or, for a page without one,
// white, as the page would be drawn anyway.
void GtkWebWindow::take_background(const GdkRGBA& colour) {
  g_autofree gchar* css_colour = gdk_rgba_to_string(&colour);
  const std::string css = std::string("* { background-color: ") + css_colour + "; }";
  gtk_css_provider_load_from_data(background_.get(), css.c_str(), -1, nullptr);
  webkit_web_view_set_background_color(web_view_, &colour);
}

}  // namespace norv::shell::gtk
