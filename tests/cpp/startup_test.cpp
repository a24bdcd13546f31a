/*
 * Tests start-up on a FakeApp shell and the pieces it wires together: config failures and their
 * exit codes, the plugins and main window it creates, the derived start-up values, the
 * window-state file, the page-load, close and second-launch hooks, and the single-instance guard.
 * The `launch` helper runs run_startup with a backend that builds a FakeApp, and an inspect
 * callback copies what the app holds into a Launch record. The single-instance tests speak the
 * guard's socket protocol directly: a JSON message, a half-close to end it, and a one-byte answer.
 * They start rival launches as threads or forked children (ChildLaunch, LockHolder) and put files,
 * locks or listeners at the socket path and its ".lock" neighbour. An accept4 defined here counts,
 * once enabled, the accepts made on any descriptor other than the listener.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "config/documents.h"
#include "fake_shell.h"
#include "shell/exit_signals.h"
#include "shell/single_instance.h"
#include "shell/window_state.h"
#include "startup/handlers.h"
#include "startup/run.h"
#include "startup/startup_values.h"
#include "state/shared_state.h"
#include "state/window_state_flags.h"
#include "temp_dir.h"
#include "windows/last_url.h"

using norv::fakes::FakeApp;

namespace {

// What one launch() observed. code stays -1 until run_startup returns. state_download_dir keeps
// "(missing)" until the inspect callback finds the shared state, so a test can tell no state at
// all from a state whose download folder is the empty string.
struct Launch {
  int code = -1;
  std::string err;
  bool built = false;
  std::vector<std::string> plugins;
  unsigned restore_flags = 0;
  std::vector<norv::shell::WindowSpec> windows;
  std::string state_download_dir = "(missing)";
  bool download_state_empty = false;
};

// Parses the stock norv config, lets the caller change the JSON tree, and dumps it back, so each
// case differs from the default in one field; for example, setting "windows" to [] gives a config
// with no window.
std::string norv_json_with(const std::function<void(nlohmann::json&)>& edit) {
  auto doc = nlohmann::json::parse(norv::norv_json_text());
  edit(doc);
  return doc.dump();
}

// Runs start-up on a fake shell; `build_error` makes building the shell fail.
Launch launch(std::string_view norv_json, std::string build_error = "", std::string home = "/tmp/norv-startup-test",
              std::string_view app_config = norv::app_config_text()) {
  // Captured by reference by the backend and by the inspect lambda, so everything they record ends
  // up in the Launch this function returns.
  Launch result;
  // The backend run_startup calls with the AppSetup it has assembled: it either fails with
  // build_error or wraps the setup in a FakeApp whose user folders lie under home.
  norv::shell::Backend backend = [&](norv::shell::AppSetup setup) {
    using R = norv::Result<std::unique_ptr<norv::shell::App>>;
    // A non-empty build_error turns into a failed Result; FatalFailuresEndWithTheirCodes expects
    // exit code 1 and the "[Norv] Fatal error while building" prefix for it.
    if (!build_error.empty()) return R::failure(build_error);
    auto app = std::make_unique<FakeApp>(std::move(setup), home);
    // Set only once building succeeds, so the config-error cases can show that start-up stopped
    // before it reached the backend.
    result.built = true;
    // Takes a snapshot of the built app: plugin names in registration order, the restore flags of
    // the first plugin, the spec of each window built, and the shared and download state left for
    // the commands.
    app->inspect = [&result](FakeApp& a) {
      for (auto* p : a.plugins()) result.plugins.push_back(p->name());
      // The cast relies on the window-state store being registered first; RegistersPluginsInOrder
      // checks that "window-state" leads the list.
      result.restore_flags = static_cast<norv::shell::WindowStateStore*>(a.plugins().front())->restore_flags();
      for (auto& w : a.built) result.windows.push_back(w->spec);
      // try_multi_window_state gives nothing when no shared state was set up, and
      // state_download_dir then keeps "(missing)".
      if (auto state = norv::try_multi_window_state(a)) result.state_download_dir = state->config.download_dir;
      // True only when a last-download record exists and its path is empty; with no record at all
      // it stays false.
      if (auto last = norv::last_download_state(a)) result.download_state_empty = !last->path;
    };
    // The FakeApp's ownership moves into the Result as a unique_ptr to the base App.
    return R::success(std::unique_ptr<norv::shell::App>(app.release()));
  };
  ::testing::internal::CaptureStderr();
  // run_startup gets both config texts and the backend and returns the process exit code. Stderr
  // is captured around it so tests can match exact message prefixes.
  result.code = norv::run_startup({norv_json, app_config}, backend);
  result.err = ::testing::internal::GetCapturedStderr();
  return result;
}

}  // namespace

// Config errors end with 101 before anything is built; a shell that cannot be built ends with 1.
TEST(Startup, FatalFailuresEndWithTheirCodes) {
  // "windows" must be an array, so a number fails parsing with an "invalid type" message.
  auto bad = launch("{\"windows\": 3}");
  EXPECT_EQ(bad.code, 101);
  // rfind(prefix, 0) == 0 holds only when err starts with prefix.
  EXPECT_EQ(bad.err.rfind("Failed to parse norv config: invalid type", 0), 0u) << bad.err;

  // "[" is not valid JSON, so the app config fails to parse and the backend is never reached.
  auto bad_app_config = launch(norv::norv_json_text(), "", "/tmp/norv-startup-test", "[");
  EXPECT_EQ(bad_app_config.code, 101);
  EXPECT_EQ(bad_app_config.err.rfind("Failed to parse the window shell configuration: ", 0), 0u) << bad_app_config.err;
  EXPECT_FALSE(bad_app_config.built);

  // An empty windows array is also fatal (101) and stops start-up before building.
  auto no_windows = launch(norv_json_with([](auto& d) { d["windows"] = nlohmann::json::array(); }));
  EXPECT_EQ(no_windows.code, 101);
  EXPECT_FALSE(no_windows.built);

  // The backend fails here, so the exit code is 1, not the 101 of config errors.
  auto unbuildable = launch(norv::norv_json_text(), "cannot open display");
  EXPECT_EQ(unbuildable.code, 1);
  EXPECT_EQ(unbuildable.err.rfind("[Norv] Fatal error while building", 0), 0u);
  // The backend's message follows " application: " in the fatal line.
  EXPECT_NE(unbuildable.err.find(" application: cannot open display"), std::string::npos);
}

TEST(Startup, RegistersPluginsInOrderAndCreatesTheMainWindowHidden) {
  auto run = launch(norv::norv_json_text());
  EXPECT_EQ(run.code, 0);
  // launch() reads restore flags from the first plugin, so the order matters; the single-instance
  // guard comes last.
  EXPECT_EQ(run.plugins, (std::vector<std::string>{"window-state", "sign-in", "http", "shell", "notification", "opener",
                                                   "single-instance"}));
  // The default config's restore flags, the same value window_state_restore_flags(false) gives in
  // DerivedValues.
  EXPECT_EQ(run.restore_flags, 23u);

  ASSERT_EQ(run.windows.size(), 1u);
  const auto& spec = run.windows[0];
  EXPECT_EQ(spec.label, "norv");
  // The window starts hidden; the page-load hook shows it once its first real page has loaded.
  EXPECT_FALSE(spec.visible);
  EXPECT_EQ(spec.title, "Murlo Varnek");
  EXPECT_EQ(spec.address.kind, norv::shell::WebAddress::Kind::Local);
  EXPECT_EQ(spec.address.text, "index.html");
  // data_dir is a folder directly under home, and cache_dir is the same name under home/.cache.
  EXPECT_EQ(spec.data_dir, "/tmp/norv-startup-test/Murlo Varnek");
  EXPECT_EQ(spec.cache_dir, "/tmp/norv-startup-test/.cache/Murlo Varnek");
  // The user agent carries a Windows platform token starting at character 13.
  EXPECT_EQ(spec.user_agent.find("Windows NT 10.0"), 13u);
  // Setup leaves the shared state for the commands: the configuration and no download yet.
  EXPECT_EQ(run.state_download_dir, "");
  EXPECT_TRUE(run.download_state_empty);

  // Both changes at once: a fullscreen first window and multi_instance on.
  auto fullscreen_multi = launch(norv_json_with([](auto& d) {
    d["windows"][0]["fullscreen"] = true;
    d["multi_instance"] = true;
  }));
  // multi_instance drops the single-instance plugin, leaving 6 of the 7.
  EXPECT_EQ(fullscreen_multi.plugins.size(), 6u);  // no single-instance guard
  // The same value window_state_restore_flags(true) gives, in place of the 23 used for the default
  // window.
  EXPECT_EQ(fullscreen_multi.restore_flags, 32u);
}

TEST(Startup, DerivedValues) {
  // value() expects the stock config to parse.
  auto config = norv::read_norv_config(norv::norv_json_text()).value();
  auto v = norv::derive_startup_values(config);
  EXPECT_FALSE(v.remember_last_url);  // a "local" entry never remembers
  EXPECT_FALSE(v.tray_on);
  config.windows[0].start_to_tray = true;
  // start_to_tray alone is not enough: start_in_tray also needs system_tray.windows.
  EXPECT_FALSE(norv::derive_startup_values(config).start_in_tray);  // the tray is off
  config.system_tray.windows = true;
  EXPECT_TRUE(norv::derive_startup_values(config).start_in_tray);
  // remember_last_url follows the entry's url_type: "web" remembers, while the default "local"
  // does not.
  config.windows[0].url_type = "web";
  EXPECT_TRUE(norv::derive_startup_values(config).remember_last_url);

  // Exact values of the restore and save flag sets for both cases; any change to either set shows
  // up here.
  EXPECT_EQ(norv::window_state_restore_flags(false), 23u);
  EXPECT_EQ(norv::window_state_restore_flags(true), 32u);
  EXPECT_EQ(norv::window_state_save_flags(false), 31u);
  EXPECT_EQ(norv::window_state_save_flags(true), 63u);
  // "norv" and its numbered siblings are tracked; any label starting with "norv-popup-" is not,
  // even with nothing after the prefix.
  for (auto [label, tracked] : std::vector<std::pair<std::string, bool>>{
           {"norv", true}, {"norv-3", true}, {"norv-popup-2", false}, {"norv-popup-", false}}) {
    EXPECT_EQ(norv::is_state_tracked_window(label), tracked) << label;
  }
}

TEST(WindowStateStore, RestoresTrackedWindowsButNeverShowsThemAndSkipsPopups) {
  // Removed first so a state file left by an earlier run cannot leak into the restore.
  const std::string home = ::testing::TempDir() + "norv-window-state";
  std::filesystem::remove_all(home);
  norv::shell::AppSetup setup;
  setup.context.identifier = "com.test";
  // The store is built with the restore flags and a predicate that picks the labels it saves and
  // restores.
  setup.plugins.push_back(std::make_unique<norv::shell::WindowStateStore>(23, norv::is_state_tracked_window));
  {
    // The first app lives only inside this block; at the end its setup, which holds the same
    // store, is moved back out for the second app.
    FakeApp first(std::move(setup), home);
    norv::shell::WindowSpec main_spec, popup_spec;
    main_spec.label = "norv";
    popup_spec.label = "norv-popup-1";
    auto* main = &norv::fakes::as_fake(*first.build_window(main_spec).value());
    first.build_window(popup_spec);
    main->size = {1000, 700};
    main->position = {40, 50};
    main->visible = true;
    // on_exit writes the state file. The popup's label is not tracked, so only "norv" is saved.
    first.plugins().front()->on_exit(first);
    setup = std::move(first.setup);
  }
  FakeApp second(std::move(setup), home);
  norv::shell::WindowSpec main_spec, popup_spec;
  main_spec.label = "norv";
  popup_spec.label = "norv-popup-1";
  // Building a window with a saved label restores its record as it is built.
  auto& main = norv::fakes::as_fake(*second.build_window(main_spec).value());
  auto& popup = norv::fakes::as_fake(*second.build_window(popup_spec).value());
  EXPECT_EQ(main.size.width, 1000);
  EXPECT_EQ(main.position.y, 50);
  // visible was true when saved, yet the restored window stays hidden.
  EXPECT_FALSE(main.visible);  // the restore set never shows a window
  // The untracked popup gets no call at all.
  EXPECT_TRUE(popup.calls.empty());

  // A position no monitor shows any more is left to the system.
  second.areas = {{2000, 0, 1280, 1024}};
  norv::shell::WindowSpec again;
  again.label = "norv";
  second.built.clear();
  auto& moved = norv::fakes::as_fake(*second.build_window(again).value());
  EXPECT_EQ(moved.size.width, 1000);
  // The size is still restored, but no outer position is set, so the system places the window.
  EXPECT_EQ(std::count(moved.calls.begin(), moved.calls.end(), "set_outer_position"), 0);
}

TEST(WindowStateStore, RecordsWhileTheWindowStandsNeverFromOneGone) {
  using norv::shell::WindowEvent;
  const std::string home = ::testing::TempDir() + "norv-window-state-close";
  std::filesystem::remove_all(home);
  norv::shell::AppSetup setup;
  setup.context.identifier = "com.test";
  setup.plugins.push_back(std::make_unique<norv::shell::WindowStateStore>(23, norv::is_state_tracked_window));
  FakeApp app(std::move(setup), home);
  norv::shell::WindowSpec spec;
  spec.label = "norv";
  auto& main = norv::fakes::as_fake(*app.build_window(spec).value());
  auto* store = app.plugins().front();
  main.size = {1000, 700};
  main.position = {40, 50};
  // A Resized event records the live geometry: 1000×700 at (40, 50).
  store->on_window_event(app, main, WindowEvent(WindowEvent::Kind::Resized));
  main.position = {60, 70};
  // CloseRequested records again while the window still stands, catching the move to (60, 70),
  // which is what the file later holds.
  store->on_window_event(app, main, WindowEvent(WindowEvent::Kind::CloseRequested));
  // What a window answers once it is gone must not reach the file.
  main.size = {0, 0};
  main.position = {0, 0};
  main.decorations = false;
  store->on_window_event(app, main, WindowEvent(WindowEvent::Kind::Destroyed));
  store->on_window_destroyed(app, main);
  // With no window left in built, on_exit has only the recorded values to write.
  app.built.clear();
  store->on_exit(app);
  // The state file sits at home/identifier/.window-state.json.
  std::ifstream file(home + "/com.test/.window-state.json");
  auto saved = nlohmann::json::parse(file);
  EXPECT_EQ(saved["norv"], (nlohmann::json{{"width", 1000.0},
                                           {"height", 700.0},
                                           {"x", 60.0},
                                           {"y", 70.0},
                                           {"maximized", false},
                                           {"decorations", true}}));

  // A record left by a window that was already gone restores nothing.
  std::ofstream(home + "/com.test/.window-state.json")
      << R"({"norv": {"width": 0, "height": 0, "x": 0, "y": 0, "maximized": false, "decorations": false}})";
  norv::shell::AppSetup again;
  again.context.identifier = "com.test";
  again.plugins.push_back(std::make_unique<norv::shell::WindowStateStore>(23, norv::is_state_tracked_window));
  FakeApp next(std::move(again), home);
  // Such a record restores nothing: no call is made and decorations keeps its default true,
  // although the record says false.
  auto& restored = norv::fakes::as_fake(*next.build_window(spec).value());
  EXPECT_TRUE(restored.calls.empty());
  EXPECT_TRUE(restored.decorations);
}

TEST(WindowStateStore, ReadsOnlyASmallWellFormedFileAndKeepsOnlyTheAspectsItKnows) {
  const std::string home = ::testing::TempDir() + "norv-window-state-read";
  const std::string path = home + "/com.test/.window-state.json";
  // Wipes the folder, writes text as the state file, and returns a new FakeApp with a fresh store,
  // so no case sees another's file or memory.
  const auto start = [&](const std::string& text) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home + "/com.test");
    std::ofstream(path) << text;
    norv::shell::AppSetup setup;
    setup.context.identifier = "com.test";
    setup.plugins.push_back(std::make_unique<norv::shell::WindowStateStore>(23, norv::is_state_tracked_window));
    return std::make_unique<FakeApp>(std::move(setup), home);
  };
  norv::shell::WindowSpec spec;
  spec.label = "norv";

  // Too large to be the program's, or not an object: as if there were no file, said once.
  const std::string record = R"("norv": {"width": 900, "height": 600})";
  // Each pair is a file text and the reason expected in its one stderr line. The first is a
  // well-formed object padded to 300 KiB, over the 64 KiB cap. The 60,000 '[' stay under the cap
  // but are not JSON. An array holding the object is valid JSON but not an object, and the cut-off
  // object is not JSON.
  const std::vector<std::pair<std::string, std::string>> refused{
      {"{" + record + R"(, "pad": ")" + std::string(300 * 1024, 'x') + "\"}", "larger than 64 KiB"},
      {std::string(60000, '['), "it is not a JSON object"},
      {"[{" + record + "}]", "it is not a JSON object"},
      {"{" + record, "it is not a JSON object"},
  };
  for (const auto& [text, why] : refused) {
    // Every case starts from a freshly written file and a new app.
    auto app = start(text);
    ::testing::internal::CaptureStderr();
    auto& main = norv::fakes::as_fake(*app->build_window(spec).value());
    // Exactly one line per refused file, naming the path and the reason.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Norv] Ignoring the window state in " + path + ": " + why + "\n");
    // A refused file is treated as absent, so the window gets no call.
    EXPECT_TRUE(main.calls.empty()) << why;
  }

  // Keys the program does not know are dropped, never written back.
  auto app = start(R"({"norv": {"width": 900, "height": 600, "pad": "xxxx", "x": "left", "maximized": 1},)"
                   R"( "norv-popup-1": {"width": 5, "height": 5}, "junk": 7})");
  auto& main = norv::fakes::as_fake(*app->build_window(spec).value());
  // The valid width and height are still applied.
  EXPECT_EQ(main.size.width, 900);
  // With "x" unusable and no "y", no position is set.
  EXPECT_EQ(std::count(main.calls.begin(), main.calls.end(), "set_outer_position"), 0);
  app->built.clear();
  app->plugins().front()->on_exit(*app);
  std::ifstream file(path);
  // The file written back holds only the valid fields of "norv"; the popup record, the unknown
  // keys and "junk" are all gone.
  EXPECT_EQ(nlohmann::json::parse(file), (nlohmann::json{{"norv", {{"width", 900}, {"height", 600}}}}));
}

TEST(StartupHooks, TheMainWindowIsShownOnceAtItsFirstRealPageLoad) {
  norv::shell::AppSetup setup;
  FakeApp app(std::move(setup));
  norv::shell::WindowSpec main_spec, numbered_spec;
  main_spec.label = "norv";
  numbered_spec.label = "norv-2";
  auto& main = norv::fakes::as_fake(*app.build_window(main_spec).value());
  auto& numbered = norv::fakes::as_fake(*app.build_window(numbered_spec).value());
  auto flag = std::make_shared<std::atomic<bool>>(false);
  // The hook is built from the shared flag, a second argument that is false here, and a runtime.
  auto hook = norv::handle_page_load(flag, false, std::make_shared<norv::shell::AsyncRuntime>());

  // Neither about:blank nor an unfinished load of a real page counts as the first real page load.
  hook(app, main, {"about:blank", true});
  hook(app, main, {"norv://localhost/index.html", false});
  EXPECT_FALSE(main.visible);
  // The first finished load of a real page shows the main window.
  hook(app, main, {"norv://localhost/index.html", true});
  EXPECT_TRUE(main.visible);
  main.hide();
  // Later loads leave the window as they find it, even hidden.
  hook(app, main, {"norv://localhost/game.html", true});
  EXPECT_FALSE(main.visible);  // only the first load shows it

  // A numbered window is shown on its own finished load.
  hook(app, numbered, {"https://a.test/", true});
  EXPECT_TRUE(numbered.visible);

  auto in_tray = std::make_shared<std::atomic<bool>>(false);
  main.visible = false;
  // With true as the second argument, even the first finished real page leaves the window hidden.
  norv::handle_page_load(in_tray, true, std::make_shared<norv::shell::AsyncRuntime>())(
      app, main, {"norv://localhost/index.html", true});
  EXPECT_FALSE(main.visible);
}

TEST(StartupHooks, ClosingTheMainWindowRemembersItsWebAddress) {
  const std::string home = ::testing::TempDir() + "norv-close-hook";
  std::filesystem::remove_all(home);
  norv::shell::AppSetup setup;
  setup.context.identifier = "com.test";
  FakeApp app(std::move(setup), home);
  norv::shell::WindowSpec spec;
  spec.label = "norv";
  auto& main = norv::fakes::as_fake(*app.build_window(spec).value());
  // The address is saved exactly as it is, fragment included.
  main.url = "https://site.test/page#part";
  auto flag = std::make_shared<std::atomic<bool>>(false);

  norv::shell::WindowEvent close(norv::shell::WindowEvent::Kind::CloseRequested);
  // With these arguments the close request goes through, and the address is written under
  // home/identifier, where read_last_url finds it.
  norv::handle_window_event(flag, true, false)(app, main, close);
  EXPECT_FALSE(close.close_prevented());
  EXPECT_EQ(norv::windows::read_last_url(home + "/com.test"), "https://site.test/page#part");

  norv::shell::WindowEvent hide(norv::shell::WindowEvent::Kind::CloseRequested);
  // With the other arguments the close is prevented: the window is hidden instead and the flag is
  // set.
  norv::handle_window_event(flag, false, true)(app, main, hide);
  EXPECT_TRUE(hide.close_prevented());
  EXPECT_TRUE(flag->load());
  EXPECT_FALSE(main.visible);
}

namespace {

// strncpy copies at most size-1 bytes into the zero-filled struct, so the last byte of sun_path
// stays zero and an overlong path is cut rather than left unterminated.
sockaddr_un unix_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// A socket left on `path` by an instance that ended without removing it.
void leave_stale_socket(const std::string& path) {
  // Any earlier file at the path is removed first, or bind would fail with the address in use.
  std::filesystem::remove(path);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = unix_address(path);
  // bind creates the socket file. Closing without listen or unlink leaves a file on which connect
  // is refused, as after a crash.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

// The byte `fd` gives within `within`, or -1.
int byte_within(int fd, std::chrono::milliseconds within) {
  // Waits up to `within` for the descriptor to become readable and reads one byte. A timeout, an
  // error or EOF (read returns 0) all give -1; for example, an instance that closes a launch
  // unanswered gives -1.
  pollfd entry{fd, POLLIN, 0};
  char byte = 0;
  if (::poll(&entry, 1, static_cast<int>(within.count())) != 1 || ::read(fd, &byte, 1) != 1) return -1;
  return byte;
}

// A launch's whole message sent on a connection of its own, which it
// returns; -1 where nobody took it (the error in errno).
int try_send_launch(const std::string& socket) {
  // CLOEXEC keeps the descriptor out of any child forked meanwhile.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = unix_address(socket);
  const std::string message = R"({"args":["a"],"cwd":"/"})";
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) {
    // close may change errno, so the connect or send error is saved and put back for the caller to
    // read.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::shutdown(fd, SHUT_WR);
  return fd;
}

// Same as try_send_launch, but a launch that could not be sent also fails the test.
int send_launch(const std::string& socket) {
  const int fd = try_send_launch(socket);
  if (fd < 0) ADD_FAILURE() << "no launch sent: " << std::strerror(errno);
  return fd;
}

// The arguments an instance's handler is handed, for the test to wait on.
class HandedOver {
 public:
  // The handler captures `this`, so the HandedOver must outlive any guard holding it;
  // RunningInstance declares handed before guard for that reason.
  norv::shell::SecondInstanceHandler handler() {
    return [this](norv::shell::App&, const std::vector<std::string>& args, const std::string&) {
      std::lock_guard<std::mutex> hold(lock_);
      // Only the latest hand-over is kept, and each one wakes the waiters.
      received_ = args;
      arrived_.notify_all();
    };
  }
  // Those of the first hand-over, once it has come (none after `wait`).
  std::vector<std::string> arguments(std::chrono::seconds wait = std::chrono::seconds(30)) {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait_for(hold, wait, [&] { return !received_.empty(); });
    return received_;
  }

 private:
  // Guards received_, which the handler writes on the guard's thread while the test thread reads
  // it.
  std::mutex lock_;
  std::condition_variable arrived_;
  std::vector<std::string> received_;
};

// Another process that holds the lock beside `socket` until the test ends it.
class LockHolder {
 public:
  // Forks a child that opens socket+".lock", takes an exclusive flock on it, reports 'l' through a
  // pipe and then pauses forever. The constructor waits up to 30 s for that byte.
  explicit LockHolder(const std::string& socket) {
    int ready[2];
    // Without a pipe pid_ stays -1, and the destructor and stop do nothing.
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      const int fd = ::open((socket + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      // On failure the child exits before writing, so the parent reads EOF and the 'l' expectation
      // fails.
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      [[maybe_unused]] const ssize_t n = ::write(ready[1], "l", 1);
      // pause returns only for a handled signal, so the child keeps the lock until it is killed.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    EXPECT_EQ(byte_within(ready[0], std::chrono::seconds(30)), 'l') << "the lock was not taken";
    ::close(ready[0]);
  }
  // SIGKILL then reaping; the lock goes with the child's descriptors.
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  // A stopped holder keeps its lock but never lets it go, like a hung process.
  void stop() const { ::kill(pid_, SIGSTOP); }

 private:
  // The child's pid, or -1 when no child was forked.
  pid_t pid_ = -1;
};

// A launch of the program in a child process of its own, as the system
// starts one: its guard starts, and a launch that becomes the instance runs
// until it is asked to end (SIGTERM), which its loop answers `loop_late`
// later, as a busy loop does, or, with `end_when_told`, once the test says
// so (with `end_out_of_descriptors`, having none left to open a file with
// by then). What it logs goes to `log`.
class ChildLaunch {
 public:
  // Defaults give a launch that ends as soon as it notices SIGTERM and logs to stderr (descriptor
  // 2).
  struct Options {
    std::chrono::milliseconds loop_late{0};
    bool end_when_told = false;
    bool end_out_of_descriptors = false;
    int log = 2;
  };

  // Two pipes: `said` carries 'i' from a child that runs as the instance, and `told` carries the
  // test's order to end for end_when_told.
  ChildLaunch(const std::string& socket, const Options& options) {
    int said[2], told[2];
    if (::pipe2(said, O_CLOEXEC) != 0 || ::pipe2(told, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "no pipe: " << std::strerror(errno);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(options.log, 2);
      // Exit signals are held before the guard starts, so the loop below can poll
      // exit_signal_received.
      norv::shell::hold_exit_signals();
      norv::shell::AppSetup setup;
      FakeApp app(std::move(setup));
      norv::shell::SingleInstanceGuard guard(nullptr, socket);
      // on_start gives a code when this launch is to end (0 after handing over), and the child
      // exits with it without writing 'i', so runs() reads EOF and returns false.
      if (const auto code = guard.on_start(app)) ::_exit(*code);
      [[maybe_unused]] ssize_t n = ::write(said[1], "i", 1);
      char step = 0;
      if (options.end_when_told) {
        // Blocks until tell_to_end writes, or until the parent closes told_.
        n = ::read(told[0], &step, 1);
      } else {
        while (!norv::shell::exit_signal_received()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(options.loop_late);
      }
      if (options.end_out_of_descriptors) {
        // Whatever it closes as it ends, it opens nothing more.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // A soft limit of 0 makes every later open, socket or accept fail with EMFILE.
        limit.rlim_cur = 0;
        ::setrlimit(RLIMIT_NOFILE, &limit);
      }
      // The same order as the program's end: the exit request first, then the exit.
      guard.on_exit_requested(app);
      guard.on_exit(app);
      ::_exit(0);
    }
    ::close(said[1]);
    ::close(told[0]);
    // The parent keeps the read end of said and the write end of told; the ends it closed belong
    // to the child.
    said_ = said[0];
    told_ = told[1];
  }
  // A child never reaped by ended_with is killed and reaped here, so no test leaves a process
  // behind.
  ~ChildLaunch() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (said_ >= 0) ::close(said_);
    if (told_ >= 0) ::close(told_);
  }
  ChildLaunch(const ChildLaunch&) = delete;
  ChildLaunch& operator=(const ChildLaunch&) = delete;

  // Whether it runs as the instance (or on its own); false once it has ended.
  bool runs() const { return byte_within(said_, std::chrono::seconds(30)) == 'i'; }
  // Sends SIGTERM, and waits until the process has taken it in.
  void ask_to_end() const {
    ::kill(pid_, SIGTERM);
    // Reads ShdPnd from /proc/pid/status, the hex mask of signals pending for the whole process,
    // and tests bit SIGTERM-1; with SIGTERM 15 that is bit 14, so a mask of 4000 means still
    // pending.
    const auto pending = [&] {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
      return 0ull;
    };
    // Once the bit clears the signal has been delivered, so the child has taken it in; the wait
    // gives up after 30 s.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         pending() && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void tell_to_end() const { [[maybe_unused]] const ssize_t n = ::write(told_, "e", 1); }
  // Its exit code once it has ended (-1 for a signal; killed after 30 s).
  int ended_with() {
    if (reaped_ || pid_ <= 0) return code_;
    int status = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         ::waitpid(pid_, &status, WNOHANG) != pid_;) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    reaped_ = true;
    // A killed child has no exit status, so it reports -1.
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code_;
  }

 private:
  pid_t pid_ = -1;
  int said_ = -1;
  int told_ = -1;
  bool reaped_ = false;
  int code_ = -1;
};

// Everything in the file at `path`.
std::string text_of(const std::string& path) {
  // Reads the whole file; a missing file gives an empty string.
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), {}};
}

// This program's accept4 stands in for the C library's and passes each call
// on to the system. Once `watching_accepts` is set it counts the calls that
// are not on the descriptor of the first one, the listener, while it is
// open: one on a descriptor closed, or by then another file's.
std::atomic<bool> watching_accepts{false};
// 0 until the first watched accept4 stores the inode of its descriptor.
std::atomic<ino_t> listener_accepted_on{0};
// Counts watched accepts whose descriptor was closed or named another file than the first one.
std::atomic<int> accepts_elsewhere{0};

}  // namespace

// The first watched call succeeds in the compare-exchange and stores its inode. On later calls the
// exchange fails and loads the stored inode into listener, which must equal this descriptor's.
// Comparing inodes rather than numbers catches a descriptor number reused for another socket. The
// call goes to the system through syscall, so this function never calls itself.
extern "C" int accept4(int fd, sockaddr* address, socklen_t* length, int flags) {
  if (watching_accepts) {
    struct stat info {};
    ino_t listener = 0;
    const bool open = ::fstat(fd, &info) == 0;
    if (!open || (!listener_accepted_on.compare_exchange_strong(listener, info.st_ino) && listener != info.st_ino))
      ++accepts_elsewhere;
  }
  return static_cast<int>(::syscall(SYS_accept4, fd, address, length, flags));
}

// A second launch on the same socket hands its own arguments to the first and is told to end with
// 0.
TEST(SingleInstance, ASecondLaunchHandsItsArgumentsToTheFirst) {
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  HandedOver handed;
  norv::shell::AppSetup first_setup, second_setup;
  FakeApp first(std::move(first_setup)), second(std::move(second_setup));
  norv::shell::SingleInstanceGuard running(handed.handler(), socket);
  // No value from on_start means this launch runs on as the instance.
  EXPECT_FALSE(running.on_start(first).has_value());
  norv::shell::SingleInstanceGuard later(nullptr, socket);
  EXPECT_EQ(later.on_start(second), 0);
  // What is handed over is the launch's own command line, as own_arguments returns it.
  EXPECT_EQ(handed.arguments(), norv::shell::SingleInstanceGuard::own_arguments());
  running.on_exit(first);
  // The instance removes its socket when it ends.
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(SingleInstance, NeitherASilentPeerNorAMuteListenerHoldsAnyoneUp) {
  using namespace std::chrono;
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  std::atomic<int> handed{0};
  norv::shell::AppSetup setup;
  FakeApp app(std::move(setup));
  norv::shell::SingleInstanceGuard running(
      [&](norv::shell::App&, const std::vector<std::string>&, const std::string&) { ++handed; }, socket);
  ASSERT_FALSE(running.on_start(app).has_value());

  auto connect_to = [](const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = unix_address(path);
    EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return fd;
  };
  // A peer that connects first and never sends must not stall the launch behind it.
  const int silent = connect_to(socket);
  auto started = steady_clock::now();
  // The real hand-over still completes, well within 1.5 s.
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/"), norv::shell::HandOver::Done);
  EXPECT_LT(steady_clock::now() - started, milliseconds(1500)) << "the silent peer held the hand-over up";
  started = steady_clock::now();
  running.on_exit(app);
  EXPECT_LT(steady_clock::now() - started, milliseconds(1500)) << "ending waited on the silent peer";
  // Only the real launch reached the handler; the silent connection never counts.
  EXPECT_EQ(handed, 1);
  EXPECT_FALSE(std::filesystem::exists(socket));
  ::close(silent);

  // A listener that takes the connection and never answers is given up at the deadline.
  const int mute = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const sockaddr_un address = unix_address(socket);
  ASSERT_EQ(::bind(mute, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(mute, 8), 0);
  started = steady_clock::now();
  // The 300 ms deadline passes with no answer byte, so the result is NoAnswer.
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/", milliseconds(300)),
            norv::shell::HandOver::NoAnswer);
  EXPECT_LT(steady_clock::now() - started, milliseconds(1500));
  ::close(mute);
  std::filesystem::remove(socket);
  // With no file at the path there is no instance to hand over to.
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/"), norv::shell::HandOver::NoInstance);
}

TEST(SingleInstance, ALaunchWhoseInstanceEndsAsItIsReachedTakesThePathOverButLeavesAHungOneItsPath) {
  using namespace std::chrono;
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  std::filesystem::remove(socket);
  const sockaddr_un address = unix_address(socket);
  // A listener on the path that closes the first `closes` connections
  // unanswered and then itself, leaving its socket behind as a crashed
  // instance does (which closes its sockets in any order, its listener
  // maybe last); with none, it holds the first, silent, until `released`.
  std::promise<void> release;
  // Shared so the listener thread can hold its own copy of the future.
  const std::shared_future<void> released = release.get_future().share();
  auto listen_on = [&](int closes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 8), 0);
    // For closes > 0 the thread accepts that many connections, closes each unanswered and then
    // closes the listener. For 0 it accepts one and holds it open until release is set.
    return std::thread([fd, closes, released] {
      for (int i = 0; i < std::max(closes, 1); ++i) {
        const int peer = ::accept(fd, nullptr, nullptr);
        if (closes == 0) released.wait();
        ::close(peer);
      }
      ::close(fd);
    });
  };
  // With 1 or 2 the launch meets a listener that ends and takes the path over; with 0 the listener
  // hangs, so the launch runs on without the path.
  for (const int closes : {1, 2, 0}) {
    std::thread instance = listen_on(closes);
    norv::shell::AppSetup setup;
    FakeApp app(std::move(setup));
    norv::shell::SingleInstanceGuard launch(nullptr, socket);
    EXPECT_FALSE(launch.on_start(app).has_value()) << "it runs on: closes " << closes;
    if (closes > 0) {
      // This launch is now the instance: the next one hands over to it.
      EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/"), norv::shell::HandOver::Done)
          << "closes " << closes;
      launch.on_exit(app);
      EXPECT_FALSE(std::filesystem::exists(socket));
    } else {
      // A listener that stays silent keeps its path.
      EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/", milliseconds(300)),
                norv::shell::HandOver::NoAnswer);
      launch.on_exit(app);
      // The hung listener's socket is not the launch's to remove.
      EXPECT_TRUE(std::filesystem::exists(socket));
      std::filesystem::remove(socket);
      // Lets the held accept finish so the thread can close the listener and join.
      release.set_value();
    }
    instance.join();
  }
}

TEST(SingleInstance, TwoLaunchesThatFindTheSocketStaleAtOnceLeaveOneInstance) {
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  // Both launches start from the same stale socket.
  leave_stale_socket(socket);
  // Each launch that finds the socket stale waits there for the other (at
  // most half a second), so that both would replace it together.
  std::mutex lock;
  std::condition_variable changed;
  int pausing = 0;
  // Installed as each guard's take-over pause: each launch counts itself and waits up to 500 ms
  // for the other, so both reach the replacement at the same moment.
  const auto pause = [&] {
    std::unique_lock<std::mutex> hold(lock);
    ++pausing;
    changed.notify_all();
    changed.wait_for(hold, std::chrono::milliseconds(500), [&] { return pausing == 2; });
  };
  int heard = 0;
  std::vector<std::unique_ptr<FakeApp>> apps;
  std::vector<std::unique_ptr<norv::shell::SingleInstanceGuard>> launches;
  for (int i = 0; i < 2; ++i) {
    norv::shell::AppSetup setup;
    apps.push_back(std::make_unique<FakeApp>(std::move(setup)));
    launches.push_back(std::make_unique<norv::shell::SingleInstanceGuard>(
        [&](norv::shell::App&, const std::vector<std::string>&, const std::string&) {
          std::lock_guard<std::mutex> hold(lock);
          ++heard;
          changed.notify_all();
        },
        socket));
    // The guard calls the pause at the point where it replaces the stale socket.
    launches.back()->set_take_over_pause(pause);
  }
  std::optional<int> ends[2];
  // One launch runs on a thread and the other on the test thread, so they race for the path.
  std::thread first([&] { ends[0] = launches[0]->on_start(*apps[0]); });
  ends[1] = launches[1]->on_start(*apps[1]);
  first.join();
  // Exactly one of the two ends with 0; the other runs as the instance.
  EXPECT_EQ(std::count(std::begin(ends), std::end(ends), std::optional<int>(0)), 1) << "one hands over to the other";
  // The launch is answered before the instance's handler has run.
  std::unique_lock<std::mutex> hold(lock);
  // Waits up to 10 s, since the answer comes before the instance's handler runs.
  changed.wait_for(hold, std::chrono::seconds(10), [&] { return heard > 0; });
  EXPECT_EQ(heard, 1);
  hold.unlock();
  // Both guards end; the winner removes the socket, and the loser leaves nothing behind.
  for (int i = 0; i < 2; ++i) launches[i]->on_exit(*apps[i]);
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(SingleInstance, WhatStandsOnTheSocketPathInPlaceOfASocketIsNamedAndLeftAlone) {
  norv::testing::TempDir dir;
  const std::string path = dir / "instance";
  const struct {
    const char* kind;
    std::function<void()> make;
  } cases[] = {
      {"a folder", [&] { std::filesystem::create_directory(path); }},
      {"a file", [&] { std::ofstream(path) << "someone's"; }},
      {"a symbolic link", [&] { std::filesystem::create_symlink(dir.path(), path); }},
      {"a named pipe", [&] { ::mkfifo(path.c_str(), 0600); }},
  };
  // For each kind: a line naming it, the launch runs on without the guard, and the thing stays at
  // the path.
  for (const auto& c : cases) {
    c.make();
    norv::shell::AppSetup setup;
    FakeApp app(std::move(setup));
    norv::shell::SingleInstanceGuard launch(nullptr, path);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(launch.on_start(app).has_value()) << c.kind;
    launch.on_exit(app);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Norv] Single-instance guard unavailable: " + path + " is " + c.kind + ", not a socket\n");
    std::error_code ec;
    // symlink_status checks the link itself rather than the folder it points to.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path, ec))) << c.kind << " is left";
    std::filesystem::remove(path, ec);
  }
}

TEST(SingleInstance, AnInstanceAskedToEndAnswersNoLaunchWhichTakesThePathOver) {
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  std::filesystem::remove(socket);
  std::atomic<int> heard_by_ending{0}, heard_by_next{0};
  norv::shell::AppSetup ending_setup, next_setup;
  FakeApp ending_app(std::move(ending_setup)), next_app(std::move(next_setup));
  norv::shell::SingleInstanceGuard ending(
      [&](norv::shell::App&, const std::vector<std::string>&, const std::string&) { ++heard_by_ending; }, socket);
  ASSERT_FALSE(ending.on_start(ending_app).has_value());
  // After the exit request the ending instance stops taking launches.
  ending.on_exit_requested(ending_app);
  // It still runs (saving its state, ending its downloads); a launch now
  // becomes the instance, and the one after hands over to that.
  norv::shell::SingleInstanceGuard next(
      [&](norv::shell::App&, const std::vector<std::string>&, const std::string&) { ++heard_by_next; }, socket);
  ::testing::internal::CaptureStderr();
  // The next launch takes the path over without a word on stderr.
  EXPECT_FALSE(next.on_start(next_app).has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/"), norv::shell::HandOver::Done);
  ending.on_exit(ending_app);
  // The ending instance's on_exit leaves alone the socket that now belongs to the next one.
  EXPECT_TRUE(std::filesystem::exists(socket)) << "the ending instance leaves the socket of the next";
  next.on_exit(next_app);
  // Nothing reached the ending instance after its exit request.
  EXPECT_EQ(heard_by_ending, 0);
  EXPECT_EQ(heard_by_next, 1);
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(SingleInstance, AListenerOutOfDescriptorsWaitsIdleAndTakesTheQueuedLaunchOnceSomeAreFree) {
  using namespace std::chrono;
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  std::filesystem::remove(socket);
  int to_child[2], from_child[2], errors[2];
  ASSERT_EQ(::pipe2(to_child, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(from_child, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
  // The instance runs in a child of its own, whose descriptors it uses up.
  const pid_t child = ::fork();
  // The instance runs in a forked child because it is about to use up its own descriptors.
  if (child == 0) {
    ::dup2(errors[1], 2);
    norv::shell::AppSetup setup;
    FakeApp app(std::move(setup));
    norv::shell::SingleInstanceGuard running(
        [&](norv::shell::App&, const std::vector<std::string>&, const std::string&) {
          [[maybe_unused]] ssize_t n = ::write(from_child[1], "h", 1);
        },
        socket);
    // Exit code 2 marks a child that did not become the instance.
    if (running.on_start(app).has_value()) ::_exit(2);
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // The soft limit is capped at 256 so the dup loop below ends quickly.
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    std::vector<int> taken;
    // Dups until EMFILE, taking every free descriptor.
    for (int fd; (fd = ::dup(to_child[0])) >= 0;) taken.push_back(fd);
    char step = 0;
    // 'f' tells the test that no descriptor is left.
    [[maybe_unused]] ssize_t n = ::write(from_child[1], "f", 1);
    // Waits for 'g'; a read error or EOF ends the child with 3.
    if (::read(to_child[0], &step, 1) != 1) ::_exit(3);  // until the test frees them
    // Frees every taken descriptor, so the listener can accept again.
    for (int fd : taken) ::close(fd);
    if (::read(to_child[0], &step, 1) != 1) ::_exit(3);  // until the test ends it
    running.on_exit(app);
    ::_exit(0);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  ::close(errors[1]);
  // The launch below is only sent once the child has run out of descriptors.
  ASSERT_EQ(byte_within(from_child[0], seconds(30)), 'f');

  // A launch comes: it is queued, and the instance has no descriptor to take it with.
  const int launch = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = unix_address(socket);
  ASSERT_EQ(::connect(launch, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::string message = R"({"args":["a"],"cwd":"/"})";
  ASSERT_EQ(::send(launch, message.data(), message.size(), MSG_NOSIGNAL), static_cast<ssize_t>(message.size()));
  ::shutdown(launch, SHUT_WR);
  // The child's CPU time over a second, in clock ticks.
  const auto cpu_ticks = [&] {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i >= 14) ticks += std::stol(field);  // utime, stime
    return ticks;
  };
  const long before = cpu_ticks();
  std::this_thread::sleep_for(seconds(1));
  // Ticks divided by ticks per second give CPU seconds; a listener retrying a failing accept would
  // use far more than 0.2 s in that second.
  const double cpu = static_cast<double>(cpu_ticks() - before) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  EXPECT_LT(cpu, 0.2) << "the listener spun on a failing accept";

  // Once descriptors are free, the queued launch is heard and answered.
  ASSERT_EQ(::write(to_child[1], "g", 1), 1);
  // 'k' is the instance's answer to a launch it has heard.
  EXPECT_EQ(byte_within(launch, seconds(30)), 'k');
  // 'h' comes from the handler, so the queued launch was also handed on.
  EXPECT_EQ(byte_within(from_child[0], seconds(30)), 'h');
  ::close(launch);
  ASSERT_EQ(::write(to_child[1], "e", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string said;
  char buffer[256];
  // Reads stderr until EOF, which comes only once the child has exited and the test's copy of the
  // write end is closed.
  for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  // A single line for the whole stretch without descriptors, not one per failed accept.
  EXPECT_EQ(said, "[Norv] Single-instance guard cannot take a launch in for now: Too many open files\n");
  for (int fd : {to_child[1], from_child[0], errors[0]}) ::close(fd);
}

TEST(SingleInstance, AnInstanceAskedToEndAsLaunchesArriveTakesNoMoreInOnceItsListenerIsClosed) {
  using namespace std::chrono;
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  // Runs inside EXPECT_EXIT's child process, so the SIGTERM raised below reaches only that
  // process.
  const auto instance = [&] {
    norv::shell::hold_exit_signals();
    norv::shell::AppSetup setup;
    FakeApp app(std::move(setup));
    std::atomic<int> heard{0};
    std::atomic<int> later{-1};
    // The system asks the program to end as a launch is being heard, and
    // another launch comes at once, queued behind it.
    norv::shell::SingleInstanceGuard running(
        [&](norv::shell::App&, const std::vector<std::string>&, const std::string&) {
          // Only the second hand-over raises SIGTERM and sends another launch, which is queued
          // behind it.
          if (++heard != 2) return;
          ::raise(SIGTERM);
          later = send_launch(socket);
        },
        socket);
    if (running.on_start(app).has_value()) ::_exit(2);
    // From here on, every accept4 must be made on the listener.
    watching_accepts = true;
    // The loop is held while the first launch is handed to it, so that
    // the second is queued whole when the listener takes it.
    std::unique_lock<std::recursive_mutex> loop(app.loop_mutex);
    // Answered 'k' while the loop is held, so the answer does not wait for the loop.
    const int first = send_launch(socket);
    if (byte_within(first, seconds(30)) != 'k') ::_exit(3);
    const int second = send_launch(socket);
    loop.unlock();
    if (byte_within(second, seconds(30)) != 'k') ::_exit(3);
    // Waits up to 30 s for the handler to have sent the later launch.
    for (const auto deadline = steady_clock::now() + seconds(30); later < 0 && steady_clock::now() < deadline;)
      std::this_thread::sleep_for(milliseconds(10));
    // The later launch is closed unanswered, to ask again.
    pollfd entry{later, POLLIN, 0};
    char byte = 0;
    // read returning 0 means EOF: the later launch was closed without an answer byte.
    if (later < 0 || ::poll(&entry, 1, 30000) != 1 || ::read(later, &byte, 1) != 0) ::_exit(4);
    running.on_exit(app);
    // Exit code 5 reports an accept made after the listener was closed or replaced.
    if (accepts_elsewhere > 0) {
      std::fprintf(stderr, "accept4 called %d times on a descriptor not the listener's\n", accepts_elsewhere.load());
      ::_exit(5);
    }
    ::_exit(0);
  };
  // In a child of its own: the request to end is the whole process's.
  EXPECT_EXIT(instance(), ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("[Norv]")));
}

// Whatever stands at socket+".lock", the first launch runs as the instance and the second hands
// over to it, with nothing on stderr.
TEST(SingleInstance, NothingAtTheLockPathKeepsTheSecondLaunchFromHandingOver) {
  using namespace std::chrono;
  const struct {
    const char* what;
    std::function<std::unique_ptr<LockHolder>(const std::string& socket)> make;
  } cases[] = {
      {"a folder",
       [](const std::string& socket) {
         std::filesystem::create_directory(socket + ".lock");
         return nullptr;
       }},
      {"a named pipe",
       [](const std::string& socket) {
         ::mkfifo((socket + ".lock").c_str(), 0600);
         return nullptr;
       }},
      {"a symbolic link",
       [](const std::string& socket) {
         std::ofstream(socket + ".elsewhere") << "";
         std::filesystem::create_symlink(socket + ".elsewhere", socket + ".lock");
         return nullptr;
       }},
      {"a read-only file",
       [](const std::string& socket) {
         std::ofstream(socket + ".lock") << "";
         ::chmod((socket + ".lock").c_str(), 0400);
         return nullptr;
       }},
      {"a file of another user",
       [](const std::string& socket) {
         std::ofstream(socket + ".lock") << "";
         [[maybe_unused]] const int changed = ::chown((socket + ".lock").c_str(), 65534, 65534);
         return nullptr;
       }},
      {"a lock held by a running process",
       [](const std::string& socket) { return std::make_unique<LockHolder>(socket); }},
      {"a lock held by a stopped process",
       [](const std::string& socket) {
         auto holder = std::make_unique<LockHolder>(socket);
         holder->stop();
         return holder;
       }},
  };
  for (const auto& c : cases) {
    norv::testing::TempDir dir;
    const std::string socket = dir / "instance";
    // The LockHolder, if any, is kept for the whole case.
    const auto holder = c.make(socket);
    std::atomic<int> heard{0};
    norv::shell::AppSetup first_setup, second_setup;
    FakeApp first_app(std::move(first_setup)), second_app(std::move(second_setup));
    norv::shell::SingleInstanceGuard first(
        [&](norv::shell::App&, const std::vector<std::string>&, const std::string&) { ++heard; }, socket);
    norv::shell::SingleInstanceGuard second(nullptr, socket);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(first.on_start(first_app).has_value()) << c.what;
    // on_start returning 0 means the second launch handed over.
    const bool handed_over = second.on_start(second_app) == 0;
    EXPECT_TRUE(handed_over) << c.what << ": the second launch hands over";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
    // Waits for the handler, which runs only after the launch has been answered.
    for (const auto deadline = steady_clock::now() + seconds(30);
         handed_over && heard == 0 && steady_clock::now() < deadline;)
      std::this_thread::sleep_for(milliseconds(10));
    EXPECT_EQ(heard, 1) << c.what;
    // Its end removes its socket, whoever holds the lock.
    ::testing::internal::CaptureStderr();
    // on_exit removes the socket without needing the lock.
    first.on_exit(first_app);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_FALSE(std::filesystem::exists(socket)) << c.what;
  }
}

TEST(SingleInstance, ASocketNobodyListensOnIsLeftInPlaceWhileTheLockCannotBeHadAndTheLaunchRunsOnItsOwn) {
  const struct {
    const char* what;
    bool held;
    std::string why;
  } cases[] = {
      {"a folder", false, " is a folder, not a file"},
      {"a lock held by another process", true, " stays locked by another process"},
  };
  for (const auto& c : cases) {
    norv::testing::TempDir dir;
    const std::string socket = dir / "instance";
    leave_stale_socket(socket);
    // The inode is recorded to show afterwards that the same socket stays, not a replacement.
    struct stat stale {};
    ::lstat(socket.c_str(), &stale);
    std::unique_ptr<LockHolder> holder;
    if (c.held) holder = std::make_unique<LockHolder>(socket);
    else std::filesystem::create_directory(socket + ".lock");
    norv::shell::AppSetup setup;
    FakeApp app(std::move(setup));
    norv::shell::SingleInstanceGuard launch(nullptr, socket);
    ::testing::internal::CaptureStderr();
    // With the lock out of reach the launch runs on its own and leaves the stale socket in place.
    EXPECT_FALSE(launch.on_start(app).has_value()) << c.what;
    launch.on_exit(app);
    // The line names the stale socket and the lock path, followed by the case's reason.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Norv] Single-instance guard unavailable: the stale socket " +
                                                            socket + " is left in place: " + socket + ".lock" + c.why +
                                                            "\n");
    struct stat after {};
    EXPECT_TRUE(::lstat(socket.c_str(), &after) == 0 && after.st_ino == stale.st_ino) << c.what << ": it stays";
  }
}

TEST(SingleInstance, AnInstanceEndsWithoutWaitingForALockHeldElsewhereAndTheNextLaunchFindsThePathFree) {
  using namespace std::chrono;
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  norv::shell::AppSetup setup, next_setup;
  FakeApp app(std::move(setup)), next_app(std::move(next_setup));
  norv::shell::SingleInstanceGuard running(nullptr, socket);
  ASSERT_FALSE(running.on_start(app).has_value());
  {
    LockHolder holder(socket);
    // The stopped holder keeps the lock for as long as this block lasts.
    holder.stop();
    ::testing::internal::CaptureStderr();
    const auto started = steady_clock::now();
    // Must return within 300 ms without waiting for the lock held by the stopped process.
    running.on_exit_requested(app);
    const auto took = steady_clock::now() - started;
    EXPECT_LT(took, milliseconds(300)) << duration_cast<milliseconds>(took).count() << " ms";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(std::filesystem::exists(socket)) << "its own socket needs no lock to go";
  }
  running.on_exit(app);
  norv::shell::SingleInstanceGuard next(nullptr, socket);
  ::testing::internal::CaptureStderr();
  // The next launch finds the path free and becomes the instance silently.
  EXPECT_FALSE(next.on_start(next_app).has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // That launch now answers hand-overs in the old instance's place.
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/"), norv::shell::HandOver::Done);
  next.on_exit(next_app);
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(SingleInstance, LaunchesThatMeetTheEndOfTheInstanceLeaveOneInstance) {
  using namespace std::chrono;
  // In a folder on the disk (ext4, say), where a socket made as another is
  // removed may be given its number.
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  // Every child's stderr is appended here; the test expects the file to stay empty.
  const int log = ::open((dir / "log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ChildLaunch::Options options;
  options.log = log;
  auto instance = std::make_unique<ChildLaunch>(socket, options);
  // The first instance must be up before any round starts.
  ASSERT_TRUE(instance->runs());
  std::string more_than_one;
  for (int round = 0; round < 15; ++round) {
    // 20 launches 2 ms apart; the instance is asked to end after 2 to 9 of
    // them, and its loop answers 0 to 56 ms later, as on a busy machine.
    const int asked_after = 2 + round % 8;
    options.loop_late = milliseconds(4 * round);
    std::vector<std::unique_ptr<ChildLaunch>> launches;
    for (int i = 0; i < 20; ++i) {
      // The running instance is asked to end in the middle of the stream of launches.
      if (i == asked_after) instance->ask_to_end();
      launches.push_back(std::make_unique<ChildLaunch>(socket, options));
      std::this_thread::sleep_for(milliseconds(2));
    }
    EXPECT_EQ(instance->ended_with(), 0) << "round " << round;
    std::vector<std::unique_ptr<ChildLaunch>> running;
    for (auto& launch : launches) {
      // runs() consumes each launch's 'i'; those that handed over must end with 0.
      if (launch->runs()) running.push_back(std::move(launch));
      else EXPECT_EQ(launch->ended_with(), 0) << "round " << round << ": a launch that hands over ends with 0";
    }
    // More than one launch running at once is noted for each round and reported at the end.
    if (running.size() > 1)
      more_than_one += " round " + std::to_string(round) + ": " + std::to_string(running.size()) + " instances;";
    // The one that runs is the instance of the next round.
    if (running.empty()) {
      // If every launch handed over to the ending instance, a fresh one is started for the next
      // round.
      running.push_back(std::make_unique<ChildLaunch>(socket, options));
      ASSERT_TRUE(running.front()->runs());
    }
    // The first launch still running carries on as the next round's instance.
    instance = std::move(running.front());
    // Any extra instances are ended so the next round starts with one.
    for (std::size_t i = 1; i < running.size(); ++i) {
      running[i]->ask_to_end();
      running[i]->ended_with();
    }
  }
  instance->ask_to_end();
  EXPECT_EQ(instance->ended_with(), 0);
  ::close(log);
  EXPECT_EQ(more_than_one, "");
  EXPECT_EQ(text_of(dir / "log"), "");
  // The last instance removes its socket on its way out.
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(SingleInstance, AnInstanceThatEndsOutOfDescriptorsWhileALaunchHoldsTheLockLeavesOneInstance) {
  using namespace std::chrono;
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  // The instance is asked to end, and a launch that comes then is closed
  // unanswered; it ends later, with no descriptor left to open a file with.
  ChildLaunch::Options options;
  options.end_when_told = true;
  options.end_out_of_descriptors = true;
  ChildLaunch ending(socket, options);
  ASSERT_TRUE(ending.runs());
  // The instance will end only when told, with no descriptor left by then.
  ending.ask_to_end();
  // The signal taken in, the instance notes it a moment later: until then a
  // launch is still heard. Once it has, a launch goes unanswered however it
  // meets the end: the socket gone from the path, or the connection closed.
  const auto unanswered = [&] {
    const int met = try_send_launch(socket);
    if (met < 0) return true;
    const bool answered = byte_within(met, seconds(30)) != -1;
    ::close(met);
    return !answered;
  };
  bool met_the_end = false;
  for (const auto deadline = steady_clock::now() + seconds(30); !met_the_end && steady_clock::now() < deadline;)
    met_the_end = unanswered();
  ASSERT_TRUE(met_the_end) << "a launch was still answered 30 s after the instance was asked to end";
  // A launch looks at the path, taking the lock if it finds the socket
  // refusing; meanwhile the instance ends and another launch comes.
  norv::shell::AppSetup holding_setup, later_setup;
  FakeApp holding_app(std::move(holding_setup)), later_app(std::move(later_setup));
  norv::shell::SingleInstanceGuard holding(nullptr, socket), later(nullptr, socket);
  // Starts at -1 so that a later launch that never ran cannot pass for one that handed over (0).
  std::optional<int> later_ends{-1};
  bool ended = false;
  // std::exchange makes this run once: from the take-over pause if the guard reaches it, otherwise
  // after on_start returns.
  const auto end_and_launch = [&] {
    if (std::exchange(ended, true)) return;
    ending.tell_to_end();
    // The ending instance exits while the holding launch has the lock.
    EXPECT_EQ(ending.ended_with(), 0);
    // The later launch starts while the holding launch is still taking the path over.
    later_ends = later.on_start(later_app);
  };
  holding.set_take_over_pause(end_and_launch);
  ::testing::internal::CaptureStderr();
  // The holding launch becomes the instance after the old one has ended.
  const std::optional<int> holding_ends = holding.on_start(holding_app);
  end_and_launch();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(holding_ends.has_value()) << "the first launch runs as the instance";
  EXPECT_EQ(later_ends, 0) << "the later launch hands over to it";
  // The socket at the path belongs to the holding launch.
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/"), norv::shell::HandOver::Done);
  later.on_exit(later_app);
  holding.on_exit(holding_app);
  EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(SingleInstance, ASocketPathThatJustFitsTheAddressKeepsOneInstance) {
  norv::testing::TempDir dir;
  // A runtime folder of 91 to 99 characters, and the socket in it.
  for (const std::size_t length : {100, 104, 107, 108}) {
    // folder is dir + "/" + the r's, and "/instance" adds 9, so the r's number length - dir - 10;
    // with a 40-character dir and length 100 that is 49 r's and a socket path of exactly 100.
    const std::string folder = dir.path() + "/" + std::string(length - dir.path().size() - 10, 'r');
    std::filesystem::create_directory(folder);
    const std::string socket = folder + "/instance";
    ASSERT_EQ(socket.size(), length);
    norv::shell::AppSetup first_setup, second_setup;
    FakeApp first_app(std::move(first_setup)), second_app(std::move(second_setup));
    norv::shell::SingleInstanceGuard first(nullptr, socket), second(nullptr, socket);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(first.on_start(first_app).has_value()) << length;
    const std::optional<int> second_ends = second.on_start(second_app);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // sun_path holds 108 bytes, so lengths up to 107 fit with their terminating zero.
    if (length < 108) {
      // The address holds 107 bytes and the zero that ends them.
      EXPECT_EQ(second_ends, 0) << length << ": the second launch hands over";
      EXPECT_EQ(said, "") << length;
    } else {
      // Each of the two guards says it once, so the line appears twice.
      EXPECT_EQ(said, "[Norv] Single-instance guard unavailable: the socket path is too long: " + socket + "\n" +
                          "[Norv] Single-instance guard unavailable: the socket path is too long: " + socket + "\n");
    }
    first.on_exit(first_app);
    second.on_exit(second_app);
    EXPECT_FALSE(std::filesystem::exists(socket)) << length;
    // No lock file or socket is left in the folder.
    EXPECT_EQ(dir.names(folder.substr(dir.path().size() + 1)), std::set<std::string>{}) << length << ": nothing left";
  }
}

namespace {

// An instance listening on a socket in a folder of its own, what its
// handler is handed in `handed`.
struct RunningInstance {
  // Members are built in order: the folder first, then the socket path inside it, and the
  // HandedOver before the guard whose handler captures it.
  norv::testing::TempDir dir;
  const std::string socket = dir / "instance";
  HandedOver handed;
  FakeApp app{norv::shell::AppSetup{}};
  norv::shell::SingleInstanceGuard guard{handed.handler(), socket};
  // Whether it listens, started as the first launch.
  bool listens() { return !guard.on_start(app).has_value(); }
};

}  // namespace

TEST(SingleInstance, TheLongestArgumentsALaunchCanHaveAreHandedOverAndAnythingLargerIsRefusedAndSaid) {
  RunningInstance running;
  ASSERT_TRUE(running.listens());
  const std::string& socket = running.socket;
  HandedOver& handed = running.handed;
  // 1.5 MiB of arguments, as 15 of 100,000 bytes (the system's longest is 128 KiB).
  std::vector<std::string> args{"norv-murlovarnek"};
  // Adds 'a' to 'o', each 100,000 bytes long, until the list holds 16 entries: the program name
  // plus 15.
  for (char c = 'a'; args.size() <= 15; ++c) args.emplace_back(100000, c);
  // Each argument is handed over in full and in order.
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, args, "/"), norv::shell::HandOver::Done);
  EXPECT_EQ(handed.arguments(), args);
  // More than any launch sends is refused, with a word.
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {std::string(norv::shell::kLargestHandOver, 'a')}, "/"),
            norv::shell::HandOver::Refused);
  // A refusal does not stop the instance from hearing the next launch.
  EXPECT_EQ(norv::shell::hand_over_to_running_instance(socket, {"a"}, "/"), norv::shell::HandOver::Done)
      << "the instance hears the next";
  running.guard.on_exit(running.app);

  // A launch so refused says so and ends: beside the instance it would be a second one.
  const int refusing = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = unix_address(socket);
  ASSERT_EQ(::bind(refusing, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(refusing, 8), 0);
  // A listener that reads the whole message and answers 'r' instead of 'k'.
  std::thread instance([refusing] {
    const int peer = ::accept(refusing, nullptr, nullptr);
    char buffer[4096];
    while (::read(peer, buffer, sizeof buffer) > 0) {
    }
    [[maybe_unused]] const ssize_t n = ::write(peer, "r", 1);
    ::close(peer);
  });
  norv::shell::AppSetup launch_setup;
  FakeApp launch_app(std::move(launch_setup));
  norv::shell::SingleInstanceGuard launch(nullptr, socket);
  ::testing::internal::CaptureStderr();
  // A refused launch ends with 1 rather than running beside the instance.
  EXPECT_EQ(launch.on_start(launch_app), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] The running instance refused this launch's arguments as larger than " +
                std::to_string(norv::shell::kLargestHandOver) + " bytes; this launch ends\n");
  instance.join();
  ::close(refusing);
}

TEST(SingleInstance, AMessageCutShortIsNeverTakenForAWholeOne) {
  RunningInstance running;
  ASSERT_TRUE(running.listens());
  // Every part a launch that gave up sending can leave, a brace in an argument among them.
  const std::string message = norv::shell::hand_over_message({"a}", "b"}, "/");
  ::testing::internal::CaptureStderr();
  // Sends every proper prefix of the message, from 1 byte to size-1, each on its own connection
  // followed by a half-close.
  for (std::size_t cut = 1; cut < message.size(); ++cut) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = unix_address(running.socket);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, message.data(), cut, MSG_NOSIGNAL), static_cast<ssize_t>(cut));
    ::shutdown(fd, SHUT_WR);
    // A cut message gets no answer byte; the connection is closed.
    EXPECT_EQ(byte_within(fd, std::chrono::seconds(30)), -1) << message.substr(0, cut) << ": answered as heard";
    ::close(fd);
  }
  // The whole message is then taken and handed on.
  EXPECT_EQ(norv::shell::send_hand_over(running.socket, message), norv::shell::HandOver::Done);
  EXPECT_EQ(running.handed.arguments(), (std::vector<std::string>{"a}", "b"})) << "only the whole message is handed on";
  running.guard.on_exit(running.app);
  // One ignore line per cut, in the same order.
  std::string lines;
  for (std::size_t cut = 1; cut < message.size(); ++cut)
    lines += "[Norv] Ignored a second launch that left before it had sent its whole message\n";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), lines);
}

TEST(SingleInstance, ALaunchIsAnsweredOnceItHasSentAllHoweverLongItsMessageTakesToRead) {
  RunningInstance running;
  ASSERT_TRUE(running.listens());
  // A message that takes seconds to read, as a long one does on a busy
  // machine: its arguments beside 36 MB of brackets. The launch waits for
  // its answer only so long once it has sent all.
  constexpr std::size_t kDepth = 18'000'000;
  // 18,000,000 opening brackets and as many closing ones make 36 MB of nesting beside the
  // arguments.
  const std::string message =
      R"({"args":["a"],"cwd":"/","nested":)" + std::string(kDepth, '[') + std::string(kDepth, ']') + "}";
  // The answer comes once the whole message has been received, before the slow parse finishes.
  EXPECT_EQ(norv::shell::send_hand_over(running.socket, message), norv::shell::HandOver::Done);
  // Read after the answer: beside other work that takes a minute or more.
  EXPECT_EQ(running.handed.arguments(std::chrono::minutes(5)), std::vector<std::string>{"a"});
  running.guard.on_exit(running.app);
}

TEST(SingleInstance, NothingOfAnotherUserIsRemovedOrStandsInTheWay) {
  // Skipped unless run as root, since chown and setuid to another user need it.
  if (::geteuid() != 0) GTEST_SKIP() << "making a file or socket of another user needs root";
  constexpr uid_t kOther = 65534;
  norv::testing::TempDir dir;
  // A socket of another user at the path, stale or listening: named and left.
  for (const bool live : {false, true}) {
    const std::string socket = dir / "instance";
    pid_t listener = -1;
    if (!live) {
      leave_stale_socket(socket);
      // A stale socket that belongs to another user.
      ASSERT_EQ(::chown(socket.c_str(), kOther, kOther), 0);
    } else {
      // Listening as the other user: a launch that reaches it finds a peer not its own.
      ::chmod(dir.path().c_str(), 0777);
      int ready[2];
      ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
      listener = ::fork();
      if (listener == 0) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = unix_address(socket);
        // setgid comes before setuid, because once the user is dropped the group can no longer be
        // changed.
        if (::setgid(kOther) != 0 || ::setuid(kOther) != 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0)
          ::_exit(1);
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "l", 1);
        for (;;) ::pause();
      }
      ::close(ready[1]);
      ASSERT_EQ(byte_within(ready[0], std::chrono::seconds(30)), 'l');
      ::close(ready[0]);
    }
    struct stat before {};
    ::lstat(socket.c_str(), &before);
    norv::shell::AppSetup setup;
    FakeApp app(std::move(setup));
    norv::shell::SingleInstanceGuard launch(nullptr, socket);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(launch.on_start(app).has_value()) << "live " << live;
    launch.on_exit(app);
    // In both cases the launch runs on with one line and leaves the other user's socket untouched.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Norv] Single-instance guard unavailable: " + socket + " is a socket of another user\n")
        << "live " << live;
    struct stat after {};
    EXPECT_TRUE(::lstat(socket.c_str(), &after) == 0 && after.st_ino == before.st_ino)
        << "live " << live << ": it stays";
    if (listener > 0) {
      ::kill(listener, SIGKILL);
      ::waitpid(listener, nullptr, 0);
    }
    std::filesystem::remove(socket);
  }

  // Without a runtime folder, the shared temporary folder is not used: a
  // file another user put at the name the socket once had there is in
  // nobody's way and stays as it is.
  const std::string old_place = "/tmp/com.test-" + std::to_string(::getuid()) + ".instance";
  ASSERT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(old_place))) << old_place << " is taken";
  std::ofstream(old_place) << "someone's";
  ASSERT_EQ(::chown(old_place.c_str(), kOther, kOther), 0);
  // Saved so it can be restored after the test unsets it.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept_runtime = runtime ? runtime : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  norv::shell::AppSetup first_setup, second_setup;
  first_setup.context.identifier = second_setup.context.identifier = "com.test";
  // Both apps use the test folder as home, so the socket goes under its .cache folder.
  FakeApp first_app(std::move(first_setup), dir.path()), second_app(std::move(second_setup), dir.path());
  // Built without a socket path, so the guard picks its own place from the app.
  norv::shell::SingleInstanceGuard first(nullptr), second(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(first.on_start(first_app).has_value());
  // Without a runtime folder the socket is placed in the user's cache folder rather than in /tmp.
  EXPECT_TRUE(std::filesystem::exists(dir / ".cache/com.test.instance")) << "in the user's cache folder";
  EXPECT_EQ(second.on_start(second_app), 0) << "the second launch hands over";
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  first.on_exit(first_app);
  if (runtime) ::setenv("XDG_RUNTIME_DIR", kept_runtime.c_str(), 1);
  struct stat left {};
  // The other user's file keeps its owner and content.
  EXPECT_TRUE(::lstat(old_place.c_str(), &left) == 0 && left.st_uid == kOther && text_of(old_place) == "someone's")
      << "the other user's file is untouched";
  std::filesystem::remove(old_place);
}

TEST(StartupHooks, ASecondLaunchRaisesTheMainWindowUnlessItCarriesExtensionSettings) {
  norv::shell::AppSetup setup;
  FakeApp app(std::move(setup));
  norv::shell::WindowSpec spec;
  spec.label = "norv";
  auto& main = norv::fakes::as_fake(*app.build_window(spec).value());
  main.minimized = true;
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto handler = norv::handle_second_instance(flag, false);
  // An argument that gives --extension-settings a value leaves the window alone and the flag
  // unset.
  handler(app, {"/usr/bin/norv-murlovarnek", "--extension-settings=x"}, "/");
  EXPECT_TRUE(main.calls.empty());
  EXPECT_FALSE(flag->load());
  // With an empty value the window is raised: unminimized, shown and focused, in that order, and
  // the flag is set.
  handler(app, {"/usr/bin/norv-murlovarnek", "--extension-settings="}, "/");
  EXPECT_EQ(main.calls, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_TRUE(flag->load());
}
