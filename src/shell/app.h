#pragma once
// The window-shell layer: the platform the rest of the shell codes against.
// Nothing here names GTK, GLib or WebKit; src/shell/gtk implements it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/result.h"
#include "shell/shortcut.h"

namespace norv {
class AssetProvider;
namespace permissions {
struct Capability;
}
}  // namespace norv

namespace norv::shell {

struct Size {
  double width = 0;
  double height = 0;
};

struct Point {
  double x = 0;
  double y = 0;
};

// The primary monitor: its size in physical pixels and its scale factor.
struct Monitor {
  double width_px = 0;
  double height_px = 0;
  double scale = 1;
};

// A rectangle of the desktop in logical units.
struct Area {
  double x = 0, y = 0, width = 0, height = 0;
  bool intersects(const Area& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
  }
};

enum class Theme { System, Light, Dark };

// A script that runs at the start of every document, before the page's own:
// in the top-level document and in every subframe, in the order given.
struct PageScript {
  enum class Frames { All, TopLevel };
  std::string name;
  std::string source;
  // The frames the script is written to act in. It runs in every frame all
  // the same; a script meant for the top-level document checks where it runs.
  Frames acts_in = Frames::All;
};

// What a web view is opened on: a full address loaded unchanged, or an
// address text resolved against the local asset origin.
struct WebAddress {
  enum class Kind { Url, Local };
  Kind kind = Kind::Local;
  std::string text;

  static WebAddress url(std::string text) { return {Kind::Url, std::move(text)}; }
  static WebAddress local(std::string text) { return {Kind::Local, std::move(text)}; }
};

// A picture as 8-bit RGBA, row by row (width * height * 4 bytes).
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

class Window;
class App;

// The web view the engine made for a page's popup, waiting for its window.
// Only the layer knows what is inside.
class PopupView;

// A page's request for a new window (a script's window.open, a link into a
// new window), with the window features it named.
struct NewWindowRequest {
  std::string url;
  std::optional<Size> size;
  std::optional<Point> position;
  // Build the popup's window with this in its spec: it becomes the page's popup.
  std::shared_ptr<PopupView> view;
};
// Gives the window built for the request, or null to refuse it.
using NewWindowHook = std::function<Window*(App&, Window& opener, const NewWindowRequest&)>;
// The page of the window changed its document title.
using TitleHook = std::function<void(Window&, const std::string& title)>;

// Everything a window and its web view are built from.
struct WindowSpec {
  std::string label;
  WebAddress address;
  std::string title;
  bool visible = false;
  std::string user_agent;
  bool resizable = true;
  bool maximized = false;
  Size inner_size{800, 600};
  bool always_on_top = false;
  bool incognito = false;  // a private web view: nothing is stored
  bool fullscreen = false;
  std::optional<Size> min_inner_size;
  std::vector<PageScript> page_scripts;
  std::string data_dir;
  Theme theme = Theme::System;
  bool decorations = true;
  std::string browser_arguments;
  std::optional<std::string> proxy_url;
  std::optional<Point> position;
  // New-window requests of the page; without a hook every one is refused.
  NewWindowHook on_new_window;
  // Popups: the page's title changes, and the web view the engine made.
  TitleHook on_title_changed;
  std::shared_ptr<PopupView> popup_view;
};

// A call that a page sent through the page bridge. The origin and the label
// come from the engine, never from the page's message.
struct BridgeCall {
  std::string command;
  nlohmann::json args;
  std::string origin;
  std::string label;
  // The arguments as the page sent them (JSON text), for readers that need
  // more than the parsed value (a key given twice, say). Empty: `args` alone.
  std::string args_text;
};

// A command's answer to the page: a JSON result, or an error text that
// rejects the page's promise.
struct CommandResult {
  bool ok = true;
  nlohmann::json value;
  std::string error;

  static CommandResult success(nlohmann::json v = nullptr) { return {true, std::move(v), {}}; }
  static CommandResult failure(std::string text) { return {false, nullptr, std::move(text)}; }
};
using Reply = std::function<void(CommandResult)>;

struct PageLoad {
  std::string url;
  bool finished = false;  // false: the load started
};

class WindowEvent {
 public:
  // Moved and Resized come once the window has settled in its new place or
  // size (or maximised, or full screen) and it answers the new values.
  enum class Kind { CloseRequested, Moved, Resized, Destroyed };
  explicit WindowEvent(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  // Only meaningful for CloseRequested: the window stays open.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  Kind kind_;
  bool close_prevented_ = false;
};

enum class RunEvent { Ready, Exit };

// A desktop notification.
struct Notification {
  std::string title;
  std::string body;
  std::string icon;    // handed to the notification service unchanged
  bool sound = true;   // false: the notification makes no sound
};

// A cookie as the web view would send it.
struct Cookie {
  std::string name;
  std::string value;
};

// A download the web view starts itself (a link with a download attribute,
// a blob: or data: address, an attachment), before anything is written.
class DownloadRequest {
 public:
  virtual ~DownloadRequest() = default;
  // The file name the web view would use; may be empty.
  virtual std::string suggested_name() const = 0;
  // The web view downloads the file to `path`, replacing what is there.
  virtual Status set_destination(const std::string& path) = 0;
  virtual void cancel() = 0;
};
using DownloadHandler = std::function<void(DownloadRequest&)>;

// Why a web view's page process went away: it ended unexpectedly (a crash,
// a kill, its memory limit), or anything else (ended on purpose).
enum class ProcessFailure { RendererExited, Other };

// What reaches past the window into its web view. Handlers registered here
// stay for the life of the web view and run on the event-loop thread.
class WebViewAccess {
 public:
  virtual ~WebViewAccess() = default;
  virtual Status set_password_autosave(bool on) = 0;
  virtual Status on_download(DownloadHandler handler) = 0;
  virtual Status on_process_failed(std::function<void(ProcessFailure)> handler) = 0;
  // The page asked to close its own window (a popup's window.close()).
  virtual Status on_close_requested(std::function<void()> handler) = 0;
  virtual void navigate(const std::string& url) = 0;
};

// One window with its web view. Owned by the App; references stay valid
// until the window is destroyed.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;

  // Runs the hook with the web view, on the event-loop thread; fails when the
  // web view cannot be reached (the window is gone).
  virtual Status with_web_view(const std::function<void(WebViewAccess&)>& hook) = 0;

  virtual Status set_title(const std::string& title) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void set_focus() = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void toggle_maximize() = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual void set_resizable(bool on) = 0;
  virtual void start_dragging() = 0;
  // Asks the window to close, as the user's close button does.
  virtual void close() = 0;

  virtual bool is_visible() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_fullscreen() const = 0;
  virtual Theme theme() const = 0;

  virtual Size inner_size() const = 0;
  virtual void set_inner_size(Size size) = 0;
  virtual Point outer_position() const = 0;
  virtual void set_outer_position(Point position) = 0;
  virtual bool has_decorations() const = 0;
  virtual void set_decorations(bool on) = 0;
  // Sets the window's icon from PNG images of several sizes. The images stay
  // valid while the App lives: the layer decodes each set once.
  virtual Status set_icon(const std::vector<std::string_view>& png_images) = 0;

  virtual std::optional<std::string> current_url() const = 0;
  virtual void load(const WebAddress& address) = 0;
  virtual Status reload() = 0;
  // One step back or forward in the web view's own history, also on pages
  // without script; fails only when the web view cannot be reached.
  virtual Status step_history(bool back) = 0;
  // The page zoom factor (1 is 100 %).
  virtual Status set_zoom(double factor) = 0;
  virtual void set_theme(Theme theme) = 0;
  // The window's badge count; none clears it. This platform shows no badge:
  // the count is kept and nothing else happens.
  virtual Status set_badge_count(std::optional<std::int64_t> count) = 0;
  // The cookies the web view would send to `url`, in its order; `done` runs
  // later on the event-loop thread, also when the window has gone meanwhile.
  virtual void cookies_for(const std::string& url, std::function<void(Result<std::vector<Cookie>>)> done) = 0;
  // Runs a script in the top-level document; the callback gets the result as
  // JSON text or the failure's text.
  virtual void evaluate_script(std::string script, std::function<void(Result<std::string>)> done) = 0;
  virtual void open_devtools() = 0;
  virtual void print() = 0;
};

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

// Told of every bound shortcut's key going down and up.
using ShortcutHandler = std::function<void(App&, const ShortcutEvent&)>;

// The tray: its menu, and what the user does with its icon.
struct TrayMenuItem {
  std::string id;
  std::string text;
};
struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle, Other };
  Kind kind = Kind::Click;
  Button button = Button::Left;
  bool released = false;  // a click: the button went up, else down
};
struct TraySpec {
  std::vector<TrayMenuItem> menu;
  std::function<void(App&, const std::string& item_id)> on_menu;
  std::function<void(App&, const TrayIconEvent&)> on_icon;
  // The icon: a picture, else PNG images of one icon (largest first), else none.
  std::optional<Picture> picture;
  std::vector<std::string_view> png_images;
};

// The typed state store: one shared value per type, for the state that
// handlers and commands share across threads. A value, once put in, stays
// for the life of the App.
class StateStore {
 public:
  // Puts the value in; false (and the first value kept) when one of its type is there.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }
  // The value of type T, or null when none was put in.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

// A plug-in of the application: told when a window is created and when the
// event loop ends. Entries with no behaviour keep their place in the order.
class Plugin {
 public:
  explicit Plugin(std::string name) : name_(std::move(name)) {}
  virtual ~Plugin() = default;
  const std::string& name() const { return name_; }
  // Before setup, when the event loop is about to run: an exit code ends the
  // program at once (a second launch that handed over, say).
  virtual std::optional<int> on_start(App&) { return std::nullopt; }
  virtual void on_window_created(App&, Window&) {}
  // Every window event, before the application's window-event hook: a close
  // request still leaves the window whole, shown and in its place.
  virtual void on_window_event(App&, Window&, const WindowEvent&) {}
  // The window is going away: it is already hidden, and its size and place
  // are no longer known.
  virtual void on_window_destroyed(App&, Window&) {}
  virtual void on_exit(App&) {}

 private:
  std::string name_;
};

using PageLoadHook = std::function<void(App&, Window&, const PageLoad&)>;
using CommandHook = std::function<void(App&, Window&, const BridgeCall&, Reply)>;
using SetupHook = std::function<Status(App&)>;
using WindowEventHook = std::function<void(App&, Window&, WindowEvent&)>;
using RunEventHook = std::function<void(App&, RunEvent)>;

struct AppHooks {
  PageLoadHook page_load;
  CommandHook command;
  SetupHook setup;
  WindowEventHook window_event;
};

// The running application: windows, the event loop and its thread.
class App {
 public:
  virtual ~App() = default;

  virtual const ShellContext& context() const = 0;
  // Builds a window and its web view; the App owns it.
  virtual Result<Window*> build_window(WindowSpec spec) = 0;
  // The application's windows in the order they were created.
  virtual std::vector<Window*> windows() = 0;
  virtual Window* window(std::string_view label) = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  // Every monitor's area on the desktop.
  virtual std::vector<Area> monitor_areas() const = 0;
  // The user's roaming application-data folder, and the application's own
  // data folder inside it (named by the identifier).
  virtual Result<std::string> roaming_data_dir() const = 0;
  virtual Result<std::string> app_data_dir() const = 0;
  // The user's download folder.
  virtual Result<std::string> downloads_dir() const = 0;
  // The user's home folder.
  virtual Result<std::string> home_dir() const = 0;
  virtual std::vector<Plugin*> plugins() = 0;

  // Opens an address with the system's handler.
  virtual Status open_external(const std::string& url) = 0;
  // Shows a desktop notification; `done` runs later on the event-loop thread
  // with the outcome.
  virtual void notify(const Notification& notification, std::function<void(Status)> done) = 0;
  // Shows the file selected in the system's file manager, or opens its
  // folder where no file manager answers; `done` as for notify.
  virtual void reveal_file(const std::string& path, std::function<void(Status)> done) = 0;

  // A tray icon with its menu; gives the id the layer made for it.
  virtual Result<std::string> build_tray(TraySpec spec) = 0;
  // Removes the tray icon `id`; false when there is none.
  virtual bool remove_tray(std::string_view id) = 0;
  // Reads and decodes an image file (PNG, ICO, ...).
  virtual Result<Picture> read_picture(const std::string& path) const = 0;

  // The global-shortcut facility: one handler for every bound shortcut,
  // told of its key going down and up; then the shortcuts to bind.
  virtual Status register_shortcut_handler(ShortcutHandler handler) = 0;
  virtual Status bind_shortcut(const Shortcut& shortcut) = 0;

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

  AppBuilder& plugin(std::unique_ptr<Plugin> p) { setup_.plugins.push_back(std::move(p)); return *this; }
  AppBuilder& on_page_load(PageLoadHook h) { setup_.hooks.page_load = std::move(h); return *this; }
  AppBuilder& on_command(CommandHook h) { setup_.hooks.command = std::move(h); return *this; }
  AppBuilder& on_setup(SetupHook h) { setup_.hooks.setup = std::move(h); return *this; }
  AppBuilder& on_window_event(WindowEventHook h) { setup_.hooks.window_event = std::move(h); return *this; }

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
