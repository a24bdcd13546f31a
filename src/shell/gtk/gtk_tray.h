#pragma once
#include <gtk/gtk.h>

#include <string>

#include "shell/app.h"
#include "shell/gtk/owned.h"

namespace norv::shell::gtk {

class GtkApp;

// A tray icon on the desktop's system tray (XEmbed), with a menu on the
// right button. GtkStatusIcon rather than an application indicator: an
// indicator opens its menu on every click and never reports which button
// went down or up, so a left click could not show and hide the windows.
class GtkTray {
 public:
  // `spec.menu` empty: an icon without a menu (the context's own tray).
  GtkTray(GtkApp& app, TraySpec spec);
  ~GtkTray();
  GtkTray(const GtkTray&) = delete;
  GtkTray& operator=(const GtkTray&) = delete;

 private:
  static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self);
  static void on_popup_menu(GtkStatusIcon*, guint button, guint time, gpointer self);
  static void on_item(GtkMenuItem* item, gpointer self);

  GtkApp& app_;
  TraySpec spec_;
  Owned<GtkStatusIcon> icon_;
  Owned<GtkWidget> menu_;
};

// Why this display can show no tray icon, or empty when it can. The status
// icon lives in the X11 desktop's tray; under Wayland GTK makes no widget for
// it, and setting its picture then fails a GTK assertion on every start.
std::string tray_unavailable();

// A pixbuf of the picture (copied).
Owned<GdkPixbuf> pixbuf_of(const Picture& picture);

}  // namespace norv::shell::gtk
