/*
 * Stands in for the window shell in tests: FakeWindow and FakeApp keep public fields that record
 * what was asked of them and that tests set to steer the answers. A non-empty error string turns
 * the matching operations into failures, and callbacks such as notify, cookies_for, reveal_file
 * and dispatch run at once on the calling thread. FakeApp owns the windows it builds and tells
 * each plugin about every new window and about the first exit request; timers wait in a list until
 * run_timers, and run only calls the setup hook and then inspect.
 */
#pragma once
// A test double of the window-shell layer: windows that remember what was
// asked of them, an App that builds them and never runs a loop.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/app.h"

namespace norv::fakes {

// A download the fake web view started: what the handler decided.
class FakeDownload final : public shell::DownloadRequest {
 public:
  explicit FakeDownload(std::string name) : name(std::move(name)) {}
  std::string name;
  std::string destination_error;  // makes set_destination fail
  std::optional<std::string> destination;
  bool cancelled = false;
  std::size_t name_extra = 0;  // what the web view adds to the name while it writes
  std::function<void(const shell::DownloadFailure&)> failed;
  std::string suggested_name() const override { return name; }
  std::size_t working_name_extra() const override { return name_extra; }
  // A failing call leaves `destination` unset, so tests can tell a refused path from one that was
  // taken.
  Status set_destination(const std::string& path) override {
    if (!destination_error.empty()) return Status::failure(destination_error);
    destination = path;
    return {};
  }
  // The handler is only stored; a test calls `failed` itself to act out a failed download.
  void on_failed(std::function<void(const shell::DownloadFailure&)> handler) override { failed = std::move(handler); }
  void cancel() override { cancelled = true; }
};

class FakeWindow final : public shell::Window, public shell::WebViewAccess {
 public:
  // `title` reads this->spec because the parameter has been moved from; spec is declared first, so
  // it is set before title.
  explicit FakeWindow(shell::WindowSpec spec) : spec(std::move(spec)), title(this->spec.title) {}
  shell::WindowSpec spec;
  std::vector<std::string> calls;
  bool visible = false, minimized = false, maximized = false, fullscreen = false, decorations = true;
  // Whether the window has been on screen: most tests treat a built window as one that was.
  bool shown = true;
  shell::Size size{800, 600};
  shell::Point position{0, 0};
  std::optional<std::string> url;

  const std::string& label() const override { return spec.label; }

  // The web view: `hand_over_error` makes with_web_view fail; `hook_error`
  // makes the registrations fail.
  std::string hand_over_error, hook_error;
  std::optional<bool> password_autosave;
  shell::DownloadHandler download_handler;
  std::function<void(shell::ProcessFailure)> process_failed;
  std::function<void()> close_requested;
  std::vector<std::string> navigations;
  // The call is logged even when it fails, and on failure the hook never runs, so nothing gets
  // registered.
  Status with_web_view(const std::function<void(shell::WebViewAccess&)>& hook) override {
    calls.push_back("with_web_view");
    if (!hand_over_error.empty()) return Status::failure(hand_over_error);
    hook(*this);
    return {};
  }
  Status hook_status() const { return hook_error.empty() ? Status() : Status::failure(hook_error); }
  // Each registration checks hook_error before storing, so on failure the stored handler or value
  // stays empty.
  Status set_password_autosave(bool on) override {
    if (!hook_error.empty()) return hook_status();
    password_autosave = on;
    return {};
  }
  Status on_download(shell::DownloadHandler handler) override {
    if (!hook_error.empty()) return hook_status();
    download_handler = std::move(handler);
    return {};
  }
  Status on_process_failed(std::function<void(shell::ProcessFailure)> handler) override {
    if (!hook_error.empty()) return hook_status();
    process_failed = std::move(handler);
    return {};
  }
  Status on_close_requested(std::function<void()> handler) override {
    if (!hook_error.empty()) return hook_status();
    close_requested = std::move(handler);
    return {};
  }
  void navigate(const std::string& url) override {
    navigations.push_back(url);
    calls.push_back("navigate " + url);
  }

  std::string title;
  std::string title_error;
  // On failure the title keeps its previous value.
  Status set_title(const std::string& t) override {
    if (!title_error.empty()) return Status::failure(title_error);
    title = t;
    return {};
  }
  // clang-format off
  void show() override { visible = shown = true; calls.push_back("show"); }
  void hide() override { visible = false; calls.push_back("hide"); }
  void set_focus() override { calls.push_back("focus"); }
  void minimize() override { minimized = true; calls.push_back("minimize"); }
  void unminimize() override { minimized = false; calls.push_back("unminimize"); }
  void maximize() override { maximized = true; calls.push_back("maximize"); }
  void unmaximize() override { maximized = false; calls.push_back("unmaximize"); }
  void toggle_maximize() override { maximized = !maximized; calls.push_back("toggle_maximize"); }
  void set_fullscreen(bool on) override { fullscreen = on; calls.push_back(on ? "fullscreen on" : "fullscreen off"); }
  void set_resizable(bool on) override { calls.push_back(on ? "resizable on" : "resizable off"); }
  void start_dragging() override { calls.push_back("start_dragging"); }
  void close() override { calls.push_back("close"); }
  bool is_visible() const override { return visible; }
  bool has_been_shown() const override { return shown; }
  bool is_minimized() const override { return minimized; }
  bool is_maximized() const override { return maximized; }
  bool is_fullscreen() const override { return fullscreen; }
  shell::Theme theme() const override { return shell::Theme::Light; }
  shell::Size inner_size() const override { return size; }
  void set_inner_size(shell::Size s) override { size = s; calls.push_back("set_inner_size"); }
  shell::Point outer_position() const override { return position; }
  void set_outer_position(shell::Point p) override { position = p; calls.push_back("set_outer_position"); }
  bool has_decorations() const override { return decorations; }
  void set_decorations(bool on) override { decorations = on; calls.push_back("set_decorations"); }
  Status set_icon(const std::vector<std::string_view>&) override { return {}; }
  std::optional<std::string> current_url() const override { return url; }
  void load(const shell::WebAddress& address) override { calls.push_back("load " + address.text); }
  // `web_view_error` makes the web-view operations below fail.
  std::string web_view_error;
  Status web_view_status() const { return web_view_error.empty() ? Status() : Status::failure(web_view_error); }
  // The call is logged before the result, so a failed reload or history step still appears in
  // `calls`.
  Status reload() override { calls.push_back("reload"); return web_view_status(); }
  Status step_history(bool back) override { calls.push_back(back ? "back" : "forward"); return web_view_status(); }
  // clang-format on
  // What cookies_for answers, and the addresses it was asked for.
  std::vector<shell::Cookie> cookies;
  std::string cookie_error;
  std::vector<std::string> cookie_queries;
  // `done` runs before this returns, with the fixed `cookies` list or the failure; the address is
  // logged either way.
  void cookies_for(const std::string& url, std::function<void(Result<std::vector<shell::Cookie>>)> done) override {
    cookie_queries.push_back(url);
    if (cookie_error.empty()) done(Result<std::vector<shell::Cookie>>::success(cookies));
    else done(Result<std::vector<shell::Cookie>>::failure(cookie_error));
  }
  std::optional<double> zoom;
  Status set_zoom(double factor) override {
    if (!web_view_error.empty()) return web_view_status();
    zoom = factor;
    return {};
  }
  std::optional<shell::Theme> set_theme_to;
  void set_theme(shell::Theme theme) override { set_theme_to = theme; }
  std::optional<std::int64_t> badge;
  std::vector<std::optional<std::int64_t>> badge_calls;
  // Every request, failed ones included, is logged in badge_calls, while `badge` changes only on
  // success; nullopt is a valid count.
  Status set_badge_count(std::optional<std::int64_t> count) override {
    badge_calls.push_back(count);
    if (!web_view_error.empty()) return web_view_status();
    badge = count;
    return {};
  }
  // Scripts are recorded; `script_error` makes them fail.
  std::vector<std::string> scripts;
  std::string script_error;
  // The script is kept even when no callback is given; a success answers "null".
  void evaluate_script(std::string script, std::function<void(Result<std::string>)> done) override {
    scripts.push_back(std::move(script));
    if (!done) return;
    if (script_error.empty()) done(Result<std::string>::success("null"));
    else done(Result<std::string>::failure(script_error));
  }
  void open_devtools() override { calls.push_back("devtools"); }
  // Printing always answers success, synchronously.
  void print(const std::function<void(Status)>& answer) override {
    calls.push_back("print");
    answer({});
  }
};

class FakeApp final : public shell::App {
 public:
  // Every folder the app reports is built from `home`, so a test's TempDir can stand in for all of
  // them.
  explicit FakeApp(shell::AppSetup setup, std::string home = "/tmp") : setup(std::move(setup)), home(std::move(home)) {}
  shell::AppSetup setup;
  std::string home;
  std::optional<shell::Monitor> monitor;
  // Windows live behind unique_ptr, so the pointers build_window hands out stay valid as the
  // vector grows, for as long as the app lives.
  std::vector<std::unique_ptr<FakeWindow>> built;
  std::string build_error;
  int loop_exit_code = 0;
  // Called at the end of run(), while everything built still exists.
  std::function<void(FakeApp&)> inspect;

  const shell::ShellContext& context() const override { return setup.context; }
  // Each plugin's on_window_created runs, in plugin order, before the new window is returned.
  Result<shell::Window*> build_window(shell::WindowSpec spec) override {
    if (!build_error.empty()) return Result<shell::Window*>::failure(build_error);
    built.push_back(std::make_unique<FakeWindow>(std::move(spec)));
    for (auto& p : setup.plugins) p->on_window_created(*this, *built.back());
    return Result<shell::Window*>::success(built.back().get());
  }
  std::vector<shell::Window*> windows() override {
    std::vector<shell::Window*> out;
    for (auto& w : built) out.push_back(w.get());
    return out;
  }
  // Returns the first window with that label, or nullptr when none matches.
  shell::Window* window(std::string_view label) override {
    for (auto& w : built)
      if (w->label() == label) return w.get();
    return nullptr;
  }
  std::optional<shell::Monitor> primary_monitor() const override { return monitor; }
  // One screen area unless a test replaces it.
  std::vector<shell::Area> areas{{0, 0, 1920, 1080}};
  std::vector<shell::Area> monitor_areas() const override { return areas; }
  Result<std::string> roaming_data_dir() const override { return Result<std::string>::success(home); }
  Result<std::string> app_data_dir() const override {
    // The app data folder is the context identifier under home.
    return Result<std::string>::success(home + "/" + setup.context.identifier);
  }
  Result<std::string> cache_dir() const override { return Result<std::string>::success(home + "/.cache"); }
  Result<std::string> downloads_dir() const override { return Result<std::string>::success(home + "/Downloads"); }
  Result<std::string> home_dir() const override { return Result<std::string>::success(home); }
  std::vector<shell::Plugin*> plugins() override {
    std::vector<shell::Plugin*> out;
    for (auto& p : setup.plugins) out.push_back(p.get());
    return out;
  }
  std::vector<std::string> opened;
  Status open_external(const std::string& url) override {
    opened.push_back(url);
    return {};
  }
  // Runs at once, one call at a time, as the event-loop thread would.
  std::recursive_mutex loop_mutex;
  // Notifications and revealed files are recorded; the errors make them fail.
  std::vector<shell::Notification> notifications;
  std::string notify_error;
  void notify(const shell::Notification& n, std::function<void(Status)> done) override {
    notifications.push_back(n);
    done(notify_error.empty() ? Status() : Status::failure(notify_error));
  }
  std::vector<std::string> revealed;
  std::string reveal_error;
  void reveal_file(const std::string& path, std::function<void(Status)> done) override {
    revealed.push_back(path);
    done(reveal_error.empty() ? Status() : Status::failure(reveal_error));
  }
  // The mutex is recursive, so a dispatched function may dispatch again on the same thread without
  // deadlock while calls from other threads still run one at a time.
  void dispatch(std::function<void()> fn) override {
    std::lock_guard lock(loop_mutex);
    fn();
  }
  // Every call is logged and sets the exit code, but only the first tells the plugins an exit was
  // requested.
  void exit(int code) override {
    loop_exit_code = code;
    exits.push_back(code);
    if (exits.size() == 1)
      for (auto& plugin : setup.plugins) plugin->on_exit_requested(*this);
  }
  std::vector<int> exits;

  // Trays by id; `tray_error` makes building one fail.
  std::map<std::string, shell::TraySpec> trays;
  std::string tray_error;
  int trays_built = 0;
  // Ids count up from "tray-1" on successful builds only and are not reused after removal.
  Result<std::string> build_tray(shell::TraySpec spec) override {
    if (!tray_error.empty()) return Result<std::string>::failure(tray_error);
    std::string id = "tray-" + std::to_string(++trays_built);
    trays[id] = std::move(spec);
    return Result<std::string>::success(id);
  }
  std::vector<std::string> removed_trays;
  // Unknown ids are logged as well; the result says whether a tray was actually removed.
  bool remove_tray(std::string_view id) override {
    removed_trays.emplace_back(id);
    return trays.erase(std::string(id)) > 0;
  }
  // Pictures by path; any other path does not read.
  std::map<std::string, shell::Picture> pictures;
  // Only paths a test placed in `pictures` can be read.
  Result<shell::Picture> read_picture(const std::string& path) const override {
    auto it = pictures.find(path);
    if (it == pictures.end()) return Result<shell::Picture>::failure("No such file or directory");
    return Result<shell::Picture>::success(it->second);
  }

  std::string shortcut_plugin_error, shortcut_bind_error;
  shell::ShortcutHandler shortcut_handler;
  std::vector<shell::Shortcut> bound_shortcuts;
  // On failure the handler is not stored.
  Status register_shortcut_handler(shell::ShortcutHandler handler) override {
    if (!shortcut_plugin_error.empty()) return Status::failure(shortcut_plugin_error);
    shortcut_handler = std::move(handler);
    return {};
  }
  Status bind_shortcut(const shell::Shortcut& shortcut) override {
    if (!shortcut_bind_error.empty()) return Status::failure(shortcut_bind_error);
    bound_shortcuts.push_back(shortcut);
    return {};
  }

  // Timers wait here until the test runs them.
  std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
  // The delay is recorded but never waited on; nothing runs until run_timers.
  void run_after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    timers.emplace_back(delay, std::move(fn));
  }
  // Runs the timers set so far (and not those they set).
  void run_timers() {
    // The list is moved out and cleared first, so timers set by these callbacks land in a fresh
    // list and wait for the next call.
    auto due = std::move(timers);
    timers.clear();
    for (auto& [delay, fn] : due) fn();
  }
  // The code is read before the setup hook runs, so exit() calls from the hook change
  // loop_exit_code but not this return value; a failed setup returns 1.
  int run(shell::RunEventHook) override {
    int code = loop_exit_code;
    if (setup.hooks.setup) {
      Status status = setup.hooks.setup(*this);
      if (!status) code = 1;
    }
    if (inspect) inspect(*this);
    return code;
  }
};

// The cast is unchecked, so it is valid only for windows this FakeApp built.
inline FakeWindow& as_fake(shell::Window& w) { return static_cast<FakeWindow&>(w); }

}  // namespace norv::fakes
