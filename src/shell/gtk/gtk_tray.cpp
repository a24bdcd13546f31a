/*
 * Builds a system-tray icon from a TraySpec and turns its GTK signals into the spec's callbacks.
 * The constructor picks the icon's picture: raw RGBA when its buffer is big enough, otherwise the
 * first of the decoded PNG images. It then builds an optional menu whose items carry their index
 * into spec_.menu as object data. Button presses and releases go to on_icon, and the popup-menu
 * signal shows the menu at the icon. Each item's activate signal maps its index back to that
 * entry's id for on_menu. The destructor cuts the icon's handlers before it lets go of the icon
 * and destroys the menu.
 */
#include "shell/gtk/gtk_tray.h"

#include "shell/gtk/gtk_app.h"

#include <gdk/gdkx.h>
// Xlib's macro would shadow the layer's Status.
#undef Status

// GtkStatusIcon is deprecated but is GTK 3's only tray icon that reports
// its buttons (see gtk_tray.h).
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace norv::shell::gtk {

namespace {
// Object-data key under which each menu item keeps its position in spec_.menu; on_item reads it
// back.
constexpr const char* kItemIdKey = "norv-tray-item";
}

// Empty means a tray icon can be made, and any text is the reason it cannot. Only the default
// display is checked.
std::string tray_unavailable() {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) return {};
  return "a tray icon needs an X11 display, and this one is not (Wayland has no system tray for it)";
}

// Reads the bytes as 8-bit RGB with alpha and a stride of width*4. For example, a 16x16 picture is
// read as 1024 bytes in rows of 64. The buffer size is checked by the constructor, not here.
Owned<GdkPixbuf> pixbuf_of(const Picture& picture) {
  g_autoptr(GBytes) bytes = g_bytes_new(picture.rgba.data(), picture.rgba.size());
  return Owned<GdkPixbuf>(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(picture.width),
                                                    static_cast<int>(picture.height),
                                                    static_cast<int>(picture.width) * 4));
}

GtkTray::GtkTray(GtkApp& app, TraySpec spec) : app_(app), spec_(std::move(spec)), icon_(gtk_status_icon_new()) {
  GtkStatusIcon* icon = icon_.get();
  // The check keeps the pixbuf from reading past the buffer. A 32x32 picture needs at least
  // 32*32*4 = 4096 bytes; a shorter buffer, or a zero width or height, falls through to the PNG
  // images.
  if (spec_.picture && spec_.picture->width && spec_.picture->height &&
      spec_.picture->rgba.size() >= std::size_t{spec_.picture->width} * spec_.picture->height * 4) {
    gtk_status_icon_set_from_pixbuf(icon, pixbuf_of(*spec_.picture).get());
  } else if (GList* icons = spec_.png_images.empty() ? nullptr : app_.decoded_icons(spec_.png_images)) {
    gtk_status_icon_set_from_pixbuf(icon, GDK_PIXBUF(icons->data));  // the largest; the tray scales it
  }
  gtk_status_icon_set_title(icon, app_.context().product_name.c_str());
  gtk_status_icon_set_tooltip_text(icon, app_.context().product_name.c_str());
  g_signal_connect(icon, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(icon, "button-release-event", G_CALLBACK(on_button), this);
  if (!spec_.menu.empty()) {
    // ref_sink takes the floating reference so menu_ owns the menu, which no container holds.
    menu_.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
    for (std::size_t i = 0; i < spec_.menu.size(); ++i) {
      GtkWidget* item = gtk_menu_item_new_with_label(spec_.menu[i].text.c_str());
      g_object_set_data(G_OBJECT(item), kItemIdKey, GSIZE_TO_POINTER(i));
      g_signal_connect(item, "activate", G_CALLBACK(on_item), this);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), item);
    }
    gtk_widget_show_all(menu_.get());
    g_signal_connect(icon, "popup-menu", G_CALLBACK(on_popup_menu), this);
  }
  gtk_status_icon_set_visible(icon, TRUE);
}

GtkTray::~GtkTray() {
  // Handlers are cut first so that hiding the icon cannot call into a tray that is being
  // destroyed.
  g_signal_handlers_disconnect_by_data(icon_.get(), this);
  gtk_status_icon_set_visible(icon_.get(), FALSE);
  icon_.reset();
  if (menu_) gtk_widget_destroy(menu_.get());
}

gboolean GtkTray::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  auto* tray = static_cast<GtkTray*>(self);
  // With no on_icon callback the event goes on to GTK untouched, so the menu still opens.
  if (!tray->spec_.on_icon) return FALSE;
  TrayIconEvent e;
  // GTK also sends the plain press events of a multi-click, so a double click reaches on_icon as
  // Click events as well as one DoubleClick.
  e.kind = event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS ? TrayIconEvent::Kind::DoubleClick
                                                                                : TrayIconEvent::Kind::Click;
  e.button = event->button == 1   ? TrayIconEvent::Button::Left
             : event->button == 2 ? TrayIconEvent::Button::Middle
             : event->button == 3 ? TrayIconEvent::Button::Right
                                  : TrayIconEvent::Button::Other;
  // Only a release sets this; presses of any count report false.
  e.released = event->type == GDK_BUTTON_RELEASE;
  tray->spec_.on_icon(tray->app_, e);
  return FALSE;  // the right button still opens the menu
}

void GtkTray::on_popup_menu(GtkStatusIcon* icon, guint button, guint time, gpointer self) {
  auto* tray = static_cast<GtkTray*>(self);
  // Connected only when the menu was built, so menu_ is non-null here.
  gtk_menu_popup(GTK_MENU(tray->menu_.get()), nullptr, nullptr, gtk_status_icon_position_menu, icon, button, time);
}

void GtkTray::on_item(GtkMenuItem* item, gpointer self) {
  auto* tray = static_cast<GtkTray*>(self);
  const std::size_t index = GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), kItemIdKey));
  // An index past the menu, or no handler, does nothing.
  if (index >= tray->spec_.menu.size() || !tray->spec_.on_menu) return;
  // The handler may remove this tray (or end the loop): keep the id.
  const std::string id = tray->spec_.menu[index].id;
  // The handler is copied for the same reason as the id: the call must not depend on the tray
  // outliving it.
  auto on_menu = tray->spec_.on_menu;
  on_menu(tray->app_, id);
}

}  // namespace norv::shell::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
