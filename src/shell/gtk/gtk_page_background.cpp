// Until the web view's first frame GTK draws the window's own background: it
// takes the colour the page reports as each top document is parsed, so a
// window never opens on the theme's colour.
#include <string>

#include "inject/scripts.h"
#include "shell/gtk/gtk_window.h"

namespace norv::shell::gtk {
namespace {

// The page's background colour is reported from a script world of the
// shell's own (inject/page_background.js): pages can neither see nor call it.
constexpr const char* kShellWorld = "norv-shell";
constexpr const char* kBackgroundHandler = "pageBackground";
// Until its page has reported a colour, the window and its web view are
// drawn in the colour of the program's first page, the intro's black:
// start-up shows the main window 3 s after setup however far its first load
// has come, and on a busy machine that is before the page is parsed, when
// the theme's near-white, or the engine's white, would flash before the
// dark intro.
constexpr GdkRGBA kColourBeforePage{0, 0, 0, 1};

}  // namespace

void GtkWebWindow::follow_page_background() {
  background_.reset(gtk_css_provider_new());
  take_background(kColourBeforePage);
  GtkStyleProvider* provider = GTK_STYLE_PROVIDER(background_.get());
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), provider,
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(web_view_)), provider,
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(web_view_);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kBackgroundHandler, kShellWorld);
  g_signal_connect(manager, (std::string("script-message-received::") + kBackgroundHandler).c_str(),
                   G_CALLBACK(on_page_background), this);
  const std::string source(inject::script("page_background.js"));
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kShellWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

void GtkWebWindow::on_page_background(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  g_autofree gchar* text = jsc_value_to_string(value);
  GdkRGBA colour{};
  if (!gdk_rgba_parse(&colour, text)) return;
  colour.alpha = 1;
  window->take_background(colour);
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
