// The window: its GtkWindow, its events (reported once GTK has taken a
// change in), and what can be done with it.
#include "shell/gtk/gtk_window.h"

#include <cmath>

#include "shell/gtk/gtk_app.h"

namespace norv::shell::gtk {
namespace {

// Rounds to the nearest pixel and never returns less than 1. For example, 0.4 gives 1, 799.6 gives
// 800, and a negative size gives 1.
int whole(double v) { return std::max(1, static_cast<int>(std::lround(v))); }

}  // namespace

// A popup shares its opener's held-popup counter; any other window starts one of its own at zero.
GtkWebWindow::GtkWebWindow(GtkApp& app, const WindowSpec& spec, WebKitWebContext* context)
    : app_(app),
      label_(spec.label),
      new_window_hook_(spec.on_new_window),
      popup_gate_(spec.popup_gate),
      popups_held_(spec.popup_view ? spec.popup_view->held() : std::make_shared<std::size_t>(0)),
      title_hook_(spec.on_title_changed) {
  // The web view is made before the window that holds it, and signals are connected only once both
  // exist, so no handler sees a half-built window.
  make_web_view(spec, context);
  make_window(spec);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(web_view_));
  gtk_widget_show(GTK_WIDGET(web_view_));
  connect_window_signals();
  connect_web_view_signals();
  follow_page_background(spec);
}

void GtkWebWindow::make_window(const WindowSpec& spec) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // The key lets from_web_view and on_own_dialog_hidden find this object from GTK objects; it is
  // cleared before the window goes.
  g_object_set_data(G_OBJECT(window_), kWindowKey, this);
  gtk_window_set_title(window_, spec.title.c_str());
  gtk_window_set_default_size(window_, whole(spec.inner_size.width), whole(spec.inner_size.height));
  gtk_window_set_resizable(window_, spec.resizable);
  gtk_window_set_keep_above(window_, spec.always_on_top);
  gtk_window_set_decorated(window_, spec.decorations);
  if (spec.min_inner_size) {
    // Only the minimum size is set; the zeroed struct leaves every other hint unused, as
    // GDK_HINT_MIN_SIZE says.
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(std::lround(spec.min_inner_size->width));
    hints.min_height = static_cast<int>(std::lround(spec.min_inner_size->height));
    gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (spec.position) gtk_window_move(window_, static_cast<int>(spec.position->x), static_cast<int>(spec.position->y));
  if (spec.maximized) gtk_window_maximize(window_);
  if (spec.fullscreen) gtk_window_fullscreen(window_);
  // The dark preference is one setting for the whole process, so a dark window turns it on for
  // every window.
  if (spec.theme == Theme::Dark)
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  if (!app_.context().window_icons.empty()) set_icon(app_.context().window_icons);
}

void GtkWebWindow::connect_window_signals() {
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  // However it comes on screen (shown, presented, raised from the tray).
  g_signal_connect_swapped(window_, "map", G_CALLBACK(+[](GtkWebWindow* window) {
                             window->mapped_once_ = true;
                             // The flag is set before compositing is scheduled;
                             // composite_after_first_show acts only on the first map.
                             window->composite_after_first_show();
                           }),
                           this);
}

void GtkWebWindow::start(const WindowSpec& spec) {
  // A popup's opener loads its page into it.
  if (!spec.popup_view) load(spec.address);
  if (spec.visible) show();
}

GtkWebWindow::~GtkWebWindow() {
  // Pending idle and timeout sources hold this as their data, so they are removed before the
  // object goes.
  if (settle_source_) g_source_remove(settle_source_);
  if (compositing_source_) g_source_remove(compositing_source_);
  if (close_source_) g_source_remove(close_source_);
  // window_ is already null after on_destroy, which has done this work. Otherwise the handlers are
  // cut before the widget is destroyed, so its destroy signal never reaches on_destroy for a freed
  // object.
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(web_view_, this);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(web_view_), this);
    g_object_set_data(G_OBJECT(web_view_), kWindowKey, nullptr);
    g_object_set_data(G_OBJECT(window_), kWindowKey, nullptr);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

GtkWebWindow* GtkWebWindow::from_web_view(WebKitWebView* view) {
  return static_cast<GtkWebWindow*>(g_object_get_data(G_OBJECT(view), kWindowKey));
}

gboolean GtkWebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  WindowEvent event(WindowEvent::Kind::CloseRequested);
  window->app_.window_event(*window, event);
  // TRUE keeps the window: a listener that prevented the close stops GTK from destroying it.
  return event.close_prevented();
}

void GtkWebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  // Every pending source is dropped and close_pending_ cleared, so no idle callback acts on a
  // window that is gone.
  if (window->settle_source_) g_source_remove(window->settle_source_);
  window->settle_source_ = 0;
  if (window->compositing_source_) g_source_remove(window->compositing_source_);
  window->compositing_source_ = 0;
  if (window->close_source_) g_source_remove(window->close_source_);
  window->close_source_ = 0;
  window->close_pending_ = false;
  WindowEvent event(WindowEvent::Kind::Destroyed);
  window->app_.window_event(*window, event);
  g_signal_handlers_disconnect_by_data(window->window_, window);
  g_signal_handlers_disconnect_by_data(window->web_view_, window);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(window->web_view_), window);
  g_object_set_data(G_OBJECT(window->web_view_), kWindowKey, nullptr);
  g_object_set_data(G_OBJECT(window->window_), kWindowKey, nullptr);
  // With window_ null, later calls on this object do nothing or fail with "the window is closed".
  // window_destroyed is called only after every field has been reset.
  window->window_ = nullptr;
  window->app_.window_destroyed(window);
}

gboolean GtkWebWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<GtkWebWindow*>(self);
  // Kept from the event itself, so is_minimized and is_fullscreen follow the window manager rather
  // than the last request.
  window->state_ = event->new_window_state;
  window->report_change_when_settled();
  return FALSE;
}

gboolean GtkWebWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  static_cast<GtkWebWindow*>(self)->report_change_when_settled();
  return FALSE;
}

void GtkWebWindow::report_change_when_settled() {
  // Any number of state and configure events in one turn of the loop become one report on the next
  // idle.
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
  // A state change counts as a resize even when the size is unchanged, for example a maximize
  // whose size event has not arrived yet.
  const bool moved = position.x != reported_position_.x || position.y != reported_position_.y;
  const bool resized =
      size.width != reported_size_.width || size.height != reported_size_.height || state_ != reported_state_;
  // The reported values are stored before the events go out, so a listener that moves the window
  // again is measured against the new values.
  reported_position_ = position;
  reported_size_ = size;
  reported_state_ = state_;
  if (moved) {
    WindowEvent event(WindowEvent::Kind::Moved);
    app_.window_event(*this, event);
  }
  // The Moved listener may have closed the window, so window_ is checked again.
  if (resized && window_) {
    WindowEvent event(WindowEvent::Kind::Resized);
    app_.window_event(*this, event);
  }
}

Status GtkWebWindow::set_title(const std::string& title) {
  if (!window_) return Status::failure("the window is closed");
  gtk_window_set_title(window_, title.c_str());
  return {};
}

void GtkWebWindow::show() {
  if (window_) gtk_widget_show(GTK_WIDGET(window_));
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
  // Asks both the stored state and GTK, so a maximize that is not yet confirmed still toggles
  // back.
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
  // The pointer's position on the screen becomes the drag's starting point, with button 1 assumed
  // to be held.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window_, 1, x, y, GDK_CURRENT_TIME);
}

void GtkWebWindow::close() {
  // Calls before the close is acted on are one close (a page's Quit asks twice).
  if (!window_ || close_pending_ || !gtk_widget_get_realized(GTK_WIDGET(window_))) return;
  close_pending_ = true;
  close_later();
}

void GtkWebWindow::close_later() {
  // A close already waiting on the idle loop is not scheduled twice.
  if (close_source_) return;
  close_source_ = g_idle_add(
      [](gpointer self) {
        auto* window = static_cast<GtkWebWindow*>(self);
        window->close_source_ = 0;
        window->deliver_close();
        return G_SOURCE_REMOVE;
      },
      this);
}

// GTK drops a delete event while any modal dialog is open (the print dialog
// of any window), so a close asked for then was lost. The program's own close
// waits only for a dialog standing over its window, and is then delivered as
// GTK delivers the window manager's.
void GtkWebWindow::deliver_close() {
  if (!window_ || !close_pending_) return;
  const std::vector<GtkWindow*> dialogs = own_dialogs();
  // While a modal dialog over this window is open, the close waits for each of them to hide;
  // close_pending_ stays set.
  if (!dialogs.empty()) {
    for (GtkWindow* dialog : dialogs) close_after(dialog);
    return;
  }
  // Cleared before the event is sent, so a listener that prevents the close lets a later close()
  // ask again.
  close_pending_ = false;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk_window) return;
  // The synthetic delete event goes through on_delete like the window manager's. If no handler
  // stops it, the window is destroyed, as GTK does for a real one.
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gdk_window));
  event->any.send_event = TRUE;
  // The extra reference keeps the widget alive while on_delete's listeners run and across its
  // destroy.
  g_autoptr(GtkWidget) widget = GTK_WIDGET(g_object_ref(window_));
  if (!gtk_widget_event(widget, event)) gtk_widget_destroy(widget);
  gdk_event_free(event);
}

std::vector<GtkWindow*> GtkWebWindow::own_dialogs() const {
  GtkWindowGroup* group = gtk_window_get_group(window_);
  // If this window's group holds no grab, no modal dialog is open, and the toplevel scan is
  // skipped.
  if (!gtk_window_group_get_current_grab(group)) return {};
  // Every window of the group (its own list leaves out those of the default
  // group, which is every window here).
  GList* windows = gtk_window_list_toplevels();
  std::vector<GtkWindow*> own;
  for (GList* l = windows; l; l = l->next) {
    auto* dialog = GTK_WINDOW(l->data);
    if (dialog == window_ || gtk_window_get_group(dialog) != group || !gtk_window_get_modal(dialog) ||
        !gtk_widget_get_visible(GTK_WIDGET(dialog)))
      continue;
    // Follows the transient-for chain, so a dialog over a dialog over this window counts as well.
    for (GtkWindow* w = gtk_window_get_transient_for(dialog); w; w = gtk_window_get_transient_for(w)) {
      if (w != window_) continue;
      own.push_back(dialog);
      break;
    }
  }
  g_list_free(windows);
  return own;
}

// The close waits for the dialog itself to go, not for GTK's grab to leave
// this window: while another window's dialog is open the grab stays with
// that one, and this window hears of no change.
void GtkWebWindow::close_after(GtkWindow* dialog) {
  // Disconnecting first keeps one handler per dialog when the close is retried while that dialog
  // is still open.
  g_signal_handlers_disconnect_by_func(dialog, reinterpret_cast<gpointer>(on_own_dialog_hidden), window_);
  // Tied to window_ as a GObject, so the handler goes away when the GtkWindow is finalized.
  g_signal_connect_object(dialog, "hide", G_CALLBACK(on_own_dialog_hidden), window_, GConnectFlags(0));
}

void GtkWebWindow::on_own_dialog_hidden(GtkWidget*, gpointer gtk_window) {
  // The object is found through the key, not held, so a window whose key was cleared is ignored.
  auto* window = static_cast<GtkWebWindow*>(g_object_get_data(G_OBJECT(gtk_window), kWindowKey));
  if (window && window->close_pending_) window->close_later();
}

bool GtkWebWindow::is_visible() const { return window_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }
bool GtkWebWindow::is_minimized() const { return state_ & GDK_WINDOW_STATE_ICONIFIED; }
bool GtkWebWindow::is_maximized() const {
  // GTK is asked too, because state_ changes only when a window-state event arrives.
  return window_ && ((state_ & GDK_WINDOW_STATE_MAXIMIZED) || gtk_window_is_maximized(window_));
}
bool GtkWebWindow::is_fullscreen() const { return state_ & GDK_WINDOW_STATE_FULLSCREEN; }

Theme GtkWebWindow::theme() const {
  gboolean prefer_dark = FALSE;
  g_autofree gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  // A theme whose name contains "-dark" counts as dark, for example Adwaita-dark.
  const bool dark = prefer_dark || (name && g_strrstr(name, "-dark"));
  return dark ? Theme::Dark : Theme::Light;
}

Size GtkWebWindow::inner_size() const {
  int w = 0, h = 0;
  // A closed window reports 0 x 0.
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
  // Decoding is done by the app; null means none of the images decoded.
  GList* icons = app_.decoded_icons(png_images);
  if (!icons) return Status::failure("no icon image could be decoded");
  gtk_window_set_icon_list(window_, icons);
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

}  // namespace norv::shell::gtk
