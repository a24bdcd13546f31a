// Until the web view's first frame GTK draws the window's own background, and
// under a page that paints none the engine draws the web view's: both take
// the colour the page reports as each top document is parsed, so a window
// never opens on the theme's colour.
#include <string>

#include "inject/scripts.h"
#include "shell/gtk/gtk_window.h"

namespace norv::shell::gtk {
namespace {

// The page's background colour is kept and reported from a script world of
// the shell's own (inject/page_background.js): pages can neither see nor
// call it.
constexpr const char* kShellWorld = "norv-shell";
constexpr const char* kBackgroundHandler = "pageBackground";
// The colour the script kept for the view's current document, if it has run
// there: a document that kept the window of the one before it (a popup's
// first blank page) does not answer with that one's.
constexpr const char* kAskBackground =
    "globalThis.pageBackground && pageBackground.page === document "
    "? { colour: pageBackground.colour, opaque: pageBackground.opaque } : null";
// A document that has not reported a background of its own (one still
// loading, one that never finishes, a new window's empty first page that
// its opener writes into) is drawn as the engine draws a page without one.
constexpr GdkRGBA kEngineWhite{1, 1, 1, 1};
constexpr GdkRGBA kDark{0, 0, 0, 1};

}  // namespace

void GtkWebWindow::follow_page_background(const WindowSpec& spec) {
  dark_first_page_ = spec.dark_until_first_page;
  background_.reset(gtk_css_provider_new());
  take_background(dark_first_page_ ? kDark : kEngineWhite, true);
  GtkStyleProvider* provider = GTK_STYLE_PROVIDER(background_.get());
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), provider,
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(web_view_)), provider,
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // A popup's view shares its opener's content manager, which already runs
  // the script and carries the handler; every window on that manager hears
  // every report, and none says whose page made it.
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(web_view_);
  g_signal_connect(manager, (std::string("script-message-received::") + kBackgroundHandler).c_str(),
                   G_CALLBACK(on_page_reported), this);
  if (spec.popup_view) return;
  webkit_user_content_manager_register_script_message_handler_in_world(manager, kBackgroundHandler, kShellWorld);
  const std::string source(inject::script("page_background.js"));
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kShellWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
}

// Some page on the content manager reported: the window asks its own page,
// as a popup and its opener may show the same address. The answer counts for
// the document it was asked of only.
void GtkWebWindow::on_page_reported(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  webkit_web_view_evaluate_javascript(window->web_view_, kAskBackground, -1, kShellWorld, nullptr, nullptr,
                                      on_page_background, GUINT_TO_POINTER(window->documents_));
}

void GtkWebWindow::on_page_background(GObject* view, GAsyncResult* result, gpointer document) {
  // A view whose page went (its process ended, its window closed) answers
  // nothing, and its window has no background left to take.
  g_autoptr(JSCValue) answer = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  GtkWebWindow* window = from_web_view(WEBKIT_WEB_VIEW(view));
  if (!window || window->documents_ != GPOINTER_TO_UINT(document)) return;
  if (!answer || !jsc_value_is_object(answer)) return;
  g_autoptr(JSCValue) reported = jsc_value_object_get_property(answer, "colour");
  g_autoptr(JSCValue) opaque = jsc_value_object_get_property(answer, "opaque");
  if (!jsc_value_is_string(reported) || !jsc_value_is_boolean(opaque)) return;
  g_autofree gchar* text = jsc_value_to_string(reported);
  GdkRGBA colour{};
  if (!gdk_rgba_parse(&colour, text)) return;
  window->take_background(colour, jsc_value_to_boolean(opaque));
}

// Each new document is drawn white until it reports a background of its own,
// whatever the one before it reported; a window that starts dark stays dark
// through its first document.
void GtkWebWindow::page_committed() {
  ++documents_;
  if (dark_first_page_) {
    dark_first_page_ = false;
    return;
  }
  take_background(kEngineWhite, true);
}

// The window shows the colour the page shows. The engine draws the page's
// background over the web view's, as it does the whole page where it paints
// none: a see-through one is drawn over the engine's white, as in any view.
void GtkWebWindow::take_background(const GdkRGBA& colour, bool opaque) {
  g_autofree gchar* css_colour = gdk_rgba_to_string(&colour);
  const std::string css = std::string("* { background-color: ") + css_colour + "; }";
  gtk_css_provider_load_from_data(background_.get(), css.c_str(), -1, nullptr);
  webkit_web_view_set_background_color(web_view_, opaque ? &colour : &kEngineWhite);
}

}  // namespace norv::shell::gtk
