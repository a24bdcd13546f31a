#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "shell/app.h"
#include "shell/gtk/gtk_shortcut.h"
#include "shell/gtk/gtk_tray.h"
#include "shell/gtk/gtk_window.h"
#include "shell/gtk/owned.h"
#include "shell/gtk/schemes.h"
#include "shell/shared_assets.h"

namespace norv::shell::gtk {

class GtkApp final : public App {
 public:
  // `software_gl`: the web views' GL has no GPU under it (shell/software_gl.h).
  GtkApp(AppSetup setup, bool software_gl);
  ~GtkApp() override;

  const ShellContext& context() const override { return setup_.context; }
  Result<Window*> build_window(WindowSpec spec) override;
  std::vector<Window*> windows() override;
  Window* window(std::string_view label) override;
  std::optional<Monitor> primary_monitor() const override;
  std::vector<Area> monitor_areas() const override;
  Result<std::string> roaming_data_dir() const override;
  Result<std::string> app_data_dir() const override;
  Result<std::string> cache_dir() const override;
  Result<std::string> downloads_dir() const override;
  Result<std::string> home_dir() const override;
  std::vector<Plugin*> plugins() override;
  Status open_external(const std::string& url) override;
  void notify(const Notification& notification, std::function<void(Status)> done) override;
  void reveal_file(const std::string& path, std::function<void(Status)> done) override;
  Result<std::string> build_tray(TraySpec spec) override;
  bool remove_tray(std::string_view id) override;
  Result<Picture> read_picture(const std::string& path) const override;
  Status register_shortcut_handler(ShortcutHandler handler) override;
  Status bind_shortcut(const Shortcut& shortcut) override;
  void run_after(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void dispatch(std::function<void()> fn) override;
  void exit(int code) override;
  int run(RunEventHook on_run_event) override;

  // Called by windows.
  const AppHooks& hooks() const { return setup_.hooks; }
  bool console_to_stdout() const { return setup_.console_to_stdout; }
  bool software_gl() const { return software_gl_; }
  // Whether the program has been asked to end (its loop ends at the end of
  // this turn).
  bool ending() const { return exit_requested_; }
  // The decoded asset entries the local asset origin serves.
  SharedAssets& shared_assets() { return *shared_assets_; }
  LargeReads& large_reads() { return large_reads_; }
  // Tells the plug-ins, then the window-event hook.
  void window_event(GtkWebWindow& window, WindowEvent& event);
  void window_destroyed(GtkWebWindow* window);
  // The PNG images as pictures for a window icon; decoded once per set of
  // images and kept while the App lives. Null when none decodes.
  GList* decoded_icons(const std::vector<std::string_view>& png_images);

 private:
  WebKitWebContext* web_context_for(const WindowSpec& spec);
  static gboolean on_exit_signal(gpointer self);
  // Tells the plug-ins, once, that the program is ending.
  void tell_exit_requested();
  // Cancels every open dialog of the print flow, ending the loop each runs.
  void close_print_dialogs();

  AppSetup setup_;
  bool software_gl_;
  std::unique_ptr<SharedAssets> shared_assets_;
  LargeReads large_reads_;
  std::vector<std::unique_ptr<GtkWebWindow>> windows_;
  std::map<std::string, Owned<WebKitWebContext>> web_contexts_;
  // A list of pixbufs, each held by the list.
  static void free_pixbufs(GList* list) { g_list_free_full(list, g_object_unref); }
  using PixbufList = Owned<GList, free_pixbufs>;
  std::map<std::vector<std::pair<const char*, std::size_t>>, PixbufList> decoded_icons_;
  std::map<std::string, std::unique_ptr<GtkTray>, std::less<>> trays_;
  int trays_made_ = 0;
  std::unique_ptr<X11Shortcuts> shortcuts_;
  std::set<guint> timers_;
  Owned<GMainLoop, g_main_loop_unref> loop_;
  // The thread that made the App runs its loop and owns every widget.
  const std::thread::id loop_thread_ = std::this_thread::get_id();
  int exit_code_ = 0;
  // An exit asked for before the loop runs must not be lost.
  bool exit_requested_ = false;
  bool told_exit_requested_ = false;
  RunEventHook on_run_event_;
  // The ending signals' sources: kept until the App is gone, so that a
  // request to end while the program cleans up after its loop waits for it.
  std::vector<guint> signal_sources_;
  // Answers a request to end that came before the loop ran.
  guint held_signal_source_ = 0;
  bool loop_ended_ = false;
};

}  // namespace norv::shell::gtk
