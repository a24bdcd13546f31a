// A page's popups: the engine makes a related view at once and names the
// window features later; the program's new-window hook decides then.
#include "shell/gtk/gtk_popups.h"

#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/gtk_app.h"
#include "shell/gtk/gtk_window.h"

namespace norv::shell::gtk {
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
  std::shared_ptr<std::size_t> held;
};
using PendingPtr = std::shared_ptr<PendingPopup>;

void delete_pending(gpointer p, GClosure*) { delete static_cast<PendingPtr*>(p); }

// A place among the popups a window holds, taken as the engine makes the
// popup's view and given back once when the view is destroyed: refused, or
// its window closed.
struct HeldPlace {
  std::shared_ptr<std::size_t> held;
};
void give_back_place(GtkWidget*, gpointer p) {
  auto& place = *static_cast<HeldPlace*>(p);
  if (!place.held) return;
  --*place.held;
  place.held.reset();
}
void delete_place(gpointer p, GClosure*) { delete static_cast<HeldPlace*>(p); }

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
  request.view = std::make_shared<PopupView>(view, pending->held);
  Window* opener = pending->app->window(pending->opener);
  Window* popup = opener ? pending->hook(*pending->app, *opener, request) : nullptr;
  // Refused: the page's popup closes at once, and no window stands for it.
  if (!popup) gtk_widget_destroy(GTK_WIDGET(view));
}

}  // namespace

GtkWidget* GtkWebWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  if (!window->new_window_hook_) return nullptr;
  // Refused before anything is made, so that the page's window.open gets
  // no window: past its bound a page cannot fill memory with popups.
  if (window->popup_gate_ && !window->popup_gate_(*window->popups_held_)) return nullptr;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  // The window features are known only once the engine calls the popup
  // ready; the hook decides then. A related view runs its opener's page
  // scripts, and its pages' script messages reach its opener's content
  // manager: the view is given that manager, so that it names the one its
  // pages use.
  GtkWidget* popup = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, "user-content-manager",
                                             webkit_web_view_get_user_content_manager(view), nullptr));
  ++*window->popups_held_;
  g_signal_connect_data(popup, "destroy", G_CALLBACK(give_back_place), new HeldPlace{window->popups_held_},
                        delete_place, GConnectFlags(0));
  auto pending = std::make_shared<PendingPopup>(PendingPopup{&window->app_, window->label_, window->new_window_hook_,
                                                             uri && *uri ? uri : "about:blank", std::nullopt, false,
                                                             window->popups_held_});
  g_signal_connect_data(webkit_web_view_get_window_properties(WEBKIT_WEB_VIEW(popup)), "notify::geometry",
                        G_CALLBACK(popup_geometry), new PendingPtr(pending), delete_pending, GConnectFlags(0));
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer p) {
        (*static_cast<PendingPtr*>(p))->created = true;
        return G_SOURCE_REMOVE;
      },
      new PendingPtr(pending), [](gpointer p) { delete static_cast<PendingPtr*>(p); });
  g_signal_connect_data(popup, "ready-to-show", G_CALLBACK(popup_ready), new PendingPtr(pending), delete_pending,
                        GConnectFlags(0));
  return popup;
}

}  // namespace norv::shell::gtk
