/*
 * Exercises the command dispatcher end to end, along with the CommandArgs reader it uses to read
 * arguments. The Commands fixture builds a FakeApp with a window-state plugin, shared state made
 * from a NorvConfig, and up to three windows. It then attaches an AsyncRuntime and takes the hook
 * from dispatch_command. call() wraps a command in a BridgeCall, passes it through that hook and
 * blocks until the reply callback fires. Each test checks the CommandResult (ok flag, value, exact
 * error text) and also what the FakeApp or FakeWindow recorded: badges, zoom factors, navigation
 * calls, scripts, notifications, and opened or revealed paths. Errors are compared as whole
 * strings, column numbers included.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include <nlohmann/json.hpp>

#include "commands/command_args.h"
#include "commands/dispatch_command.h"
#include "fake_shell.h"
#include "shell/window_state.h"
#include "state/shared_state.h"
#include "state/window_state_flags.h"

namespace fs = std::filesystem;
using norv::fakes::FakeApp;
using norv::fakes::FakeWindow;
using norv::shell::CommandResult;

namespace {

// The dispatcher on a fake shell with a main window, a numbered window and a
// popup; calls wait for their answer.
struct Commands {
  // edit runs after the default local index.html window is pushed, so windows[0] always exists for
  // it to change. with_main false skips building the "norv" window, for commands that need the
  // main window.
  explicit Commands(std::function<void(norv::NorvConfig&)> edit = {}, bool with_main = true) {
    // The directory name carries the process id, so separate test processes never share
    // window-state files. The destructor removes the directory again.
    home = (fs::temp_directory_path() / ("norv-commands-" + std::to_string(::getpid()))).string();
    norv::shell::AppSetup setup;
    // The quit test reads back the .window-state.json that this store writes under the fixture's
    // home.
    setup.plugins.push_back(std::make_unique<norv::shell::WindowStateStore>(norv::window_state_restore_flags(false),
                                                                            norv::is_state_tracked_window));
    app = std::make_unique<FakeApp>(std::move(setup), home);
    norv::NorvConfig config;
    config.windows.push_back({.url = "index.html", .url_type = "local"});
    if (edit) edit(config);
    // The edited config reaches the commands through this shared state; for example,
    // webview_navigate home answers from windows[0] of it.
    norv::manage_shared_state(*app, norv::AppConfig{}, config);
    // Tests address windows by exactly these three labels: the main window, a numbered second
    // window and a popup.
    for (const char* label : {"norv", "norv-1", "norv-popup-1"}) {
      if (!with_main && std::string(label) == "norv") continue;
      app->build_window({.label = label});
    }
    // The runtime is attached only after every window exists. The destructor detaches it before
    // the app is destroyed.
    runtime->attach(*app);
    // Every test sends its commands through this one hook; it owns its own OpenDownloads instance.
    hook = norv::dispatch_command(runtime, std::make_shared<norv::downloads::OpenDownloads>());
  }
  ~Commands() {
    runtime->detach();
    std::error_code ec;
    fs::remove_all(home, ec);
  }

  // Gives the FakeWindow behind a label, so a test can read what a command did to that window.
  FakeWindow& window(const std::string& label) { return static_cast<FakeWindow&>(*app->window(label)); }

  CommandResult call(const std::string& command, const std::string& args = "{}", const std::string& label = "norv") {
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto future = answer->get_future();
    norv::shell::BridgeCall call{command, nlohmann::json::parse(args), "norv://localhost", label, args};
    // The promise sits behind a shared_ptr captured by the callback, so the callback can still set
    // it even if call() has already returned on timeout.
    hook(*app, *app->window(label), call, [answer](CommandResult r) { answer->set_value(std::move(r)); });
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
      return CommandResult::failure("no answer");
    return future.get();
  }

  std::string home;
  std::unique_ptr<FakeApp> app;
  std::shared_ptr<norv::shell::AsyncRuntime> runtime = std::make_shared<norv::shell::AsyncRuntime>();
  norv::shell::CommandHook hook;
};

// Commands that only perform an action answer ok with a null value; any other value fails the
// check.
void expect_ok(const CommandResult& r, const std::string& what) {
  EXPECT_TRUE(r.ok) << what << ": " << r.error;
  EXPECT_TRUE(r.value.is_null()) << what;
}

}  // namespace

// A record argument may be a JSON array in field order or an object by key. Arrays may leave out
// trailing optional fields (four of five notification elements), and objects may carry unknown
// keys such as x. Errors keep the reader's wording, with a 1-based column: in ["a", "t", "b"] the
// column is 26, the closing bracket.
TEST(CommandArgs, RecordsReadAsObjectsOrArraysWithTheReadersTexts) {
  using norv::commands::CommandArgs;
  const auto notification = [](const std::string& json) {
    return CommandArgs("send_notification", json).notification_params("params");
  };
  // Only four elements are given; silent, the fifth, is absent and reads as false.
  auto four = notification(R"({"params": ["id-1", "Title", "Body", "icon.png"]})");
  ASSERT_TRUE(four) << four.error();
  EXPECT_EQ(four.value().icon, "icon.png");
  EXPECT_FALSE(four.value().silent);
  auto five =
      notification(R"({"params": {"silent": true, "id": "a", "title": "t", "body": "b", "icon": "", "x": [1]}})");
  ASSERT_TRUE(five) << five.error();
  EXPECT_TRUE(five.value().silent);

  const auto download = [](const std::string& json) {
    return CommandArgs("download_file", json).download_file_params("params");
  };
  // Explicit nulls fill the optional slots and read as absent. A download array still needs all
  // five elements, as the four-element refusal below shows.
  auto with_nulls = download(R"({"params": ["https://a.example/f.zip", "f.zip", null, null, null]})");
  ASSERT_TRUE(with_nulls) << with_nulls.error();
  EXPECT_FALSE(with_nulls.value().language);
  auto by_key = download(R"({"params": {"url": "u", "filename": "f", "page_url": "https://p.example/"}})");
  ASSERT_TRUE(by_key) << by_key.error();
  EXPECT_EQ(by_key.value().page_url, "https://p.example/");
  EXPECT_FALSE(by_key.value().user_agent);

  // Each pair holds the error the reader gave and the full text expected. For duplicate and
  // missing fields, the column is the point at which reading stopped.
  const std::pair<std::string, std::string> refused[] = {
      {notification(R"({"params": ["a", "t", "b"]})").error(),
       "invalid args `params` for command `send_notification`: invalid length 3, expected struct NotificationParams "
       "with 5 elements at line 1 column 26"},
      {notification(R"({"params": ["a", "t", "b", "i", false, 1]})").error(),
       "invalid args `params` for command `send_notification`: too many elements, expected struct "
       "NotificationParams with 5 elements at line 1 column 40"},
      {notification(R"({"params": {"id": "a", "id": "b", "title": "t", "body": "b", "icon": "i"}})").error(),
       "invalid args `params` for command `send_notification`: duplicate field `id` at line 1 column 27"},
      {notification(R"({"params": {"id": "a", "title": "t", "body": "b", "icon": "i", "silent": null}})").error(),
       "invalid args `params` for command `send_notification`: invalid type: null, expected a boolean at line 1 "
       "column 77"},
      {notification(R"({"params": {"id": "a", "body": "b", "icon": "i"}})").error(),
       "invalid args `params` for command `send_notification`: missing field `title` at line 1 column 48"},
      {notification(R"({"params": "a"})").error(),
       "invalid args `params` for command `send_notification`: invalid type: string \"a\", expected struct "
       "NotificationParams at line 1 column 14"},
      {notification("{}").error(),
       "invalid args `params` for command `send_notification`: command send_notification missing required key "
       "params"},
      {download(R"({"params": ["u", "f", null, null]})").error(),
       "invalid args `params` for command `download_file`: invalid length 4, expected struct DownloadFileParams with "
       "5 elements at line 1 column 33"},
      {download(R"({"params": {"url": 5, "filename": "f"}})").error(),
       "invalid args `params` for command `download_file`: invalid type: integer 5, expected a string at line 1 "
       "column 20"},
  };
  for (const auto& [error, expected] : refused) EXPECT_EQ(error, expected);
}

// A command whose arguments fail to read answers with the error before its handler runs.
// 9223372036854775808 is 2^63, one above the largest i64, and 256 is one above the largest u8. An
// unknown command gets a plain "not found" text instead.
TEST(Dispatcher, ArgumentsThatDoNotReadRejectTheCommandBeforeItRuns) {
  Commands c;
  const std::pair<std::string, std::string> cases[][2] = {
      {{"set_dock_badge", R"({"count": 3.5})"},
       {"",
        "invalid args `count` for command `set_dock_badge`: invalid type: floating point 3.5, expected i64 at line "
        "1 column 13"}},
      {{"set_dock_badge", R"({"count": 9223372036854775808})"},
       {"",
        "invalid args `count` for command `set_dock_badge`: invalid value: integer 9223372036854775808, expected "
        "i64 at line 1 column 29"}},
      {{"close_notification", "{}"},
       {"", "invalid args `id` for command `close_notification`: command close_notification missing required key id"}},
      {{"set_zoom", R"({"percent": "110"})"},
       {"",
        "invalid args `percent` for command `set_zoom`: invalid type: string \"110\", expected a number at line 1 "
        "column 17"}},
      {{"set_title_bar_color", R"({"red": 256, "green": 0, "blue": 0})"},
       {"",
        "invalid args `red` for command `set_title_bar_color`: invalid value: integer 256, expected u8 at line 1 "
        "column 11"}},
      {{"set_title_bar_color", R"({"red": 1, "green": 2})"},
       {"",
        "invalid args `blue` for command `set_title_bar_color`: command set_title_bar_color missing required key "
        "blue"}},
      {{"set_dock_badge_label", R"({"label": 12})"},
       {"",
        "invalid args `label` for command `set_dock_badge_label`: invalid type: integer 12, expected a string or "
        "null at line 1 column 12"}},
      {{"webview_navigate", "{}"},
       {"",
        "invalid args `action` for command `webview_navigate`: command webview_navigate missing required key "
        "action"}},
      {{"update_theme_mode", R"({"mode": null})"},
       {"",
        "invalid args `mode` for command `update_theme_mode`: invalid type: null, expected a string at line 1 "
        "column 13"}},
      {{"no_such_command", "{}"}, {"", "Command no_such_command not found"}},
  };
  // Only the error half of each expected pair is checked; the empty first string is unused.
  for (const auto& [request, expected] : cases) {
    auto r = c.call(request.first, request.second);
    EXPECT_FALSE(r.ok) << request.first << " " << request.second;
    EXPECT_EQ(r.error, expected.second);
  }
  // Nothing ran: no badge was set, no zoom, no theme.
  EXPECT_TRUE(c.window("norv").badge_calls.empty());
  // An unset zoom and an unset theme show that set_zoom and update_theme_mode never reached the
  // window.
  EXPECT_FALSE(c.window("norv").zoom);
  EXPECT_FALSE(c.window("norv").set_theme_to);
  // After all those refusals, a well-formed call still succeeds on the same fixture.
  expect_ok(c.call("set_title_bar_color", R"({"red": 0, "green": 128, "blue": 255})"), "colour");
}

// Ids must be 1 to 64 characters drawn from ASCII letters, digits, '-' and '_'. The 64-character
// id uses each of those 64 characters once, and 65 characters are refused. Closing an id that was
// never shown still answers ok.
TEST(Dispatcher, NotificationIds) {
  Commands c;
  const std::string id_64 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
  ASSERT_EQ(id_64.size(), 64u);
  const std::pair<std::string, std::string> cases[] = {
      {id_64, ""},
      {"a", ""},
      {"", "Notification id must be 1-64 characters"},
      {id_64 + "x", "Notification id must be 1-64 characters"},
      {"with space", "Notification id must be alphanumeric, '-' or '_'"},
      {"caf\u00e9", "Notification id must be alphanumeric, '-' or '_'"},
      {"dot.id", "Notification id must be alphanumeric, '-' or '_'"},
  };
  for (const auto& [id, error] : cases) {
    auto r = c.call("close_notification", nlohmann::json{{"id", id}}.dump());
    if (error.empty()) expect_ok(r, id);
    else EXPECT_EQ(r.error, error) << id;
  }
}

// The dispatcher keeps a count apart from what the window shows. set_dock_badge shows 1 to 99999
// and clears the badge for 0, negatives, 100000, null or a missing count. Increments stop at
// 99999. A label shows its trimmed integer value without clamping, or clears the badge when it is
// not an integer, but in either case resets the count, so the next increment shows 1.
TEST(Dispatcher, BadgeCountAndLabel) {
  Commands c;
  FakeWindow& main = c.window("norv");
  using Badge = std::optional<std::int64_t>;
  struct Step {
    std::string command, args;
    Badge shown;
    std::string error;
  };
  // Sixteen characters of three UTF-8 bytes each, 48 bytes in all. They are accepted, so the 16
  // limit counts characters rather than bytes.
  const std::string sixteen =
      "\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57\u6f22\u5b57";
  const Step steps[] = {
      {"increment_dock_badge", "{}", 1, ""},
      {"increment_dock_badge", "{}", 2, ""},
      {"set_dock_badge", R"({"count": 7})", 7, ""},
      {"set_dock_badge", R"({"count": 99999})", 99999, ""},
      {"increment_dock_badge", "{}", 99999, ""},  // stays at the top
      {"set_dock_badge", R"({"count": 0})", std::nullopt, ""},
      {"increment_dock_badge", "{}", 1, ""},
      {"set_dock_badge", R"({"count": -5})", std::nullopt, ""},
      {"set_dock_badge", R"({"count": 100000})", std::nullopt, ""},
      {"set_dock_badge", R"({"count": 4})", 4, ""},
      {"set_dock_badge", R"({"count": null})", std::nullopt, ""},
      {"set_dock_badge", "{}", std::nullopt, ""},
      {"set_dock_badge_label", R"({"label": " 12 "})", 12, ""},
      {"increment_dock_badge", "{}", 1, ""},  // the label left the count at 0
      {"set_dock_badge_label", R"({"label": "word"})", std::nullopt, ""},
      {"set_dock_badge_label", R"({"label": "123456"})", 123456, ""},  // a numeric label is not clamped
      {"set_dock_badge_label", R"({"label": "+0"})", 0, ""},
      {"set_dock_badge_label", R"({"label": "-3"})", -3, ""},
      {"set_dock_badge_label", R"({"label": "1.5"})", std::nullopt, ""},
      {"set_dock_badge_label", R"({"label": "-"})", std::nullopt, ""},
      {"set_dock_badge_label", R"({"label": "\u3000 "})", std::nullopt, ""},
      {"set_dock_badge_label", R"({"label": null})", std::nullopt, ""},
      {"set_dock_badge", R"({"count": 5})", 5, ""},
      // Too long: the count is cleared, the shown badge stays as it was.
      {"set_dock_badge_label", R"({"label": "seventeen chars!!"})", 5, "Badge label must be 16 characters or fewer"},
      {"increment_dock_badge", "{}", 1, ""},
      {"set_dock_badge_label", nlohmann::json{{"label", sixteen}}.dump(), std::nullopt, ""},
      {"clear_dock_badge", "{}", std::nullopt, ""},
  };
  for (const auto& step : steps) {
    auto r = c.call(step.command, step.args);
    const std::string what = step.command + " " + step.args;
    if (step.error.empty()) expect_ok(r, what);
    else EXPECT_EQ(r.error, step.error) << what;
    // main.badge is what the window shows. The too-long-label step proves this differs from the
    // count: the shown 5 stays while the count is cleared.
    EXPECT_EQ(main.badge, step.shown) << what;
  }

  // A failing web view surfaces with the "Failed to set badge count: " prefix.
  main.web_view_error = "gone";
  EXPECT_EQ(c.call("increment_dock_badge").error, "Failed to set badge count: gone");
  // Without a "norv" window, badge commands fail even when a numbered window sends them; they
  // never act on the caller.
  Commands no_main({}, false);
  EXPECT_EQ(no_main.call("set_dock_badge", R"({"count": 2})", "norv-1").error, "Main window not found");
}

// Modes match case-sensitively: only "dark" gives Dark, and "Dark" or "" give Light. The theme is
// applied to all three windows, although the call comes from norv-1.
TEST(Dispatcher, ThemeZoomAndTitleBar) {
  Commands c;
  for (const auto& [mode, theme] : {std::pair{"dark", norv::shell::Theme::Dark},
                                    {"Dark", norv::shell::Theme::Light},
                                    {"light", norv::shell::Theme::Light},
                                    {"", norv::shell::Theme::Light},
                                    {"dark", norv::shell::Theme::Dark}}) {
    expect_ok(c.call("update_theme_mode", nlohmann::json{{"mode", mode}}.dump(), "norv-1"), mode);
    for (const char* label : {"norv", "norv-1", "norv-popup-1"}) EXPECT_EQ(c.window(label).set_theme_to, theme) << mode;
  }

  // The percent is divided by 100 and clamped to 0.3 through 2.0, so 10 and -5 give 0.3 while 250
  // and 1e308 give 2.0. Fractions survive: 100.5 gives 1.005.
  const std::pair<std::string, double> zooms[] = {{"10", 0.3}, {"250", 2.0},   {"125", 1.25},   {"30", 0.3},
                                                  {"-5", 0.3}, {"1e308", 2.0}, {"100.5", 1.005}};
  for (const auto& [percent, factor] : zooms) {
    expect_ok(c.call("set_zoom", "{\"percent\": " + percent + "}", "norv-popup-1"), percent);
    ASSERT_TRUE(c.window("norv-popup-1").zoom);
    EXPECT_DOUBLE_EQ(*c.window("norv-popup-1").zoom, factor) << percent;
  }
  EXPECT_FALSE(c.window("norv").zoom) << "zoom acts on the calling web view only";
  // The web view's own error text comes back after the "Failed to set zoom: " prefix.
  c.window("norv").web_view_error = "the window is closed";
  EXPECT_EQ(c.call("set_zoom", R"({"percent": 100})").error, "Failed to set zoom: the window is closed");
}

TEST(Dispatcher, WebviewNavigate) {
  struct Case {
    std::string action, label;
    std::function<void(norv::NorvConfig&)> edit;
    std::vector<std::string> calls, scripts;
    std::string error;
  };
  // Replaces windows[0] with a web entry for the given URL.
  const auto web = [](std::string url) {
    return [url](norv::NorvConfig& c) { c.windows[0] = {.url = url, .url_type = "web"}; };
  };
  const Case cases[] = {
      {"reload", "norv", {}, {"reload"}, {}, ""},
      {"back", "norv-1", {}, {"back"}, {}, ""},
      {"forward", "norv", {}, {"forward"}, {}, ""},
      {"home", "norv", {}, {"load norv://localhost/index.html"}, {}, ""},
      {"home", "norv-1", web("https://example.com/start?x=1"), {"load https://example.com/start?x=1"}, {}, ""},
      {"home", "norv", web("not a url"), {}, {"window.location.href = window.norvConfig.url"}, ""},
      {"home",
       "norv",
       [](auto& c) { c.windows[0].url_type = "other"; },
       {},
       {"window.location.href = window.norvConfig.url"},
       ""},
      {"home", "norv", [](auto& c) { c.windows.clear(); }, {}, {"window.location.href = window.norvConfig.url"}, ""},
      {"home", "norv-popup-1", {}, {}, {}, ""},
      {"Home", "norv", {}, {}, {}, "Unknown webview_navigate action 'Home' (expected reload|back|forward|home)"},
      {"", "norv", {}, {}, {}, "Unknown webview_navigate action '' (expected reload|back|forward|home)"},
  };
  // Each case builds its own fixture, so a config edit never carries into the next case.
  for (const auto& k : cases) {
    Commands c(k.edit);
    auto r = c.call("webview_navigate", nlohmann::json{{"action", k.action}}.dump(), k.label);
    if (k.error.empty()) expect_ok(r, k.action);
    else EXPECT_EQ(r.error, k.error);
    EXPECT_EQ(c.window(k.label).calls, k.calls) << k.action << " in " << k.label;
    EXPECT_EQ(c.window(k.label).scripts, k.scripts) << k.action << " in " << k.label;
  }

  // Failures of the web view are logged, and the page still gets null.
  Commands c;
  // With the web view call failing, back falls back to running window.history.back() as a script,
  // which is why that script is recorded. The log names the script's error. reload has no fallback
  // and logs the web view error.
  c.window("norv").web_view_error = "the window is closed";
  c.window("norv").script_error = "no page";
  ::testing::internal::CaptureStderr();
  expect_ok(c.call("webview_navigate", R"({"action": "reload"})"), "reload");
  expect_ok(c.call("webview_navigate", R"({"action": "back"})"), "back");
  // The captured output is compared exactly: one [Norv]-prefixed line per failure, in call order.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Failed to reload webview: the window is closed\n"
            "[Norv] Failed to step webview history: no page\n");
  EXPECT_EQ(c.window("norv").scripts, std::vector<std::string>{"window.history.back()"});
}

// quit_app never answers. It saves the window state and sets the loop's exit code, which starts at
// -1 so that 0 proves quit set it. The saved file records visibility, includes fullscreen only
// when the window config asked for it, and leaves out the popup.
TEST(Dispatcher, QuitSavesTheWindowStateWithTheQuitSetAndEndsWithZero) {
  for (bool fullscreen : {false, true}) {
    Commands c([&](norv::NorvConfig& config) { config.windows[0].fullscreen = fullscreen; });
    c.app->loop_exit_code = -1;
    c.window("norv").visible = true;
    // The hook is called directly rather than through call(), which would wait sixty seconds for a
    // reply that never comes.
    c.hook(*c.app, c.window("norv"), {"quit_app", nlohmann::json::object(), "norv://localhost", "norv", "{}"},
           [](CommandResult) { ADD_FAILURE() << "quit_app answers nothing"; });
    EXPECT_EQ(c.app->loop_exit_code, 0);
    std::ifstream file(c.home + "/" + c.app->context().identifier + "/.window-state.json");
    ASSERT_TRUE(file) << "the window state was saved";
    auto saved = nlohmann::json::parse(file);
    EXPECT_EQ(saved["norv"]["visible"], true) << "the quit set records visibility";
    EXPECT_EQ(saved["norv"].contains("fullscreen"), fullscreen);
    EXPECT_FALSE(saved.contains("norv-popup-1"));
  }
}

// The reply value reports nativeClick and suppressed, both false here. The id never reaches the
// desktop notification; silent true turns the sound off, and a four-element array keeps the
// default sound. A refused id shows nothing, and desktop errors come back after the "Failed to
// show notification: " prefix.
TEST(Dispatcher, NotificationsGoToTheDesktopWithoutTheirId) {
  Commands c;
  const auto send = [&](const std::string& params) {
    return c.call("send_notification", "{\"params\": " + params + "}");
  };
  auto shown = send(R"({"id": "n-1", "title": "Title", "body": "Body", "icon": "icon.png"})");
  ASSERT_TRUE(shown.ok) << shown.error;
  EXPECT_EQ(shown.value, (nlohmann::json{{"nativeClick", false}, {"suppressed", false}}));
  expect_ok(c.call("close_notification", R"({"id": "n-1"})"), "close");
  ASSERT_TRUE(send(R"(["n_2", "Quiet", "", "", true])").ok);
  ASSERT_TRUE(send(R"(["n_3", "Four", "elements", "x"])").ok);
  ASSERT_EQ(c.app->notifications.size(), 3u);
  EXPECT_EQ(c.app->notifications[0].title, "Title");
  EXPECT_EQ(c.app->notifications[0].body, "Body");
  EXPECT_EQ(c.app->notifications[0].icon, "icon.png");
  EXPECT_TRUE(c.app->notifications[0].sound) << "the default sound unless silent";
  EXPECT_FALSE(c.app->notifications[1].sound);
  EXPECT_TRUE(c.app->notifications[2].sound);

  EXPECT_EQ(send(R"({"id": "a b", "title": "", "body": "", "icon": ""})").error,
            "Notification id must be alphanumeric, '-' or '_'");
  EXPECT_EQ(c.app->notifications.size(), 3u) << "a refused id shows nothing";
  c.app->notify_error = "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: no notification service";
  EXPECT_EQ(send(R"(["n", "t", "b", "i"])").error,
            "Failed to show notification: GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: no notification "
            "service");
}

// Reveal needs a finished download path in the shared state and works from any window, the popup
// included. The reveal error is passed through without a prefix.
TEST(Dispatcher, RevealShowsTheLastFinishedDownload) {
  Commands c;
  EXPECT_EQ(c.call("reveal_download").error, "No finished download to show");
  EXPECT_TRUE(c.app->revealed.empty());
  norv::last_download_state(*c.app)->path = "/downloads/report-1.pdf";
  expect_ok(c.call("reveal_download", "{}", "norv-popup-1"), "reveal");
  EXPECT_EQ(c.app->revealed, std::vector<std::string>{"/downloads/report-1.pdf"});
  c.app->reveal_error = "No application is registered as handling this file";
  EXPECT_EQ(c.call("reveal_download").error, "No application is registered as handling this file");

  // This app never gets shared state or an attached runtime, so there is no download state to
  // read, and the same "No finished download" text comes back.
  FakeApp bare(norv::shell::AppSetup{});
  bare.build_window({.label = "norv"});
  auto hook = norv::dispatch_command(std::make_shared<norv::shell::AsyncRuntime>(),
                                     std::make_shared<norv::downloads::OpenDownloads>());
  std::string error;
  hook(bare, *bare.window("norv"), {"reveal_download", nlohmann::json::object(), "norv://localhost", "norv", "{}"},
       [&](CommandResult r) { error = r.error; });
  EXPECT_EQ(error, "No finished download to show") << "no download state at all";
}

// A popup's page runs its opener's scripts, so the label it sends may be the
// opener's: every window command acts on the window that sent it.
TEST(Dispatcher, WindowCommandsActOnTheCallingWindowWhateverLabelThePageSends) {
  Commands c;
  FakeWindow& main = c.window("norv");
  FakeWindow& popup = c.window("norv-popup-1");
  FakeWindow& other = c.window("norv-1");
  // Each window's record starts empty, so the comparisons below count only these commands.
  main.calls.clear();
  popup.calls.clear();
  other.calls.clear();
  for (const char* command : {"window.close", "window.minimize", "window.maximize", "window.toggle_maximize",
                              "window.start_dragging", "webview.print"})
    expect_ok(c.call(command, R"({"label": "norv"})", "norv-popup-1"), command);
  // A label that names no window, or no label at all, still acts on the sending window.
  expect_ok(c.call("window.close", R"({"label": "gone"})", "norv-1"), "close with a label of no window");
  expect_ok(c.call("window.minimize", "{}", "norv-1"), "minimize without a label");
  EXPECT_EQ(popup.calls,
            (std::vector<std::string>{"close", "minimize", "maximize", "toggle_maximize", "start_dragging", "print"}));
  EXPECT_EQ(other.calls, (std::vector<std::string>{"close", "minimize"}));
  EXPECT_TRUE(main.calls.empty());

  popup.fullscreen = true;
  // is_fullscreen reads the caller's state: true for the popup although the page named "norv", and
  // false for the main window although it named the popup.
  EXPECT_EQ(c.call("window.is_fullscreen", R"({"label": "norv"})", "norv-popup-1").value, true);
  EXPECT_EQ(c.call("window.is_fullscreen", R"({"label": "norv-popup-1"})").value, false);
  EXPECT_EQ(c.call("window.theme").value, "light");
  expect_ok(c.call("window.set_fullscreen", R"({"label": "norv", "value": false})", "norv-popup-1"), "set_fullscreen");
  EXPECT_FALSE(popup.fullscreen);
  EXPECT_FALSE(main.fullscreen);
  // Without value, set_resizable is refused by the argument reader.
  auto missing = c.call("window.set_resizable", R"({"label": "norv"})");
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.error.find("missing required key value"), std::string::npos);
}

TEST(Dispatcher, ShellOpenHandsOnlyWebMailAndTelephoneAddressesToTheSystem) {
  Commands c;
  for (std::string url : {"https://a.test/x", "HTTP://a.test/", "mailto:someone@a.test", "tel:+123"})
    EXPECT_TRUE(c.call("shell.open", nlohmann::json{{"path", url}}.dump()).ok) << url;
  for (std::string url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "https://", ""})
    EXPECT_EQ(c.call("shell.open", nlohmann::json{{"path", url}}.dump()).error, "Not allowed to open " + url);
  EXPECT_EQ(c.app->opened.size(), 4u);
}

// The path commands the capability grants: plain text operations on paths.
TEST(Dispatcher, PathCommandsAnswerTheirPaths) {
  Commands c;
  struct Case {
    std::string command, args;
    nlohmann::json answer;
  };
  // basename removes ext only when something is left, so ".png" stays whole, and it ignores
  // trailing slashes. extname answers without the dot and gives "" for a dotfile. normalize keeps
  // leading ".." on relative paths but drops them at the root. join skips empty parts and appends
  // "/d" as a plain segment, while resolve restarts at "/c" and starts from the current directory
  // when no part is absolute.
  const std::vector<Case> cases{
      {"path.basename", R"({"path": "/home/ann/photo.png"})", "photo.png"},
      {"path.basename", R"({"path": "/home/ann/photo.png", "ext": ".png"})", "photo"},
      {"path.basename", R"({"path": "/home/ann/.png", "ext": ".png"})", ".png"},
      {"path.basename", R"({"path": "dir//"})", "dir"},
      {"path.basename", R"({"path": "/"})", ""},
      {"path.dirname", R"({"path": "/home/ann/photo.png"})", "/home/ann"},
      {"path.dirname", R"({"path": "/home//ann/"})", "/home"},
      {"path.dirname", R"({"path": "/home"})", "/"},
      {"path.dirname", R"({"path": "photo.png"})", "."},
      {"path.extname", R"({"path": "a/archive.tar.gz"})", "gz"},
      {"path.extname", R"({"path": "a.d/.profile"})", ""},
      {"path.extname", R"({"path": "README"})", ""},
      {"path.is_absolute", R"({"path": "/tmp"})", true},
      {"path.is_absolute", R"({"path": "tmp/x"})", false},
      {"path.normalize", R"({"path": "/a/./b//../c/"})", "/a/c"},
      {"path.normalize", R"({"path": "/../x"})", "/x"},
      {"path.normalize", R"({"path": "../a/../../b"})", "../../b"},
      {"path.normalize", R"({"path": "a/.."})", "."},
      {"path.join", R"({"paths": ["/a", "b/", "", "../c", "/d"]})", "/a/c/d"},
      {"path.join", R"({"paths": []})", "."},
      {"path.resolve", R"({"paths": ["/a", "b", "/c", "d/.."]})", "/c"},
      {"path.resolve", R"({"paths": ["x"]})", (fs::current_path() / "x").string()},
      {"path.resolve_directory", R"({"directory": "download", "path": "a/../b.txt"})", c.home + "/Downloads/b.txt"},
      {"path.resolve_directory", R"({"directory": "home"})", c.home},
      {"path.resolve_directory", R"({"directory": "cache", "path": "x"})", c.home + "/.cache/x"},
  };
  for (const Case& k : cases) {
    auto r = c.call(k.command, k.args);
    EXPECT_TRUE(r.ok) << k.command << " " << k.args << ": " << r.error;
    EXPECT_EQ(r.value, k.answer) << k.command << " " << k.args;
  }
  // Directory names are matched exactly against the lowercase list in the message.
  EXPECT_EQ(c.call("path.resolve_directory", R"({"directory": "Desktop"})").error,
            "Unknown directory (expected home|config|app_data|cache|download)");
  EXPECT_EQ(c.call("path.join", R"({"paths": "/a"})").error,
            "invalid args `paths` for command `path.join`: invalid type: string \"/a\", expected an array at line 1 "
            "column 14");
  EXPECT_EQ(c.call("path.dirname", "{}").error,
            "invalid args `path` for command `path.dirname`: command path.dirname missing required key path");
}
