#pragma once
// One GtkWindow holding one WebKitWebView: the class is declared here and
// defined one concept a file: the window (gtk_window.cpp), the web view
// (gtk_web_view.cpp), the window's background until the page's first frame
// (gtk_page_background.cpp), popups (gtk_popups.cpp), the web view's own
// downloads (gtk_downloads.cpp) and its cookies (gtk_cookies.cpp).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "shell/app.h"
#include "shell/gtk/gtk_popups.h"
#include "shell/gtk/owned.h"

namespace norv::shell::gtk {

class GtkApp;

class GtkWebWindow final : public Window, public WebViewAccess {
 public:
  GtkWebWindow(GtkApp& app, const WindowSpec& spec, WebKitWebContext* context);
  ~GtkWebWindow() override;

  // Loads the window's first address and shows it when it is to start visible.
  void start(const WindowSpec& spec);
  WebKitWebView* web_view() const { return web_view_; }
  static GtkWebWindow* from_web_view(WebKitWebView* view);

  // A download this window's web view started.
  void download_started(WebKitDownload* download);

  const std::string& label() const override { return label_; }
  Status with_web_view(const std::function<void(WebViewAccess&)>& hook) override;
  Status set_password_autosave(bool on) override;
  Status on_download(DownloadHandler handler) override;
  Status on_process_failed(std::function<void(ProcessFailure)> handler) override;
  Status on_close_requested(std::function<void()> handler) override;
  void navigate(const std::string& url) override;
  Status set_title(const std::string& title) override;
  void show() override;
  void hide() override;
  void set_focus() override;
  void minimize() override;
  void unminimize() override;
  void maximize() override;
  void unmaximize() override;
  void toggle_maximize() override;
  void set_fullscreen(bool on) override;
  void set_resizable(bool on) override;
  void start_dragging() override;
  void close() override;
  bool is_visible() const override;
  bool has_been_shown() const override { return mapped_once_; }
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_fullscreen() const override;
  Theme theme() const override;
  Size inner_size() const override;
  void set_inner_size(Size size) override;
  Point outer_position() const override;
  void set_outer_position(Point position) override;
  bool has_decorations() const override;
  void set_decorations(bool on) override;
  Status set_icon(const std::vector<std::string_view>& png_images) override;
  std::optional<std::string> current_url() const override;
  void load(const WebAddress& address) override;
  Status reload() override;
  Status step_history(bool back) override;
  Status set_zoom(double factor) override;
  void set_theme(Theme theme) override;
  Status set_badge_count(std::optional<std::int64_t> count) override;
  void cookies_for(const std::string& url, std::function<void(Result<std::vector<Cookie>>)> done) override;
  void evaluate_script(std::string script, std::function<void(Result<std::string>)> done) override;
  void open_devtools() override;
  void print(const std::function<void(Status)>& answer) override;

 private:
  // The key of the window on its web view's and its GtkWindow's object data.
  static constexpr const char* kWindowKey = "norv-window";

  // Construction, in this order: the web view, the window around it, then
  // the signals of each.
  void make_web_view(const WindowSpec& spec, WebKitWebContext* context);
  void make_window(const WindowSpec& spec);
  void connect_window_signals();
  void connect_web_view_signals();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  // Acts on the close asked for, once no dialog of this window's own stands
  // over it; a later turn of the loop, as the window manager's close is.
  void close_later();
  void deliver_close();
  // The modal dialogs that stand over this window (its print dialog, or a
  // question that dialog asks).
  std::vector<GtkWindow*> own_dialogs() const;
  // A close waiting for `dialog` is acted on once the dialog has gone.
  void close_after(GtkWindow* dialog);
  static void on_own_dialog_hidden(GtkWidget*, gpointer gtk_window);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static void on_title(WebKitWebView*, GParamSpec*, gpointer self);
  static void on_page_close(WebKitWebView*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static gboolean on_page_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer self);
  // Marks the window's print dialog open for as long as `operation` lives
  // (its dialog, then its printing).
  void hold_print_dialog(WebKitPrintOperation* operation);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer);
  // Until the web view's first frame GTK draws the window's own background.
  void follow_page_background(const WindowSpec& spec);
  // A page on the window's content manager reported its background: the
  // window asks its own page for its colour, and takes the answer.
  static void on_page_reported(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
  static void on_page_background(GObject* view, GAsyncResult* result, gpointer document);
  // A new top document: drawn white until it reports its own background.
  void page_committed();
  // Draws the window in `colour` until the page paints, and the web view
  // too where the page's own colour is `opaque`.
  void take_background(const GdkRGBA& colour, bool opaque);
  // Moves, resizes and state changes are reported once GTK has taken them in,
  // coalesced into one report per main-loop turn.
  void report_change_when_settled();
  void report_settled_change();
  // A hidden window's page is painted without compositing until the window
  // has been shown, so its first frame does not wait for the compositor to
  // start; then the page gets the compositing it was made with.
  void composite_after_first_show();
  void start_compositing();

  GtkApp& app_;
  std::string label_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  Owned<GtkCssProvider> background_;
  // A window that starts dark, until its first document has committed: that
  // document stays dark until it reports its own background.
  bool dark_first_page_ = false;
  // Counts the top documents committed, so that an answer about the page's
  // background counts only for the document it was asked of.
  guint documents_ = 0;
  GdkWindowState state_ = GdkWindowState(0);
  bool mapped_once_ = false;
  guint settle_source_ = 0;
  std::optional<WebKitHardwareAccelerationPolicy> compositing_later_;
  bool shown_once_ = false;
  guint compositing_source_ = 0;
  Point reported_position_{};
  Size reported_size_{};
  GdkWindowState reported_state_ = GdkWindowState(0);
  bool devtools_open_ = false;
  // Whether the window's print dialog is open; shared with the print
  // operation, which may outlive the window.
  std::shared_ptr<bool> print_dialog_open_ = std::make_shared<bool>(false);
  // A close asked for and not yet acted on, and the idle that acts on it.
  bool close_pending_ = false;
  guint close_source_ = 0;
  NewWindowHook new_window_hook_;
  PopupGate popup_gate_;
  // The popups open or waiting for the hook, counted for the window that is
  // no popup: a popup shares its opener's count.
  std::shared_ptr<std::size_t> popups_held_;
  std::string popup_config_script_;
  TitleHook title_hook_;
  bool password_autosave_ = false;
  DownloadHandler download_handler_;
  std::function<void(ProcessFailure)> process_failed_;
  std::function<void()> page_close_;
  std::optional<std::int64_t> badge_count_;
};

}  // namespace norv::shell::gtk
