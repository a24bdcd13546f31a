// The desktop shell around the windows: setup, tray, shortcut, popups and
// numbered windows, the web view's hooks, on the test double of the layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "config/documents.h"
#include "fake_shell.h"
#include "permissions/permissions.h"
#include "shell/shortcut.h"
#include "shell/window_state.h"
#include "startup/handlers.h"
#include "startup/remote_origins.h"
#include "startup/setup_app.h"
#include "startup/tray_menu.h"
#include "state/shared_state.h"
#include "windows/crash_recovery.h"
#include "windows/popups.h"
#include "windows/webview_hooks.h"
#include "windows/window_builder.h"

using norv::fakes::as_fake;
using norv::fakes::FakeApp;
using norv::fakes::FakeDownload;
using norv::fakes::FakeWindow;

namespace {

// Parses the embedded norv.json text, lets the test edit the JSON tree, then reads it back through
// read_norv_config. Calling value() assumes the edit still leaves a configuration that reads.
norv::NorvConfig config_with(const std::function<void(nlohmann::json&)>& edit) {
  auto doc = nlohmann::json::parse(norv::norv_json_text());
  edit(doc);
  return norv::read_norv_config(doc.dump()).value();
}

// Reads the embedded app configuration text, assuming it reads without error.
norv::AppConfig app_config() { return norv::read_app_config(norv::app_config_text()).value(); }

// A fresh shared visibility flag that starts false. The tray, shortcut and hide tests show it
// turns true once a user action has toggled or hidden the main window, and after that the
// show-once timer and first load leave the window alone.
norv::VisibilityFlag flag() { return std::make_shared<std::atomic<bool>>(false); }

// A FakeApp rooted in its own temporary home directory that records every capability setup adds.
// Each test gives it a distinct name so files such as window state and downloads do not mix
// between tests.
struct Desktop {
  // The home directory is removed first so files left by an earlier run cannot change what setup
  // or the download handler finds there.
  explicit Desktop(const std::string& name) : home(::testing::TempDir() + name) {
    std::filesystem::remove_all(home);
    norv::shell::AppSetup setup;
    setup.context.product_name = "Murlo Varnek";
    setup.context.identifier = "com.test";
    // The hook captures this, so a Desktop must stay where it was built and must not be copied or
    // moved. An empty Status counts as success here.
    setup.context.add_capability = [this](const norv::permissions::Capability& c) -> norv::Status {
      capabilities.push_back(c);
      return {};
    };
    // One window icon by default; the tray tests clear it to reach the branch that logs the
    // no-icon line.
    setup.context.window_icons = {std::string_view("png")};
    // Built last, after the setup context is complete, because the setup is moved into the app.
    app = std::make_unique<FakeApp>(std::move(setup), home);
  }
  std::string home;
  // Filled in call order by the add_capability hook, one entry per capability setup adds.
  std::vector<norv::permissions::Capability> capabilities;
  std::unique_ptr<FakeApp> app;

  // Runs setup; gives its status and what it logged.
  std::pair<norv::Status, std::string> setup(const norv::NorvConfig& config, norv::SetupValues values) {
    ::testing::internal::CaptureStderr();
    // The config is cloned so the same NorvConfig can be handed to several Desktops in one test.
    // setup_app returns a callable that is applied to the app, and stderr is captured around it so
    // the test can compare the logged lines exactly.
    norv::Status status = norv::setup_app(app_config(), norv::clone_norv_config(config), std::move(values))(*app);
    return {status, ::testing::internal::GetCapturedStderr()};
  }
  // Dereferences the looked-up window without a check, so it is only for labels that setup has
  // already built.
  FakeWindow& window(const std::string& label) { return as_fake(*app->window(label)); }
};

}  // namespace

TEST(RemoteOrigins, OnePatternPerLiteralOriginOfTheWebEntries) {
  struct Case {
    std::vector<std::string> urls;
    std::vector<std::string> patterns;
    std::string error;
  };
  const std::vector<Case> cases{
      {{"https://example.com/app"}, {"https://example.com/*"}, ""},
      {{"https://example.com:443/"}, {"https://example.com/*"}, ""},
      {{"https://example.com:8443/x?y"}, {"https://example.com:8443/*"}, ""},
      {{"http://[::1]:8080/"}, {"http://[\\:\\:1]:8080/*"}, ""},
      {{"https://a.test/one", "https://a.test/two", "http://a.test/"}, {"https://a.test/*", "http://a.test/*"}, ""},
      {{"https://*.example.com/"}, {}, "Remote IPC requires a literal HTTP or HTTPS origin"},
      {{"ftp://files.test/"}, {}, "Remote IPC requires a literal HTTP or HTTPS origin"},
      {{"mailto:someone@a.test"}, {}, "Remote IPC requires a hostname"},
  };
  // For each case, the first window entry is used as a template, and the window list is rebuilt
  // with one web entry per URL.
  for (const auto& c : cases) {
    auto config = config_with([&](nlohmann::json& doc) {
      nlohmann::json entry = doc["windows"][0];
      doc["windows"] = nlohmann::json::array();
      for (const auto& url : c.urls) {
        entry["url"] = url;
        entry["url_type"] = "web";
        doc["windows"].push_back(entry);
      }
    });
    // The result is either the pattern list or an error text, so each case checks exactly one of
    // the two.
    auto patterns = norv::remote_origin_patterns(config);
    if (c.error.empty()) {
      ASSERT_TRUE(patterns) << c.urls[0] << ": " << patterns.error();
      EXPECT_EQ(patterns.value(), c.patterns) << c.urls[0];
    } else {
      ASSERT_FALSE(patterns) << c.urls[0];
      EXPECT_EQ(patterns.error(), c.error) << c.urls[0];
    }
  }
}

// Two patterns, one with an explicit port and one IPv6, are turned into a single capability and
// loaded into a permission model. The checks below compare the configured origins on norv windows
// against other origins, local pages and other windows.
TEST(RemoteOrigins, TheCapabilityGrantsTheCommandsToThoseSitesOnly) {
  auto capability = norv::remote_origin_capability({"https://example.com:8443/*", "http://[\\:\\:1]:8080/*"});
  ASSERT_TRUE(capability) << capability.error();
  EXPECT_EQ(capability.value().identifier, "norv-configured-origins");
  norv::permissions::PermissionModel model;
  model.add_capability(capability.value());
  // The configured origins give the opposite result from everything else: on the main window and
  // on a popup label alike. An explicit port must match, since the same host on its default port
  // falls on the other side.
  EXPECT_FALSE(model.check_command("download_file", "norv", "https://example.com:8443"));
  EXPECT_FALSE(model.check_command("download_file", "norv-popup-3", "http://[::1]:8080"));
  EXPECT_TRUE(model.check_command("download_file", "norv", "https://example.com"));
  EXPECT_TRUE(model.check_command("download_file", "norv", "norv://localhost")) << "not for local pages";
  EXPECT_TRUE(model.check_command("download_file", "other", "https://example.com:8443"));

  // The embedded configuration (one local entry) adds none; a web entry adds it at setup.
  Desktop local("norv-setup-local");
  EXPECT_TRUE(local.setup(config_with([](auto&) {}), {"", flag()}).first);
  EXPECT_TRUE(local.capabilities.empty());
  // Switching the first entry to a web URL makes setup add exactly one capability, carrying that
  // origin's pattern.
  Desktop web("norv-setup-web");
  auto config = config_with([](nlohmann::json& doc) {
    doc["windows"][0]["url"] = "https://example.com/";
    doc["windows"][0]["url_type"] = "web";
  });
  EXPECT_TRUE(web.setup(config, {"", flag()}).first);
  ASSERT_EQ(web.capabilities.size(), 1u);
  EXPECT_EQ(web.capabilities[0].remote_urls, (std::vector<std::string>{"https://example.com/*"}));
  // The web config is reused with a wildcard host. Setup then fails with the pattern error, and
  // the main window is never built, so the failure stops setup before any window exists.
  Desktop wild("norv-setup-wild");
  config.windows[0].url = "https://*.example.com/";
  auto [status, err] = wild.setup(config, {"", flag()});
  EXPECT_EQ(status.error(), "Remote IPC requires a literal HTTP or HTTPS origin");
  EXPECT_EQ(wild.app->window("norv"), nullptr);
}

// Only Chinese locales choose a Chinese menu. Hong Kong, Taiwan, Macau and Hant give traditional
// characters, while any other zh, Singapore included, gives simplified. Every other language gives
// English, whatever its region (en_HK), as does C or no locale at all.
TEST(TrayMenu, LabelsFollowTheInterfaceLanguage) {
  using L = norv::TrayLanguage;
  const std::vector<std::pair<std::optional<std::string>, L>> cases{
      // clang-format off
      {"zh_HK.UTF-8", L::TraditionalChinese}, {"zh_TW", L::TraditionalChinese}, {"zh_MO", L::TraditionalChinese},
      {"zh-Hant", L::TraditionalChinese},     {"zh_SG.UTF-8", L::SimplifiedChinese}, {"zh_CN", L::SimplifiedChinese},
      {"zh", L::SimplifiedChinese},           {"de_DE.UTF-8", L::English},       {"en_HK", L::English},
      {"C", L::English},                      {std::nullopt, L::English},
      // clang-format on
  };
  for (const auto& [locale, language] : cases) EXPECT_EQ(norv::tray_language(locale), language) << locale.value_or("-");

  // Flattens the items into id=text pairs. The second argument adds tray_new_window as the first
  // item, which the multi-window case shows and the single-window case lacks.
  auto texts = [](L language, bool multi) {
    std::vector<std::string> out;
    for (const auto& item : norv::tray_menu_items(language, multi)) out.push_back(item.id + "=" + item.text);
    return out;
  };
  EXPECT_EQ(texts(L::TraditionalChinese, true),
            (std::vector<std::string>{"tray_new_window=新增視窗", "hide_app=隱藏", "show_app=顯示", "quit=結束"}));
  EXPECT_EQ(texts(L::SimplifiedChinese, false),
            (std::vector<std::string>{"hide_app=隐藏", "show_app=显示", "quit=退出"}));
  EXPECT_EQ(texts(L::English, false), (std::vector<std::string>{"hide_app=Hide", "show_app=Show", "quit=Quit"}));
}

// Without the tray value, setup removes the context's existing norv-tray and builds none.
TEST(Setup, TheTrayIsTheProgramsOwnOrNone) {
  Desktop off("norv-tray-off");
  off.app->trays["norv-tray"] = {};
  EXPECT_TRUE(off.setup(config_with([](auto&) {}), {"", flag()}).first);
  EXPECT_TRUE(off.app->trays.empty()) << "the context's tray is removed and none is built";

  // On: the context's tray gives way to the program's, with a menu and an icon.
  Desktop on("norv-tray-on");
  // The context's tray is pre-filled again, and a 1x1 picture is registered at the configured tray
  // path, so the program's own tray should replace the context's and load that picture.
  on.app->trays["norv-tray"] = {};
  on.app->pictures["/icons/tray.png"] = norv::shell::Picture{1, 1, {1, 2, 3, 4}};
  auto config = config_with([](nlohmann::json& doc) { doc["system_tray_path"] = "/icons/tray.png"; });
  ::setenv("LANGUAGE", "zh_HK", 1);
  auto [status, err] = on.setup(config, {"", flag(), true, false, true});
  ::unsetenv("LANGUAGE");
  ASSERT_TRUE(status) << status.error();
  ASSERT_EQ(on.app->trays.size(), 1u);
  const auto& tray = on.app->trays.begin()->second;
  // Only one tray remains, and it is not the context's, so the context's tray was removed rather
  // than reused.
  EXPECT_NE(on.app->trays.begin()->first, "norv-tray");
  ASSERT_EQ(tray.menu.size(), 4u);
  EXPECT_EQ(tray.menu[0].text, "新增視窗");
  ASSERT_TRUE(tray.picture);
  EXPECT_EQ(tray.picture->rgba.size(), 4u);

  // A file that does not read gives the window icon, silently; with none, a line says so.
  Desktop missing("norv-tray-missing");
  // The same config now points at a path with no registered picture. The tray falls back to the
  // single window icon, with no picture and no log line.
  config.system_tray_path = "/icons/missing.png";
  auto [missing_status, missing_err] = missing.setup(config, {"", flag(), true});
  EXPECT_TRUE(missing_status);
  EXPECT_EQ(missing_err, "");
  EXPECT_FALSE(missing.app->trays.begin()->second.picture);
  EXPECT_EQ(missing.app->trays.begin()->second.png_images.size(), 1u);
  Desktop bare("norv-tray-bare");
  // With no window icons and no readable tray file, the tray is still built, and one line reports
  // that it has no icon.
  bare.app->setup.context.window_icons.clear();
  EXPECT_EQ(bare.setup(config, {"", flag(), true}).second,
            "[Norv] No tray icon available; tray will build without an icon.\n");

  Desktop broken("norv-tray-broken");
  // A tray that fails to build is the one tray failure that fails setup itself, with the fake's
  // error text.
  broken.app->tray_error = "no tray";
  EXPECT_EQ(broken.setup(config, {"", flag(), true}).first.error(), "no tray");
}

// Setup leaves the main window hidden and arms one 3-second timer. Whichever of that timer and the
// first page load comes first shows the window, and the other then does nothing.
TEST(Setup, TheMainWindowIsShownOnceByItsFirstLoadOrThreeSecondsLater) {
  // The timer first.
  Desktop late("norv-show-late");
  auto visibility = flag();
  EXPECT_TRUE(late.setup(config_with([](auto&) {}), {"", visibility}).first);
  auto& main = late.window("norv");
  EXPECT_FALSE(main.visible);
  ASSERT_EQ(late.app->timers.size(), 1u);
  EXPECT_EQ(late.app->timers[0].first, std::chrono::seconds(3));
  // The timer fires first and shows the window. After a manual hide, a later successful load must
  // not show it again.
  late.app->run_timers();
  EXPECT_TRUE(main.visible);
  main.hide();
  norv::handle_page_load(visibility, false, std::make_shared<norv::shell::AsyncRuntime>())(
      *late.app, main, {"norv://localhost/index.html", true});
  EXPECT_FALSE(main.visible) << "shown once";

  // Hide in the tray before either: neither shows it.
  Desktop hidden("norv-show-hidden");
  // Hiding through the tray menu before either the load or the timer sets the shared flag, so both
  // later show attempts leave the window hidden.
  auto hidden_flag = flag();
  EXPECT_TRUE(hidden.setup(config_with([](auto&) {}), {"", hidden_flag, true}).first);
  hidden.app->trays.begin()->second.on_menu(*hidden.app, "hide_app");
  norv::handle_page_load(hidden_flag, false, std::make_shared<norv::shell::AsyncRuntime>())(
      *hidden.app, hidden.window("norv"), {"norv://localhost/index.html", true});
  hidden.app->run_timers();
  EXPECT_FALSE(hidden.window("norv").visible);

  // Starting in the tray: no timer at all.
  Desktop tray("norv-show-tray");
  // The sixth setup value starts the program in the tray, so no show timer is armed at all.
  EXPECT_TRUE(tray.setup(config_with([](auto&) {}), {"", flag(), true, false, false, true}).first);
  EXPECT_TRUE(tray.app->timers.empty());
}

// CmdOrCtrl binds as Control together with Shift and the key K, and nothing is logged.
TEST(Setup, TheActivationShortcutIsBoundOrItsFailureLogged) {
  const auto config = config_with([](auto&) {});
  Desktop ok("norv-shortcut-ok");
  EXPECT_EQ(ok.setup(config, {"CmdOrCtrl+Shift+K", flag()}).second, "");
  ASSERT_EQ(ok.app->bound_shortcuts.size(), 1u);
  EXPECT_EQ(ok.app->bound_shortcuts[0],
            (norv::shell::Shortcut{norv::shell::modifiers::kControl | norv::shell::modifiers::kShift, "K"}));
  // Each failure kind (a bad modifier, a missing key, the plugin failing, the bind failing) logs
  // one exact line. Setup still succeeds, nothing is bound, and the main window is built.
  struct Case {
    std::string text, plugin_error, bind_error, logged;
  };
  const std::vector<Case> cases{
      {"Ctrl+Hyper+K", "", "",
       "[Norv] Invalid activation shortcut 'Ctrl+Hyper+K': 'Hyper' is no modifier (Shift, Ctrl, Alt, Super, "
       "CmdOrCtrl)\n"},
      {"Ctrl+Alt", "", "",
       "[Norv] Invalid activation shortcut 'Ctrl+Alt': the shortcut names no key, only modifiers\n"},
      {"Ctrl+K", "no X11", "",
       "[Norv] Failed to register global shortcut plugin 'Ctrl+K': no X11; continuing without it.\n"},
      {"Ctrl+K", "", "held", "[Norv] Failed to bind global shortcut 'Ctrl+K': held\n"},
  };
  for (const auto& c : cases) {
    // A fresh Desktop per case, since a bound shortcut or a plugin error would otherwise carry
    // into the next case.
    Desktop d("norv-shortcut-case");
    d.app->shortcut_plugin_error = c.plugin_error;
    d.app->shortcut_bind_error = c.bind_error;
    auto [status, err] = d.setup(config, {c.text, flag()});
    EXPECT_TRUE(status) << "the program goes on";
    EXPECT_EQ(err, c.logged);
    EXPECT_TRUE(d.app->bound_shortcuts.empty());
    EXPECT_NE(d.app->window("norv"), nullptr);
  }
}

// Modifier names are case-insensitive and may have spaces around the plus signs. CommandOrControl
// maps to Control. The key is normalised (k becomes K) and also gets a keysym name: PageDown's is
// Next, and punctuation is spelled out, as with semicolon.
TEST(Shortcut, AcceleratorTexts) {
  using norv::shell::modifiers::kAlt;
  using norv::shell::modifiers::kControl;
  using norv::shell::modifiers::kShift;
  using norv::shell::modifiers::kSuper;
  const std::vector<std::tuple<std::string, unsigned, std::string, std::string>> good{
      // clang-format off
      {"ctrl+shift+k", kControl | kShift, "K", "k"},  {"CommandOrControl+F5", kControl, "F5", "F5"},
      {"Alt + Space", kAlt, "Space", "space"},         {"Super+PageDown", kSuper, "PageDown", "Next"},
      {"Shift+7", kShift, "7", "7"},                   {"Ctrl+;", kControl, ";", "semicolon"},
      // clang-format on
  };
  for (const auto& [text, mods, key, keysym] : good) {
    auto parsed = norv::shell::parse_shortcut(text);
    ASSERT_TRUE(parsed) << text << ": " << parsed.error();
    EXPECT_EQ(parsed.value().modifiers, mods) << text;
    EXPECT_EQ(parsed.value().key, key) << text;
    EXPECT_EQ(norv::shell::keysym_name(parsed.value()), keysym) << text;
  }
  // Refused forms: empty or blank text, a trailing plus, a repeated modifier, F0 and F25, a
  // non-ASCII letter, and a modifier after the key.
  for (const char* bad : {"", "  ", "Ctrl+", "Ctrl+Ctrl+K", "Ctrl+F25", "Ctrl+F0", "Ctrl+Ü", "K+Ctrl"})
    EXPECT_FALSE(norv::shell::parse_shortcut(bad)) << bad;
}

// The trigger is seeded with t0, so even the first press at 100 ms falls inside the 300 ms window.
// The clock is a lambda returning the test's now, which lets each step set the time exactly.
TEST(Shortcut, PressesAndReleasesWithin300msOfTheLastTriggerAreIgnored) {
  using namespace std::chrono_literals;
  using Clock = norv::ShortcutTrigger::Clock;
  norv::shell::AppSetup setup;
  FakeApp app(std::move(setup));
  norv::shell::WindowSpec spec;
  spec.label = "norv";
  auto& main = as_fake(*app.build_window(spec).value());
  main.visible = true;
  const Clock::time_point t0{};
  Clock::time_point now = t0;
  auto visibility = flag();
  const norv::shell::Shortcut shortcut{norv::shell::modifiers::kControl, "K"};
  auto handler = norv::handle_activation_shortcut(std::make_shared<norv::ShortcutTrigger>(t0), visibility, shortcut,
                                                  [&] { return now; });
  // At: what the event is, and whether the window is visible afterwards.
  struct Step {
    std::chrono::milliseconds at;
    bool pressed;
    bool visible_after;
  };
  // Traced: 400 ms is 400 ms after t0 and hides the window. The release at 550 is 150 ms after it
  // and is ignored. The press at 1000 shows the window, and the release at 1500 comes 500 ms later
  // and hides it again. The press at 1799 is 299 ms after that and is ignored, and the press at
  // 2100 shows the window.
  const std::vector<Step> steps{
      {100ms, true, true},     // within 300 ms of setup
      {400ms, true, false},    // toggles
      {550ms, false, false},   // a quick release: ignored
      {1000ms, true, true},    // toggles
      {1500ms, false, false},  // a held press toggles again at its release
      {1799ms, true, false},   // 299 ms later: ignored
      {2100ms, true, true},
  };
  for (const auto& s : steps) {
    now = t0 + s.at;
    handler(app, {shortcut, s.pressed});
    EXPECT_EQ(main.visible, s.visible_after) << s.at.count() << " ms";
  }
  // Those toggles set the shared flag, even though the window ends up visible.
  EXPECT_TRUE(visibility->load());
  // Another shortcut's event still counts as a trigger, but toggles nothing.
  now = t0 + 3000ms;
  // An event for Alt+K at 3000 ms counts for timing but leaves the window as it was.
  handler(app, {{norv::shell::modifiers::kAlt, "K"}, true});
  EXPECT_TRUE(main.visible);
}

// Of the icon events, only a left-button click whose third field is true (a release, per the test
// name) toggles the window. A left click without it, a right-button one, a double-click and an
// enter change neither the window nor the flag.
TEST(Tray, LeftReleaseTogglesAndTheMenuActs) {
  norv::shell::AppSetup setup;
  FakeApp app(std::move(setup), ::testing::TempDir() + "norv-tray-events");
  // Shared state is managed with multi_window on, which the tray_new_window item below relies on.
  norv::manage_shared_state(app, app_config(), config_with([](nlohmann::json& doc) { doc["multi_window"] = true; }));
  norv::shell::WindowSpec spec;
  spec.label = "norv";
  auto& main = as_fake(*app.build_window(spec).value());
  main.visible = true;
  auto visibility = flag();
  auto icon = norv::handle_tray_icon_event(visibility);
  using E = norv::shell::TrayIconEvent;
  for (const E& ignored : {E{E::Kind::Click, E::Button::Left, false}, E{E::Kind::Click, E::Button::Right, true},
                           E{E::Kind::DoubleClick, E::Button::Left, true}, E{E::Kind::Enter, E::Button::Left, true}})
    icon(app, ignored);
  EXPECT_TRUE(main.visible);
  EXPECT_FALSE(visibility->load());
  icon(app, {E::Kind::Click, E::Button::Left, true});
  EXPECT_FALSE(main.visible);
  EXPECT_TRUE(visibility->load());

  // The menu handler gets its own fresh flag, so show_app here is not held back by the icon's
  // flag.
  auto menu = norv::handle_tray_menu_event(flag());
  menu(app, "show_app");
  EXPECT_TRUE(main.visible);
  // The new window is built on the next run of timers, not at once. It is numbered norv-1, starts
  // hidden, and a second timer run (its 3-second show timer) makes it visible.
  menu(app, "tray_new_window");
  EXPECT_EQ(app.window("norv-1"), nullptr) << "built on the loop's next turn";
  app.run_timers();
  ASSERT_NE(app.window("norv-1"), nullptr);
  EXPECT_FALSE(as_fake(*app.window("norv-1")).visible);
  app.run_timers();  // 3 s later, still hidden: shown
  EXPECT_TRUE(as_fake(*app.window("norv-1")).visible);
  // An unknown menu id does nothing. quit asks the app to exit with code 0, exactly once.
  menu(app, "unknown");
  EXPECT_TRUE(app.exits.empty());
  menu(app, "quit");
  EXPECT_EQ(app.exits, std::vector<int>{0});
}

// For both fullscreen settings, quit through the tray writes the window-state file under the
// identifier's folder before exiting. The saved entry for norv always holds visible, and holds
// fullscreen only when the window entry was configured fullscreen.
TEST(Tray, QuitSavesTheWindowStateWithTheQuitSet) {
  for (bool fullscreen : {false, true}) {
    const std::string home = ::testing::TempDir() + "norv-quit-" + std::to_string(fullscreen);
    std::filesystem::remove_all(home);
    norv::shell::AppSetup setup;
    setup.context.identifier = "com.test";
    // The store's filter accepts every label, so the main window's state is written.
    setup.plugins.push_back(std::make_unique<norv::shell::WindowStateStore>(23, [](std::string_view) { return true; }));
    FakeApp app(std::move(setup), home);
    norv::manage_shared_state(app, app_config(),
                              config_with([&](nlohmann::json& doc) { doc["windows"][0]["fullscreen"] = fullscreen; }));
    norv::shell::WindowSpec spec;
    spec.label = "norv";
    as_fake(*app.build_window(spec).value()).visible = true;
    norv::handle_tray_menu_event(flag())(app, "quit");
    std::ifstream file(home + "/com.test/.window-state.json");
    auto saved = nlohmann::json::parse(file);
    EXPECT_EQ(saved["norv"].contains("visible"), true);
    EXPECT_EQ(saved["norv"].contains("fullscreen"), fullscreen);
    EXPECT_EQ(app.exits, std::vector<int>{0});
  }
}

// With multi-window on, a second launch carrying --extension-settings= opens nothing. A plain
// second launch opens norv-1 on the next timer run, and leaves the minimized main window without a
// single call and the visibility flag untouched.
TEST(SecondLaunch, WithMultiWindowOpensANumberedWindowAndLeavesTheMainOneAlone) {
  norv::shell::AppSetup setup;
  FakeApp app(std::move(setup), ::testing::TempDir() + "norv-second-multi");
  norv::manage_shared_state(app, app_config(), config_with([](auto&) {}));
  norv::shell::WindowSpec spec;
  spec.label = "norv";
  auto& main = as_fake(*app.build_window(spec).value());
  main.minimized = true;
  auto visibility = flag();
  auto handler = norv::handle_second_instance(visibility, true);
  handler(app, {"/usr/bin/norv-murlovarnek", "--extension-settings=x"}, "/");
  app.run_timers();
  EXPECT_EQ(app.windows().size(), 1u);
  handler(app, {"/usr/bin/norv-murlovarnek"}, "/");
  app.run_timers();
  EXPECT_NE(app.window("norv-1"), nullptr);
  EXPECT_TRUE(main.calls.empty());
  EXPECT_FALSE(visibility->load());
}

// A request for a new window is always admitted. Otherwise a sized request is admitted, and so is
// about:blank with or without a fragment. about:srcdoc and an unsized request for another site are
// refused.
TEST(Popups, PolicyTable) {
  struct Case {
    bool new_window;
    bool sized;
    std::string url;
    bool admitted;
  };
  const std::vector<Case> cases{
      {false, false, "https://other.test/", false}, {false, true, "https://accounts.test/signin", true},
      {false, false, "about:blank", true},          {false, false, "about:blank#x", true},
      {false, false, "about:srcdoc", false},        {true, false, "https://other.test/", true},
      {true, true, "https://other.test/", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(norv::windows::admits_popup(c.new_window, c.sized, c.url), c.admitted) << c.url << " " << c.sized;
}

// Numbered windows and popups draw from one counter. Window 1 comes from open_new_window, and a
// refused request takes no number, so the first popup is 2. about:blank then takes 3, the failed
// build consumes 4, and the next popup is 5.
TEST(Popups, NumberedFromTheSharedCounterAndTitledByHostThenPage) {
  Desktop d("norv-popups");
  ASSERT_TRUE(d.setup(config_with([](auto&) {}), {"", flag()}).first);
  auto& main = d.window("norv");
  norv::windows::open_new_window(*d.app);  // numbered window 1
  ASSERT_TRUE(main.spec.on_new_window);
  EXPECT_TRUE(main.spec.popup_gate);
  // Builds a request with a 500x600 size only when sized is set, and hands it to the main window's
  // new-window hook.
  auto request = [&](std::string url, bool sized) {
    norv::shell::NewWindowRequest r;
    r.url = std::move(url);
    if (sized) r.size = norv::shell::Size{500, 600};
    return main.spec.on_new_window(*d.app, main, r);
  };
  EXPECT_EQ(request("https://other.test/", false), nullptr);
  auto* popup = request("https://accounts.test/signin", true);
  ASSERT_NE(popup, nullptr);
  auto& p = as_fake(*popup);
  EXPECT_EQ(p.label(), "norv-popup-2") << "a refused request takes no number";
  // The popup's gate is its opener's gate, so a refusal through either logs only the single line
  // for the pair.
  ASSERT_TRUE(p.spec.popup_gate) << "a popup's own requests pass its opener's gate";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(p.spec.popup_gate(20));
  EXPECT_FALSE(main.spec.popup_gate(20));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Refused a popup past the 20 a window may hold open; further refusals of this window are not "
            "logged\n")
      << "one line for the window and its popups";
  EXPECT_TRUE(p.spec.visible);
  EXPECT_EQ(p.spec.inner_size.width, 500);
  EXPECT_EQ(p.title, "accounts.test");
  EXPECT_EQ(p.calls.back(), "focus");
  // The popup's first page script carries page_popup true in its JSON.
  EXPECT_NE(p.spec.page_scripts[0].source.find("\"page_popup\":true"), std::string::npos);
  // The popup's hooks: the close watch too, and its page closing it closes it.
  ASSERT_TRUE(p.close_requested);
  // Calling the popup's close watch closes the popup itself.
  p.close_requested();
  EXPECT_EQ(p.calls.back(), "close");

  ASSERT_TRUE(p.spec.on_title_changed);
  // A title of white space only, Unicode's too (no-break, ideographic, line separator), changes nothing.
  for (const char* blank : {"   ", "\u00a0", "\u3000", " \u2028\t\u00a0 "}) {
    p.spec.on_title_changed(p, blank);
    EXPECT_EQ(p.title, "accounts.test");
  }
  p.spec.on_title_changed(p, "  Sign in  ");
  EXPECT_EQ(p.title, "  Sign in  ");
  // Once setting the title fails, the failure is logged with the fake's error text.
  p.title_error = "gone";
  ::testing::internal::CaptureStderr();
  p.spec.on_title_changed(p, "Later");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Norv] Failed to update the popup title: gone\n");

  // about:blank has no host, so the popup keeps the product name the builder gave it.
  auto* blank = request("about:blank", false);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->label(), "norv-popup-3");
  EXPECT_EQ(as_fake(*blank).title, "Murlo Varnek") << "no host: the builder's title stays";

  // A build failure returns no window and logs one line. It still uses up number 4, which the next
  // successful build confirms by being numbered 5.
  d.app->build_error = "no display";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(request("about:blank", false), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Norv] Failed to open requested window: no display\n");
  d.app->build_error.clear();
  EXPECT_EQ(request("about:blank", false)->label(), "norv-popup-5") << "a failed build used its number";
}

// The gate is given the number of popups a window holds open. It admits 0 through 19 and refuses
// 20 or more. Only the first refusal is logged, yet dropping back to 19 admits again. A fresh gate
// has its own first-refusal line.
TEST(Popups, AWindowHoldsAtMostTwentyOpenAndLogsItsFirstRefusalOnce) {
  auto gate = norv::windows::popup_gate();
  ::testing::internal::CaptureStderr();
  for (std::size_t held = 0; held < 20; ++held) EXPECT_TRUE(gate(held)) << held;
  EXPECT_FALSE(gate(20));
  EXPECT_FALSE(gate(20));
  EXPECT_FALSE(gate(35));
  EXPECT_TRUE(gate(19)) << "a closed popup frees its place";
  EXPECT_FALSE(gate(20));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Refused a popup past the 20 a window may hold open; further refusals of this window are not "
            "logged\n");
  // Each window has its own gate, and its own line.
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(norv::windows::popup_gate()(20));
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
}

// The main window starts at about:blank. The configured web address is navigated only after the
// download handler is installed, between the second and third web view accesses. Password autosave
// follows the config, and the main window gets download and crash hooks but no close watch.
TEST(WebViewHooks, HandedOverInOrderAndTheRemoteAddressOpensAfterTheDownloadHandler) {
  Desktop d("norv-hooks");
  auto config = config_with([](nlohmann::json& doc) {
    doc["windows"][0]["url"] = "https://example.com/start";
    doc["windows"][0]["url_type"] = "web";
    doc["windows"][0]["password_autosave"] = true;
  });
  ASSERT_TRUE(d.setup(config, {"", flag()}).first);
  auto& main = d.window("norv");
  EXPECT_EQ(main.spec.address.text, "about:blank");
  EXPECT_EQ(main.calls, (std::vector<std::string>{"with_web_view", "with_web_view",
                                                  "navigate https://example.com/start", "with_web_view"}));
  EXPECT_EQ(main.password_autosave, true);
  EXPECT_TRUE(main.download_handler);
  EXPECT_TRUE(main.process_failed);
  EXPECT_FALSE(main.close_requested) << "only popups watch their page closing them";

  // Incognito writes the setting off.
  Desktop incognito("norv-hooks-incognito");
  // With incognito on, password autosave is forced off even though the config asks for it.
  config.windows[0].incognito = true;
  ASSERT_TRUE(incognito.setup(config, {"", flag()}).first);
  EXPECT_EQ(incognito.window("norv").password_autosave, false);
}

TEST(WebViewHooks, FailuresAreLoggedAndAWindowWithoutItsDownloadHandlerIsClosed) {
  Desktop d("norv-hooks-fail");
  ASSERT_TRUE(d.setup(config_with([](auto&) {}), {"", flag()}).first);
  auto& main = d.window("norv");
  // With every web view access failing, each of the four hooks logs its own line in call order.
  // The download handler's failure also skips the first navigation.
  main.hook_error = "no web view";
  ::testing::internal::CaptureStderr();
  norv::windows::configure_password_autosave(main, false);
  norv::windows::install_download_handler(*d.app, main, main, std::string("https://example.com/"));
  norv::windows::watch_renderer_crash(main, main);
  norv::windows::watch_popup_close(main, main);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Failed to configure WebView2 password autosave: no web view\n"
            "[Norv] Failed to initialize native Windows downloads: no web view\n"
            "[Norv] Failed to watch for a WebView2 renderer crash: no web view\n"
            "[Norv] Failed to watch for a popup closing itself: no web view\n");
  EXPECT_TRUE(main.navigations.empty()) << "no handler, no first address";

  // A popup whose download hook cannot be handed over: refused and closed.
  FakeApp& app = *d.app;
  norv::shell::WindowSpec spec;
  auto config = config_with([](auto&) {});
  // The plugin makes every window created from here on fail the hand-over of its web view hooks.
  struct HandOverFails : norv::shell::Plugin {
    HandOverFails() : Plugin("fail") {}
    void on_window_created(norv::shell::App&, norv::shell::Window& w) override { as_fake(w).hand_over_error = "gone"; }
  };
  app.setup.plugins.push_back(std::make_unique<HandOverFails>());
  ::testing::internal::CaptureStderr();
  // Building a popup under that plugin fails with the hand-over error. The window, already created
  // under norv-popup-9, is closed, and the password-autosave access failure is logged first.
  auto built = norv::windows::build_webview_window(
      app, config, app_config(),
      {norv::shell::WebAddress::url("about:blank"), norv::windows::PopupFeatures{}, "norv-popup-9", true});
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(), "gone");
  EXPECT_EQ(as_fake(*app.window("norv-popup-9")).calls.back(), "close");
  EXPECT_NE(err.find("[Norv] Failed to access WebView2 for password autosave: gone"), std::string::npos);
}

// Each download reserves its file at once. Because of that, two photo.png downloads in a row
// become photo-1.png and photo-2.png beside the existing photo.png, which is left untouched.
TEST(NativeDownloads, EachGetsAReservedFreeNameInTheDownloadFolder) {
  Desktop d("norv-native-downloads");
  ASSERT_TRUE(d.setup(config_with([](auto&) {}), {"", flag()}).first);
  auto& main = d.window("norv");
  const std::string folder = d.home + "/Downloads";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/photo.png") << "taken";

  struct Case {
    std::string suggested, saved_as;
  };
  // Two downloads of the same name, neither written yet: each has its own file.
  const std::vector<Case> cases{{"photo.png", "photo-1.png"},
                                {"photo.png", "photo-2.png"},
                                {"/tmp/dir/report.pdf", "report.pdf"},
                                {"", "download"},
                                {"a\\b\\..", "download-1"},
                                // Named as the download command names its files.
                                {"evil\u202Etxt.exe", "evil_txt.exe"},
                                {"x\x01\x1b[31mctl.txt", "x__[31mctl.txt"}};
  for (const auto& c : cases) {
    FakeDownload download(c.suggested);
    main.download_handler(download);
    ASSERT_TRUE(download.destination) << c.suggested;
    EXPECT_EQ(*download.destination, folder + "/" + c.saved_as);
    EXPECT_TRUE(std::filesystem::exists(*download.destination)) << "the name is held by the file";
    EXPECT_FALSE(download.cancelled);
  }
  std::ifstream kept(folder + "/photo.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "taken");

  // A name too long for the disk is cut, leaving room for the web view's
  // working file beside it.
  FakeDownload long_name(std::string(300, 'p') + ".png");
  long_name.name_extra = 11;
  main.download_handler(long_name);
  EXPECT_EQ(long_name.destination, folder + "/" + std::string(240, 'p') + ".png");

  // The last free number taken: no name is left, and no existing file is handed over.
  std::ofstream(folder + "/shot-4294967295.png") << "x";
  FakeDownload corner("shot-4294967295.png");
  ::testing::internal::CaptureStderr();
  main.download_handler(corner);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Failed to resolve download destination: no free download filename\n");
  EXPECT_TRUE(corner.cancelled);
  EXPECT_FALSE(corner.destination);
  ASSERT_FALSE(main.scripts.empty());
  EXPECT_NE(main.scripts.back().find("Cannot save to the download directory~"), std::string::npos);
}

// A failure after the download has started logs the destination and the error text. The failure's
// second field chooses the toast: true gives the cannot-save toast and false the generic
// download-failed one, exactly one script each.
TEST(NativeDownloads, AFailureAfterTheStartIsLoggedAndToldAsTheDownloadCommandTellsIt) {
  Desktop d("norv-native-failed");
  ASSERT_TRUE(d.setup(config_with([](auto&) {}), {"", flag()}).first);
  auto& main = d.window("norv");
  const std::string folder = d.home + "/Downloads";
  struct Case {
    norv::shell::DownloadFailure failure;
    std::string toast;
  };
  const Case cases[] = {{{"No space left on device", true}, "Cannot save to the download directory~"},
                        {{"Connection reset", false}, "Download failed~"}};
  for (const auto& c : cases) {
    FakeDownload download("photo.png");
    main.download_handler(download);
    ASSERT_TRUE(download.failed);
    main.scripts.clear();
    ::testing::internal::CaptureStderr();
    download.failed(c.failure);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[Norv] Failed to download " + *download.destination + ": " + c.failure.error + "\n");
    ASSERT_EQ(main.scripts.size(), 1u);
    EXPECT_NE(main.scripts[0].find(c.toast), std::string::npos) << main.scripts[0];
  }
}

// If the destination cannot be set, the download is cancelled, the reserved file is deleted again,
// and one toast script runs.
TEST(NativeDownloads, ADestinationThatCannotBeSetOrAnUnusableFolderCancelsWithTheToast) {
  Desktop d("norv-native-refused");
  ASSERT_TRUE(d.setup(config_with([](auto&) {}), {"", flag()}).first);
  auto& main = d.window("norv");
  FakeDownload refused("photo.png");
  refused.destination_error = "the download has started";
  ::testing::internal::CaptureStderr();
  main.download_handler(refused);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Failed to resolve download destination: the download has started\n");
  EXPECT_TRUE(refused.cancelled);
  EXPECT_FALSE(std::filesystem::exists(d.home + "/Downloads/photo.png")) << "the reserved name is given back";
  EXPECT_EQ(main.scripts.size(), 1u);

  // A relative download_dir does not fail setup. It is refused only when a download asks for its
  // destination, and that download is cancelled with a toast.
  Desktop relative("norv-native-relative");
  ASSERT_TRUE(
      relative.setup(config_with([](nlohmann::json& doc) { doc["download_dir"] = "downloads"; }), {"", flag()}).first);
  FakeDownload download("photo.png");
  ::testing::internal::CaptureStderr();
  relative.window("norv").download_handler(download);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[Norv] Failed to resolve download destination: Download directory must be an absolute path or ~/path\n");
  EXPECT_TRUE(download.cancelled);
  EXPECT_EQ(relative.window("norv").scripts.size(), 1u);
}

// At most two reloads may fall in any 60-second span. 0 and 10 s pass, and 50 s is refused. 61 s
// passes because 0 has left the span. 65 s and 69.999 s are refused, since 10 s is still within 60
// s of them. At 70 s the reload at 10 s is exactly 60 s old and no longer counts, so the reload
// passes.
TEST(CrashRecovery, AtMostTwoReloadsInAnySixtySeconds) {
  using namespace std::chrono_literals;
  norv::windows::CrashReloadBudget budget;
  const norv::windows::Clock::time_point t0{};
  const std::vector<std::pair<std::chrono::milliseconds, bool>> exits{
      {0ms, true},      {10000ms, true},  {50000ms, false}, {61000ms, true},
      {65000ms, false}, {69999ms, false}, {70000ms, true}};
  for (const auto& [at, reloads] : exits) EXPECT_EQ(budget.allow(t0 + at), reloads) << at.count() << " ms";
}

// A failure other than a renderer exit never consults the budget. The three renderer exits, at 1,
// 2 and 3 s, share one budget across both windows. The third, on the first window, is refused, so
// each window gets a single reload.
TEST(CrashRecovery, OneBudgetForEveryWindowAndOnlyForAnExitedRenderer) {
  norv::shell::AppSetup setup;
  FakeApp app(std::move(setup));
  norv::shell::WindowSpec a, b;
  a.label = "norv";
  b.label = "norv-1";
  auto& first = as_fake(*app.build_window(a).value());
  auto& second = as_fake(*app.build_window(b).value());
  norv::windows::CrashReloadBudget budget;
  int asked = 0;
  auto allow = [&] {
    ++asked;
    return budget.allow(norv::windows::Clock::time_point{} + std::chrono::seconds(asked));
  };
  norv::windows::handle_process_failed(first, norv::shell::ProcessFailure::Other, allow);
  EXPECT_EQ(asked, 0) << "another kind of failure never counts";
  norv::windows::handle_process_failed(first, norv::shell::ProcessFailure::RendererExited, allow);
  norv::windows::handle_process_failed(second, norv::shell::ProcessFailure::RendererExited, allow);
  norv::windows::handle_process_failed(first, norv::shell::ProcessFailure::RendererExited, allow);
  EXPECT_EQ(first.calls, std::vector<std::string>{"reload"});
  EXPECT_EQ(second.calls, std::vector<std::string>{"reload"});
}
