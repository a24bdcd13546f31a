#pragma once
// One window with its web view: what it is built from, its events and what
// can be done with it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/geometry.h"
#include "shell/result.h"
#include "shell/web_view.h"

namespace norv::shell {

class App;
class Window;

enum class Theme { System, Light, Dark };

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
// Asked as a page asks for a new window, before anything is made for it (its
// features are not known yet). `held`: the popups the window holds open now,
// those its popups opened and those still waiting for the new-window hook
// included. False refuses the request at once: the page gets no window.
using PopupGate = std::function<bool(std::size_t held)>;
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
  // The web view's stored data (local storage, cookies), and its caches kept
  // apart in the user's cache folder; both empty for a web view that keeps nothing.
  std::string data_dir;
  std::string cache_dir;
  Theme theme = Theme::System;
  // The window and its web view are drawn dark, not in the engine's white,
  // until its first page reports a background of its own.
  bool dark_until_first_page = false;
  bool decorations = true;
  // The browser-argument text of the window's configuration, and the two
  // of its switches this platform's web view has settings for.
  std::string browser_arguments;
  bool ignore_certificate_errors = false;
  bool webgpu = false;
  std::optional<std::string> proxy_url;
  std::optional<Point> position;
  // New-window requests of the page; without a hook every one is refused.
  NewWindowHook on_new_window;
  // Without a gate every request goes on to the hook.
  PopupGate popup_gate;
  // Popups: the page's title changes, and the web view the engine made.
  TitleHook on_title_changed;
  std::shared_ptr<PopupView> popup_view;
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
  // Asks the window to close, as the user's close button does; while a
  // dialog of the window's own is open, once it has closed.
  virtual void close() = 0;

  virtual bool is_visible() const = 0;
  // Whether the window has been on screen since it was built: until then its
  // place is the system's to choose.
  virtual bool has_been_shown() const = 0;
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
  // Shows the print dialog for the page, which runs a loop of its own until
  // it closes. `answer` is told first, before that loop: a window has one
  // print dialog at a time, and a call while it is open (or its printing
  // runs), or once the program is ending, is refused at once and shows
  // nothing.
  virtual void print(const std::function<void(Status)>& answer) = 0;
};

}  // namespace norv::shell
