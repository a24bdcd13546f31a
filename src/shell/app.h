#pragma once
// The window-shell layer: the platform the rest of the shell codes against.
// Nothing here names GTK, GLib or WebKit; src/shell/gtk implements it. One
// header per concept: window.h, web_view.h, page_bridge.h, tray.h,
// shortcut.h, notifications.h, opener.h, folders.h, plugin.h and
// state_store.h; the single-instance guard and the window-state store are
// plug-ins of their own (single_instance.h, window_state.h). This header is
// the App that holds them together, and how it is built.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/folders.h"
#include "shell/geometry.h"
#include "shell/notifications.h"
#include "shell/opener.h"
#include "shell/page_bridge.h"
#include "shell/plugin.h"
#include "shell/result.h"
#include "shell/shortcut.h"
#include "shell/state_store.h"
#include "shell/tray.h"
#include "shell/web_view.h"
#include "shell/window.h"

namespace norv {
class AssetProvider;
namespace permissions {
struct Capability;
}
}  // namespace norv

namespace norv::shell {

// Facts the layer needs from the application context.
struct ShellContext {
  std::string product_name;
  std::string identifier;
  std::shared_ptr<const AssetProvider> assets;
  // Whether a page of `origin` in the web view labelled `label` may send `command`.
  std::function<bool(std::string_view command, std::string_view label, std::string_view origin)> permits;
  // The application's window icon as PNG images, largest first.
  std::vector<std::string_view> window_icons;
  // Adds a capability to the permission model (the remote-origin one made at setup).
  std::function<Status(const permissions::Capability&)> add_capability;
  // The tray icon the layer shows from start, before setup: its id and picture.
  std::optional<std::pair<std::string, Picture>> tray;
};

// Ready: the loop is about to run. ExitRequested: the system asked the
// program to end (SIGTERM, SIGINT or SIGHUP); the hook ends it as its own
// quit does, else the loop ends with 0. Exit: the loop has ended.
enum class RunEvent { Ready, ExitRequested, Exit };

using PageLoadHook = std::function<void(App&, Window&, const PageLoad&)>;
using SetupHook = std::function<Status(App&)>;
using WindowEventHook = std::function<void(App&, Window&, WindowEvent&)>;
using RunEventHook = std::function<void(App&, RunEvent)>;

struct AppHooks {
  PageLoadHook page_load;
  CommandHook command;
  SetupHook setup;
  WindowEventHook window_event;
};

// The running application: windows, the event loop and its thread, and the
// platform's facilities.
class App : public Folders, public Opener, public Notifications, public TrayIcons, public GlobalShortcuts {
 public:
  ~App() override = default;

  virtual const ShellContext& context() const = 0;
  // Builds a window and its web view; the App owns it.
  virtual Result<Window*> build_window(WindowSpec spec) = 0;
  // The application's windows in the order they were created.
  virtual std::vector<Window*> windows() = 0;
  virtual Window* window(std::string_view label) = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  // Every monitor's area on the desktop.
  virtual std::vector<Area> monitor_areas() const = 0;
  virtual std::vector<Plugin*> plugins() = 0;

  // Runs fn on the event-loop thread once `delay` has passed (a timer of
  // the loop: nothing waits for it).
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> fn) = 0;

  // Runs fn on the event-loop thread; callable from any thread. Called on
  // that thread while the loop runs, fn runs at once.
  virtual void dispatch(std::function<void()> fn) = 0;
  // Ends the event loop; run() then returns this code.
  virtual void exit(int code) = 0;
  // Runs the event loop on this thread (setup first) until it ends; gives
  // the exit code.
  virtual int run(RunEventHook on_run_event) = 0;

  virtual StateStore& state() { return state_; }

 private:
  StateStore state_;
};

// Everything a platform needs to build the App.
struct AppSetup {
  std::vector<std::unique_ptr<Plugin>> plugins;
  AppHooks hooks;
  ShellContext context;
  // Diagnostics: every page's console messages go to standard output.
  bool console_to_stdout = false;
};

using Backend = std::function<Result<std::unique_ptr<App>>(AppSetup)>;

// Collects plug-ins and hooks in their order, then builds the App.
class AppBuilder {
 public:
  explicit AppBuilder(Backend backend) : backend_(std::move(backend)) {}

  // clang-format off
  AppBuilder& plugin(std::unique_ptr<Plugin> p) { setup_.plugins.push_back(std::move(p)); return *this; }
  AppBuilder& on_page_load(PageLoadHook h) { setup_.hooks.page_load = std::move(h); return *this; }
  AppBuilder& on_command(CommandHook h) { setup_.hooks.command = std::move(h); return *this; }
  AppBuilder& on_setup(SetupHook h) { setup_.hooks.setup = std::move(h); return *this; }
  AppBuilder& on_window_event(WindowEventHook h) { setup_.hooks.window_event = std::move(h); return *this; }
  // clang-format on

  const std::vector<std::unique_ptr<Plugin>>& plugins() const { return setup_.plugins; }
  Result<std::unique_ptr<App>> build(ShellContext context) {
    setup_.context = std::move(context);
    return backend_(std::move(setup_));
  }
  Backend& backend() { return backend_; }

 private:
  Backend backend_;
  AppSetup setup_;
};

}  // namespace norv::shell
