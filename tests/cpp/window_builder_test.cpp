#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/documents.h"
#include "fake_shell.h"
#include "temp_dir.h"
#include "windows/last_url.h"
#include "windows/window_builder.h"
#include "windows/window_ops.h"
#include "windows/window_rules.h"

using namespace norv;
using norv::fakes::FakeApp;

namespace {

NorvConfig embedded_config() { return read_norv_config(norv_json_text()).value(); }
AppConfig embedded_app_config() { return read_app_config(app_config_text()).value(); }

}  // namespace

TEST(WindowRules, SizeRule) {
  struct Case {
    double w, h;
    std::optional<shell::Monitor> monitor;
    double want_w, want_h;
  };
  const std::vector<Case> cases = {
      {1280, 800, shell::Monitor{1920, 1080, 1.5}, 1280 / 1.5, 800 / 1.5},
      {2560, 1600, shell::Monitor{1920, 1080, 1.5}, 1280, 680},
      {1280, 800, std::nullopt, 1280, 800},
      {1280, 800, shell::Monitor{0, 1080, 2}, 640, 400},   // no clamping without a width
      {1280, 800, shell::Monitor{1920, 80, 2}, 640, 400},  // nor when the height is within the task bar
  };
  for (const auto& c : cases) {
    auto size = windows::inner_size_for(c.w, c.h, c.monitor);
    EXPECT_NEAR(size.width, c.want_w, 1e-9);
    EXPECT_NEAR(size.height, c.want_h, 1e-9);
  }
}

TEST(WindowRules, MinimumSize) {
  struct Case {
    double min_width, min_height;
    std::optional<std::pair<double, double>> want;
  };
  const std::vector<Case> cases = {
      {0, 0, std::nullopt},
      {0, 600, std::pair{1280.0, 600.0}},  // the missing one takes the size's
      {900, 0, std::pair{900.0, 800.0}},
      {2000, 3000, std::pair{2000.0, 3000.0}},  // not clamped to the size
  };
  WindowConfig entry = embedded_config().windows[0];
  for (const auto& c : cases) {
    entry.min_width = c.min_width;
    entry.min_height = c.min_height;
    auto min = windows::minimum_inner_size(entry);
    ASSERT_EQ(min.has_value(), c.want.has_value()) << c.min_width << " x " << c.min_height;
    if (min) EXPECT_EQ(std::pair(min->width, min->height), *c.want);
  }
}

TEST(WindowRules, BrowserArgumentsAndProxy) {
  const std::string base =
      "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --disable-blink-features=AutomationControlled";
  WindowConfig plain = embedded_config().windows[0];
  WindowConfig tls_wasm = plain;
  tls_wasm.ignore_certificate_errors = true;
  tls_wasm.enable_wasm = true;
  struct Case {
    const WindowConfig& entry;
    std::string proxy, want;
  };
  const std::vector<Case> cases = {
      {plain, "", base},
      {tls_wasm, "", base + " --ignore-certificate-errors --enable-features=SharedArrayBuffer --enable-unsafe-webgpu"},
      {plain, "socks5://proxy.test", base + " --proxy-server=socks5://proxy.test:1080"},
      {plain, "http://proxy.test", base + " --proxy-server=http://proxy.test:80"},
      {plain, "http://proxy.test:3128", base + " --proxy-server=http://proxy.test:3128"},
      {plain, "https://proxy.test", base},
      {plain, "socks5:proxy", base},  // no host
      {plain, "not a url", base},
  };
  for (const auto& c : cases) EXPECT_EQ(windows::browser_arguments(c.entry, c.proxy), c.want) << c.proxy;
  EXPECT_EQ(windows::web_view_proxy("https://proxy.test"), "https://proxy.test/");  // still given to the web view
  EXPECT_FALSE(windows::web_view_proxy(""));
}

TEST(WindowRules, PageConfigurationScript) {
  WindowConfig entry = embedded_config().windows[0];
  entry.site_styles = false;
  entry.title = "</script><script>alert(1)</script>\xE2\x80\xA8";
  const std::string prefix = "window.norvConfig = ", suffix = "; window.norvNativeDownloads = true;";
  auto config_text = [&](bool popup) {
    const std::string script = windows::page_config_script(entry, popup);
    EXPECT_EQ(script.rfind(prefix, 0), 0u);
    EXPECT_TRUE(script.ends_with(suffix));
    return script.substr(prefix.size(), script.size() - prefix.size() - suffix.size());
  };
  const std::string text = config_text(false);
  EXPECT_EQ(text.find("</"), std::string::npos);
  EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos);
  auto value = nlohmann::json::parse(text);
  EXPECT_EQ(value.size(), 32u);
  EXPECT_EQ(value["site_styles"], true);
  EXPECT_EQ(value["title"], *entry.title);
  EXPECT_FALSE(value.contains("page_popup"));
  EXPECT_EQ(text.rfind("{\"activation_shortcut\":", 0), 0u);  // keys in ascending order
  auto popup = nlohmann::json::parse(config_text(true));
  EXPECT_EQ(popup.size(), 33u);
  EXPECT_EQ(popup["page_popup"], true);
}

TEST(WindowRules, PageScriptsInTheirOrder) {
  WindowConfig entry = embedded_config().windows[0];
  auto names = [](const WindowConfig& e) {
    std::vector<std::string> out;
    for (const auto& s : windows::page_scripts(e, false))
      out.push_back(s.name + (s.acts_in == shell::PageScript::Frames::All ? "*" : ""));
    return out;
  };
  EXPECT_EQ(names(entry), (std::vector<std::string>{"page_config.js*", "link_policy.js*", "auth.js*", "frame_links.js*",
                                                    "native_handle.js", "inject_style.js", "toast.js", "event.js",
                                                    "style.js", "theme.js", "local_alias.js"}));
  entry.enable_find = true;
  entry.url_type = "web";
  auto web = names(entry);
  EXPECT_EQ(web[6], "find.js");
  EXPECT_EQ(web.back(), "theme.js");
  for (const auto& s : windows::page_scripts(entry, false)) EXPECT_FALSE(s.source.empty()) << s.name;
}

TEST(WindowBuilder, LastAddressOnlyForARememberingWebMainWindow) {
  const std::string home = ::testing::TempDir() + "norv-last-url";
  std::filesystem::remove_all(home);
  shell::AppSetup setup;
  setup.context.identifier = "com.test";
  FakeApp app(std::move(setup), home);
  NorvConfig web = embedded_config();
  web.windows[0].url_type = "web";
  web.windows[0].url = "https://configured.test/";
  const std::string folder = home + "/com.test";
  std::filesystem::create_directories(folder);
  auto address_for = [&](const NorvConfig& config, const std::string& label, const std::string& stored) {
    if (stored.empty()) std::filesystem::remove(folder + "/last-url.txt");
    else std::ofstream(folder + "/last-url.txt") << stored;
    std::optional<std::string> held_back;
    windows::WindowRequest request{shell::WebAddress::local(config.windows[0].url), std::nullopt, label, false};
    auto spec = windows::window_spec_for(app, config, embedded_app_config(), request, &held_back);
    EXPECT_EQ(spec.value().address.text, "about:blank");  // remote addresses are held back
    return held_back.value_or("");
  };
  EXPECT_EQ(address_for(web, "norv", "https://last.test/page?q=1"), "https://last.test/page?q=1");
  EXPECT_EQ(address_for(web, "norv", "  https://last.test/\n"), "https://last.test/");
  EXPECT_EQ(address_for(web, "norv", "ftp://last.test/"), "https://configured.test/");
  EXPECT_EQ(address_for(web, "norv", "no address"), "https://configured.test/");
  EXPECT_EQ(address_for(web, "norv", ""), "https://configured.test/");
  EXPECT_EQ(address_for(web, "norv-2", "https://last.test/"), "https://configured.test/");
  NorvConfig forgetting = web;
  forgetting.windows[0].restore_last_url = false;
  EXPECT_EQ(address_for(forgetting, "norv", "https://last.test/"), "https://configured.test/");

  // A "web" entry whose address is no absolute http(s) URL opens as a local page address.
  std::optional<std::string> held_back;
  windows::WindowRequest bare{shell::WebAddress::local("example.test"), std::nullopt, "norv", false};
  auto spec = windows::window_spec_for(app, forgetting, embedded_app_config(), bare, &held_back).value();
  EXPECT_EQ(spec.address.kind, shell::WebAddress::Kind::Local);
  EXPECT_EQ(spec.address.text, "example.test");
  EXPECT_FALSE(held_back);
}

TEST(WindowBuilder, LastAddressIsWrittenWithoutCredentialsButWithItsFragmentForTheUserAlone) {
  const std::string folder = ::testing::TempDir() + "norv-last-url-write";
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(windows::write_last_url(folder, "https://user:secret@site.test/a?b=1#frag"));
  std::ifstream file(folder + "/last-url.txt");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "https://site.test/a?b=1#frag");
  struct stat info {};
  ASSERT_EQ(stat((folder + "/last-url.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Other schemes leave the file as it was.
  ASSERT_TRUE(windows::write_last_url(folder, "norv://localhost/game.html"));
  EXPECT_EQ(windows::read_last_url(folder), "https://site.test/a?b=1#frag");
}

TEST(WindowBuilder, CreateAppWindowRefusesBadEntries) {
  shell::AppSetup setup;
  setup.context.identifier = "com.test";
  FakeApp app(std::move(setup), ::testing::TempDir() + "norv-create");
  NorvConfig config = embedded_config();
  config.windows[0].url_type = "file";
  EXPECT_EQ(windows::create_app_window(app, config, embedded_app_config(), "norv").error(),
            "url_type must be 'web' or 'local', got 'file'");
  config.windows.clear();
  EXPECT_EQ(windows::create_app_window(app, config, embedded_app_config(), "norv").error(),
            "norv.json must define at least one window configuration");
}

TEST(WindowBuilder, DataAndCacheFoldersAreNamedByTheProductAndTheDataFolderIsMadeWhenMissing) {
  const std::string home = ::testing::TempDir() + "norv-data-dir";
  std::filesystem::remove_all(home);
  shell::AppSetup setup;
  FakeApp app(std::move(setup), home);
  AppConfig unnamed = embedded_app_config();
  EXPECT_EQ(windows::web_view_data_dir(app, unnamed).value(), home + "/Murlo Varnek");
  EXPECT_TRUE(std::filesystem::is_directory(home + "/Murlo Varnek"));
  EXPECT_EQ(windows::web_view_cache_dir(app, unnamed), home + "/.cache/Murlo Varnek");
  unnamed.product_name.clear();
  EXPECT_EQ(windows::web_view_data_dir(app, unnamed).value(), home + "/norv");
  EXPECT_EQ(windows::web_view_cache_dir(app, unnamed), home + "/.cache/norv");

  std::ofstream(home + "/file") << "x";
  shell::AppSetup other;
  FakeApp blocked(std::move(other), home + "/file");
  EXPECT_EQ(windows::web_view_data_dir(blocked, embedded_app_config())
                .error()
                .rfind("Can't create dir " + home + "/file/Murlo Varnek: ", 0),
            0u);
}

namespace {

// What the data folder check says of a folder on a small file system of its
// own, mounted in a child process with a mount namespace of its own (and,
// when not run as root, a user namespace that grants the mount), read-only
// or filled to its last block. Nothing when such a file system cannot be
// made here; then `why` tells the reason.
std::optional<std::string> check_on_own_file_system(const std::string& folder, bool read_only, std::string& why) {
  int out[2];
  if (::pipe(out) != 0) {
    why = "no pipe";
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    const auto refused = [&](const char* step) {
      const std::string text = std::string("!") + step + ": " + std::strerror(errno);
      (void)!::write(out[1], text.data(), text.size());
      ::_exit(1);
    };
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) refused("a mount namespace");
    if (uid != 0) {
      // The same user inside, so the files made are its own.
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) refused("a private mount tree");
    if (::mount("tmpfs", folder.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, "size=64k") != 0) refused("tmpfs");
    if (!read_only) {
      const int fill = ::open((folder + "/fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      static const char kBlock[4096] = {};
      while (fill >= 0 && ::write(fill, kBlock, sizeof kBlock) > 0) {
      }
      if (fill < 0 || errno != ENOSPC) refused("filling it");
      ::close(fill);
    }
    const std::string text = windows::data_folder_write_failure(folder).value_or("");
    (void)!::write(out[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = text.empty() ? "the child failed" : text.substr(1);
    return std::nullopt;
  }
  return text;
}

}  // namespace

TEST(WindowBuilder, TheDataFolderCheckFindsAFullDiskAsItFindsAReadOnlyOne) {
  // A folder that takes data: nothing said, run after run, and nothing left
  // behind but the check's own empty folder.
  norv::testing::TempDir writable;
  for (int run = 0; run < 2; ++run) EXPECT_EQ(windows::data_folder_write_failure(writable.path()), std::nullopt);
  EXPECT_EQ(writable.names(), std::set<std::string>{"write-check"});
  EXPECT_TRUE(writable.names("write-check").empty());
  // A folder whose mode bars new files, though the check's folder in it,
  // made before, would take one (a mode does not bar root).
  if (::geteuid() != 0) {
    ::chmod(writable.path().c_str(), 0555);
    EXPECT_EQ(windows::data_folder_write_failure(writable.path()), "Permission denied");
    ::chmod(writable.path().c_str(), 0755);
  }

  struct Case {
    bool read_only;
    std::string failure;
  };
  for (const Case& c : {Case{true, "Read-only file system"}, Case{false, "No space left on device"}}) {
    norv::testing::TempDir folder;
    std::string why;
    const auto said = check_on_own_file_system(folder.path(), c.read_only, why);
    if (!said) GTEST_SKIP() << "no small file system of its own can be mounted here (" << why << ")";
    EXPECT_EQ(*said, c.failure);
  }
}

TEST(WindowBuilder, TheWebViewGetsTheBrowserArgumentsItHonoursAsSettings) {
  shell::AppSetup setup;
  FakeApp app(std::move(setup), ::testing::TempDir() + "norv-browser-arguments");
  for (bool on : {false, true}) {
    NorvConfig config = embedded_config();
    config.windows[0].ignore_certificate_errors = on;
    config.windows[0].enable_wasm = on;
    windows::WindowRequest request{shell::WebAddress::local("index.html"), std::nullopt, "norv", false};
    auto spec = windows::window_spec_for(app, config, embedded_app_config(), request, nullptr).value();
    EXPECT_EQ(spec.ignore_certificate_errors, on);
    EXPECT_EQ(spec.webgpu, on);
    EXPECT_EQ(spec.browser_arguments, windows::browser_arguments(config.windows[0], config.proxy_url));
  }
}

TEST(WindowBuilder, OnlyTheMainWindowOnTheProgramsOwnPagesStartsDark) {
  shell::AppSetup setup;
  FakeApp app(std::move(setup), ::testing::TempDir() + "norv-dark-start");
  NorvConfig local = embedded_config();
  NorvConfig web = local;
  web.windows[0].url_type = "web";
  web.windows[0].url = "https://site.test/";
  const windows::PopupFeatures popup{};
  struct Case {
    const NorvConfig& config;
    std::string label;
    bool popup, dark;
  };
  const std::vector<Case> cases = {
      {local, "norv", false, true},
      {local, "norv-1", false, false},
      {local, "norv-popup-2", true, false},
      {web, "norv", false, false},
  };
  for (const auto& c : cases) {
    windows::WindowRequest request{shell::WebAddress::local(c.config.windows[0].url),
                                   c.popup ? std::optional(popup) : std::nullopt, c.label, c.popup};
    auto spec = windows::window_spec_for(app, c.config, embedded_app_config(), request, nullptr).value();
    EXPECT_EQ(spec.dark_until_first_page, c.dark) << c.label << " " << c.config.windows[0].url_type;
  }
}

TEST(WindowOps, ShowHideAndToggleEveryWindow) {
  shell::AppSetup setup;
  FakeApp app(std::move(setup));
  auto build = [&](const std::string& label) -> fakes::FakeWindow& {
    shell::WindowSpec spec;
    spec.label = label;
    return fakes::as_fake(*app.build_window(spec).value());
  };
  auto& first = build("norv-1");
  auto& second = build("norv-2");
  auto forget = [&] {
    first.calls.clear();
    second.calls.clear();
  };

  // With no window "norv" the first one is focused.
  first.minimized = true;
  windows::show_all_windows(app);
  EXPECT_EQ(first.calls, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_EQ(second.calls, (std::vector<std::string>{"unminimize", "show"}));

  forget();
  windows::toggle_all_windows(app);  // some window is visible and not minimised
  EXPECT_EQ(first.calls, std::vector<std::string>{"hide"});
  EXPECT_EQ(second.calls, std::vector<std::string>{"hide"});

  // A visible but minimised window counts as hidden for the toggle.
  auto& main = build("norv");
  main.visible = main.minimized = true;
  forget();
  windows::toggle_all_windows(app);
  EXPECT_EQ(main.calls, (std::vector<std::string>{"unminimize", "show", "focus"}));
  EXPECT_EQ(first.calls, (std::vector<std::string>{"unminimize", "show"}));

  // Showing a window only when hidden: a minimised visible one is left alone.
  main.calls.clear();
  main.minimized = true;
  windows::show_window_if_hidden(app, main);
  EXPECT_TRUE(main.calls.empty());
  main.visible = false;
  windows::show_window_if_hidden(app, main);
  EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "focus"}));
}
