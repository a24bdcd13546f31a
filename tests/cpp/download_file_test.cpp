/*
 * End-to-end tests of the download_file command, run through the dispatcher on a fake app whose
 * window page sits on a local HTTP test server. Each test builds a Downloads fixture, starts
 * downloads with JSON params and checks four things: the command's answer, the toasts the window
 * got, the files left in the download folder, and the requests the server saw. Slow transfers use
 * the server's hold and stall endpoints, which send part of a body and then wait. The test calls
 * server.release (for all downloads, or for one gate) or OpenDownloads::end to decide how those
 * transfers finish.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "commands/dispatch_command.h"
#include "downloads/download_file.h"
#include "fake_shell.h"
#include "http_test_server.h"
#include "state/shared_state.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using norv::fakes::FakeApp;
using norv::fakes::FakeWindow;
using norv::shell::CommandResult;
using norv::testing::HttpTestServer;
using norv::testing::TempDir;
using namespace std::chrono_literals;

namespace {

// The English toast texts the tests expect, in the shape toasts() gives them: a bracketed suffix
// names the action attached to the toast.
const std::string kStart = "Start downloading~";
const std::string kSaved = "Download successful, click to show in folder~ [reveal_download]";
const std::string kFailed = "Download failed~";
const std::string kCannotSave = "Cannot save to the download directory~";

// The download command through the dispatcher, on a fake shell whose main
// window's page is on the test server, saving into a folder on disk.
struct Downloads {
  // download_dir is written into the shared state as given, so a tilde or relative path reaches
  // the command unresolved. With with_state false no shared state is set up at all, which the
  // command reports as missing download configuration.
  explicit Downloads(std::optional<std::string> download_dir = std::nullopt, bool with_state = true) {
    // Clearing the locale variables makes toasts come out in English. Tests that want another
    // language set LANG or LC_ALL after construction, before the download.
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) ::unsetenv(name);
    app = std::make_unique<FakeApp>(norv::shell::AppSetup{}, home.path());
    if (with_state) {
      norv::NorvConfig config;
      // With no folder given, downloads land in <home>/downloads, the folder files() lists.
      config.download_dir = download_dir.value_or(home / "downloads");
      norv::manage_shared_state(*app, norv::AppConfig{}, config);
    }
    app->build_window({.label = "norv"});
    // The window's page is on the test server, so a download target on that server is same-origin
    // with the current page unless a test changes the URL.
    main().url = server.url("/page");
    runtime->attach(*app);
    // The hook captures the runtime and the current OpenDownloads, so every start() goes through
    // the command dispatcher as a real call would.
    hook = norv::dispatch_command(runtime, open_downloads);
  }
  // Releasing the server first lets any held or stalled transfer end before the runtime is
  // detached from the app.
  ~Downloads() {
    server.release();
    runtime->detach();
  }

  // The app returns the window under its base type; the tests need FakeWindow's url, scripts,
  // cookies and cookie_queries.
  FakeWindow& main() { return static_cast<FakeWindow&>(*app->window("norv")); }

  // From now on downloads take the turns `open` gives.
  void take_turns_from(std::shared_ptr<norv::downloads::OpenDownloads> open) {
    open_downloads = std::move(open);
    // dispatch_command captured the previous OpenDownloads, so the hook must be rebuilt for the
    // new turns to apply.
    hook = norv::dispatch_command(runtime, open_downloads);
  }

  // Starts a download; the future gives its answer.
  std::future<CommandResult> start(nlohmann::json params) {
    // The promise is shared so the completion callback, which may run on another thread after
    // start returns, keeps it alive until it answers.
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto future = answer->get_future();
    // The params are wrapped as {"params": ...}; the command gets both the parsed JSON and the
    // same raw text.
    const std::string text = nlohmann::json{{"params", params}}.dump();
    hook(*app, main(), {"download_file", nlohmann::json::parse(text), "norv://localhost", "norv", text},
         [answer](CommandResult r) { answer->set_value(std::move(r)); });
    return future;
  }
  CommandResult download(const std::string& url, const std::string& filename, nlohmann::json extra = {}) {
    nlohmann::json params = {{"url", url}, {"filename", filename}};
    // Only an object is merged into url and filename, so the default extra adds nothing.
    if (extra.is_object()) params.update(extra);
    auto future = start(params);
    // A download that never answers within 120 s becomes a failure result instead of blocking the
    // test forever.
    if (future.wait_for(120s) != std::future_status::ready) return CommandResult::failure("no answer");
    return future.get();
  }

  // The toasts shown so far (an action after the text in brackets); forgets them.
  std::vector<std::string> toasts() {
    // The window's scripts are read and cleared under the app's loop mutex.
    std::lock_guard lock(app->loop_mutex);
    std::vector<std::string> out;
    for (const auto& script : main().scripts) {
      // Each script is cut by 10 leading and 2 trailing characters to leave its argument list,
      // which is then parsed as a JSON array. For arguments "a","b" the toast reads "a [b]"; with
      // one argument it is just "a".
      auto args = nlohmann::json::parse("[" + script.substr(10, script.size() - 12) + "]");
      out.push_back(args[0].get<std::string>() + (args.size() > 1 ? " [" + args[1].get<std::string>() + "]" : ""));
    }
    main().scripts.clear();
    return out;
  }

  // Names directly inside <home>/downloads; a .part file or reserved empty file shows up here too.
  std::set<std::string> files() { return home.names("downloads"); }

  TempDir home;
  HttpTestServer server;
  std::unique_ptr<FakeApp> app;
  std::shared_ptr<norv::shell::AsyncRuntime> runtime = std::make_shared<norv::shell::AsyncRuntime>();
  // Default-constructed, with no explicit count of turns; take_turns_from swaps in a limited one.
  std::shared_ptr<norv::downloads::OpenDownloads> open_downloads = std::make_shared<norv::downloads::OpenDownloads>();
  norv::shell::CommandHook hook;
};

// The file holds exactly the server's body of that size.
::testing::AssertionResult holds_body(const std::string& path, std::uint64_t size) {
  // Reads the whole file in binary mode, fails on a size mismatch first, and otherwise reports the
  // first byte that differs from test_body_byte at its offset.
  std::ifstream file(path, std::ios::binary);
  if (!file) return ::testing::AssertionFailure() << "no file " << path;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() != size) return ::testing::AssertionFailure() << path << " has " << bytes.size() << " bytes";
  for (std::uint64_t i = 0; i < size; ++i) {
    if (static_cast<unsigned char>(bytes[i]) != norv::testing::test_body_byte(i))
      return ::testing::AssertionFailure() << path << " differs at byte " << i;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(DownloadFile, FollowsTenRedirectsAndRefusesTheEleventh) {
  Downloads d;
  // Each code redirects three times before the file; the filename is the code itself, so five
  // distinct files are expected.
  for (const char* code : {"301", "302", "303", "307", "308"}) {
    auto r = d.download(d.server.url(std::string("/redirect/3/file/x.bin?size=10&code=") + code), code);
    EXPECT_TRUE(r.ok) << code << ": " << r.error;
  }
  EXPECT_EQ(d.files(), (std::set<std::string>{"301", "302", "303", "307", "308"}));
  // Clears the toasts of the five downloads above so the next check sees only its own.
  d.toasts();

  // Exactly ten hops is still allowed, and the whole 5000-byte body arrives.
  auto ten = d.download(d.server.url("/redirect/10/file/a.bin?size=5000"), "ten.bin");
  ASSERT_TRUE(ten.ok) << ten.error;
  EXPECT_TRUE(holds_body(d.home / "downloads/ten.bin", 5000));
  EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kSaved}));

  // One hop more fails with the redirect limit, shows the failure toast and leaves no file, not
  // even a partial one.
  auto eleven = d.download(d.server.url("/redirect/11/file/a.bin?size=5000"), "eleven.bin");
  EXPECT_EQ(eleven.error, "Download exceeded 10 redirects");
  EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kFailed}));
  EXPECT_FALSE(d.files().contains("eleven.bin"));
}

TEST(DownloadFile, StatusesAddressesAndRedirectsThatEndTheDownload) {
  Downloads d;
  HttpTestServer* s = &d.server;
  struct Case {
    std::string url, error;
    std::vector<std::string> toasts;
  };
  // The last two cases fail while parsing the URL, and only the start toast follows them, with no
  // failure toast. Every other case shows start then failed. The NUL case passes an explicit
  // length of 20 so the embedded NUL stays in the string.
  const Case cases[] = {
      {s->url("/status/302"), "Download failed with HTTP status 302 Found", {kStart, kFailed}},
      {s->url("/status/404"), "Download failed with HTTP status 404 Not Found", {kStart, kFailed}},
      {s->url("/status/599"), "Download failed with HTTP status 599 <unknown status code>", {kStart, kFailed}},
      {s->url("/location?to=ftp%3A%2F%2F127.0.0.1%2Fa.txt"), "Downloads require an HTTP(S) URL", {kStart, kFailed}},
      {"ftp://127.0.0.1/a.txt", "Downloads require an HTTP(S) URL", {kStart, kFailed}},
      {s->url("/location?to=%2Fa%80b"),
       "Invalid download redirect: the Location header is not visible text",
       {kStart, kFailed}},
      {s->url("/location?to=http%3A%2F%2F%5B%3A%3A1"),
       "Invalid download redirect: Bad IPv6 address",
       {kStart, kFailed}},
      {"not an address", "Invalid URL: relative URL without a base", {kStart}},
      {std::string("http://127.0.0.1/a\0b", 20), "Invalid URL: the address holds a NUL byte", {kStart}},
  };
  for (const auto& c : cases) {
    auto r = d.download(c.url, "f.txt");
    EXPECT_FALSE(r.ok) << c.url;
    EXPECT_EQ(r.error, c.error) << c.url;
    EXPECT_EQ(d.toasts(), c.toasts) << c.url;
  }
  EXPECT_TRUE(d.files().empty());

  // Nothing listens on a port that was just freed: the client's own text.
  std::string closed_url;
  {
    // The server is destroyed at the end of this block, so its port has nothing listening when the
    // download runs.
    HttpTestServer gone;
    closed_url = gone.url("/file/a.bin");
  }
  auto refused = d.download(closed_url, "f.txt");
  EXPECT_FALSE(refused.ok);
  // The connection error text comes from the HTTP client, so only the substring "onnect" is
  // checked, which matches "connect" and "Connect" alike.
  EXPECT_NE(refused.error.find("onnect"), std::string::npos) << refused.error;
  EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kFailed}));

  // A zero-length body is a success and leaves an empty file, not a missing one.
  auto empty = d.download(s->url("/empty"), "empty.txt");
  ASSERT_TRUE(empty.ok) << empty.error;
  EXPECT_EQ(fs::file_size(d.home / "downloads/empty.txt"), 0u);
  EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kSaved}));
}

TEST(DownloadFile, NamesInsideTheFolder) {
  Downloads d;
  const std::string url = d.server.url("/file/x?size=100");
  // Three downloads under one name give name.ext, name-1.ext and name-2.ext, the number going
  // before the extension.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(d.download(url, "name.ext").ok);
  // The embedded NUL needs an explicit length (7), or the name would end at "a".
  const std::vector<std::string> hostile_names{"../../a.txt",
                                               "C:a.txt",
                                               "..",
                                               "",
                                               "   ",
                                               "x\x01\x1b[31mctl\n\r.txt",
                                               "evil\u202Etxt.exe",
                                               std::string("a\0b.txt", 7)};
  for (const std::string& hostile : hostile_names) {
    auto r = d.download(url, hostile);
    EXPECT_TRUE(r.ok) << hostile << ": " << r.error;
  }
  // The eight hostile names give eight new files. One of them is a.txt. Four are numbered
  // "download" fallbacks. The rest have each control or bidi character replaced by an underscore:
  // \x01\x1b become "__", \n\r become "__", and NUL gives "a_b.txt".
  EXPECT_EQ(d.files(),
            (std::set<std::string>{"name.ext", "name-1.ext", "name-2.ext", "a.txt", "download", "download-1",
                                   "download-2", "download-3", "x__[31mctl__.txt", "evil_txt.exe", "a_b.txt"}));
  EXPECT_TRUE(holds_body(d.home / "downloads/name-2.ext", 100));
  // The traversal name did not escape the folder: nothing was written to <home>/a.txt.
  EXPECT_FALSE(fs::exists(d.home / "a.txt"));
  d.toasts();

  // Names too long for the disk are cut to fit, a second copy keeping its number.
  const std::string long_name = std::string(250, 'n') + ".bin";
  // 250 n's plus ".bin" is 254 characters and is kept whole.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(d.download(url, long_name).ok);
  EXPECT_TRUE(holds_body(d.home / ("downloads/" + long_name), 100));
  // The second copy needs "-1", so one n is dropped: 249 plus "-1.bin" makes 255 characters.
  EXPECT_TRUE(holds_body(d.home / ("downloads/" + std::string(249, 'n') + "-1.bin"), 100));
  EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kSaved, kStart, kSaved}));
}

TEST(DownloadFile, ABrokenOffBodyLeavesNoFileAndABlockedOneHoldsUpNoOther) {
  Downloads d;
  // The server sends 5000 of 100000 bytes and closes, so the client reports the 95000 still owed.
  auto cut = d.download(d.server.url("/cut?size=100000&send=5000"), "cut.bin");
  EXPECT_EQ(cut.error, "Failed to get chunk: transfer closed with 95000 bytes remaining to read");
  EXPECT_EQ(d.toasts(), std::vector<std::string>{kStart}) << "a transfer failure shows no further toast";
  EXPECT_TRUE(d.files().empty());

  // Not awaited here: the stall endpoint sends 5000 bytes and then waits until the server is
  // released.
  auto stalled = d.start({{"url", d.server.url("/stall?size=100000&send=5000")}, {"filename", "stalled.bin"}});
  // While its body waits the name is held by an empty file and the bytes so
  // far are in "stalled.bin.part" beside it; another download goes through meanwhile.
  const auto part_size = [&] {
    std::error_code ec;
    const auto size = fs::file_size(d.home / "downloads/stalled.bin.part", ec);
    return ec ? 0 : size;
  };
  // Polls up to 600 × 50 ms, about 30 s, for the part file to reach the 5000 bytes sent so far.
  for (int i = 0; i < 600 && part_size() < 5000; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(part_size(), 5000u);
  EXPECT_EQ(fs::file_size(d.home / "downloads/stalled.bin"), 0u);
  ASSERT_TRUE(d.download(d.server.url("/file/x?size=10"), "other.bin").ok);
  // Checked after the other download finished, to show the stalled one is still pending and did
  // not block it.
  EXPECT_EQ(stalled.wait_for(0s), std::future_status::timeout);
  // Releasing a stalled response breaks its transfer instead of completing it, so the download
  // fails below.
  d.server.release();
  ASSERT_EQ(stalled.wait_for(120s), std::future_status::ready);
  EXPECT_EQ(stalled.get().error.rfind("Failed to get chunk: ", 0), 0u);
  // The failed download removed both its reserved empty file and its .part file; only other.bin
  // remains.
  EXPECT_EQ(d.files(), std::set<std::string>{"other.bin"});
}

TEST(DownloadFile, TheProgramsEndStopsRunningDownloadsAndRemovesTheirFiles) {
  Downloads d;
  ASSERT_TRUE(d.download(d.server.url("/file/x?size=10"), "done.bin").ok);
  auto stalled = d.start({{"url", d.server.url("/stall?size=100000&send=5000")}, {"filename", "stalled.bin"}});
  for (int i = 0; i < 600 && !d.files().contains("stalled.bin"); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(d.files().contains("stalled.bin"));

  // end() runs while the stalled download is still in its body.
  d.open_downloads->end();
  // The stalled download's reserved and partial files are gone right after end() returns, before
  // its transfer has stopped.
  EXPECT_EQ(d.files(), std::set<std::string>{"done.bin"}) << "gone at once; a finished file stays";
  // The stalled transfer stops by itself, and nothing new is written.
  ASSERT_EQ(stalled.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(stalled.get().error.rfind("Failed to get chunk: ", 0), 0u);
  // After end() a new download no longer succeeds and writes nothing.
  EXPECT_FALSE(d.download(d.server.url("/file/y?size=10"), "late.bin").ok);
  EXPECT_EQ(d.files(), std::set<std::string>{"done.bin"});
}

TEST(DownloadFile, ADiskThatRefusesTheBodyLeavesNoFile) {
  Downloads d;
  // With SIGXFSZ ignored, a write beyond RLIMIT_FSIZE returns an error instead of killing the test
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before;
  ::getrlimit(RLIMIT_FSIZE, &before);
  rlimit small = before;
  // The soft limit becomes 64 KiB, well below the 4,000,000-byte body, so a write fails partway
  // through the body.
  small.rlim_cur = 64 * 1024;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The previous limit is restored right after this one download, so later writes in the process
  // are unaffected.
  auto r = d.download(d.server.url("/file/big?size=4000000"), "big.bin");
  ::setrlimit(RLIMIT_FSIZE, &before);
  // A write failure is reported with the system's error text and a "cannot save" toast rather than
  // "download failed".
  EXPECT_EQ(r.error, "Failed to write chunk: File too large");
  EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kCannotSave}));
  EXPECT_TRUE(d.files().empty());
}

TEST(DownloadFile, CookiesUserAgentAndReferrer) {
  Downloads d;
  const std::string origin = d.server.url("");
  const std::string other = "http://localhost:" + std::to_string(d.server.port());
  struct Case {
    std::string current, page, target;
    std::optional<std::string> referer;
  };
  // Each case gives the window's current URL, the page_url param, the target, and the Referer the
  // server should see. When target and page share an origin, credentials and fragment are stripped
  // from the page address. Cross-origin gets only origin plus "/". A downgrade to http, a page_url
  // of another origin than the window, or a non-web window page sends none.
  const Case cases[] = {
      // A page of the file's origin sends its whole address, without credentials or fragment.
      {origin + "/page", "http://user:pw@127.0.0.1:" + std::to_string(d.server.port()) + "/page?q=1#frag",
       origin + "/echo", origin + "/page?q=1"},
      // Another origin: the page's origin and "/".
      {origin + "/page", origin + "/page?q=1", other + "/echo", origin + "/"},
      // From https to http: none.
      {"https://127.0.0.1/page", "https://127.0.0.1/page", origin + "/echo", std::nullopt},
      // A page address of another origin than the window's page: none.
      {origin + "/page", "http://example.com/page", origin + "/echo", std::nullopt},
      // The window's page is no web page: none.
      {"norv://localhost/index.html", "norv://localhost/index.html", origin + "/echo", std::nullopt},
  };
  // Cookies come from the window; the test records which URL each cookie lookup was for.
  d.main().cookies = {{"session", "abc"}, {"theme", "dark mode"}};
  for (const auto& c : cases) {
    d.main().url = c.current;
    d.main().cookie_queries.clear();
    ASSERT_TRUE(d.download(c.target, "echo.json", {{"page_url", c.page}, {"user_agent", "Agent/1.0"}}).ok);
    // The echo endpoint records the request; header names are looked up in lower case.
    const auto seen = d.server.requests().back().headers;
    EXPECT_EQ(seen.contains("referer") ? std::optional(seen.at("referer")) : std::nullopt, c.referer) << c.page;
    EXPECT_EQ(seen.at("cookie"), "session=abc; theme=dark mode");
    EXPECT_EQ(seen.at("user-agent"), "Agent/1.0");
    // Exactly one cookie lookup per download, for the target URL itself.
    EXPECT_EQ(d.main().cookie_queries, std::vector<std::string>{c.target});
  }

  // Each hop asks for its own cookies and carries the previous hop's referrer on.
  d.main().url = origin + "/page";
  d.main().cookie_queries.clear();
  const std::string hop = other + "/echo";
  // The redirect goes from origin to other. The first hop carries the full page address; the
  // second, being cross-origin, carries only the first hop's origin plus "/".
  ASSERT_TRUE(d.download(origin + "/location?to=" + hop, "hop.json", {{"page_url", origin + "/page"}}).ok);
  auto requests = d.server.requests();
  EXPECT_EQ(requests[requests.size() - 2].headers.at("referer"), origin + "/page");
  EXPECT_EQ(requests.back().headers.at("referer"), origin + "/");
  // Cookies are asked for once per hop, each for that hop's own URL.
  EXPECT_EQ(d.main().cookie_queries, (std::vector<std::string>{origin + "/location?to=" + hop, hop}));

  // Values that would break the request are left out, and no agent is made up.
  d.main().cookies = {{"bad", "a\r\nX-Injected: 1"}};
  // A CR/LF inside a cookie value or the user agent drops that header entirely rather than
  // splitting it into a second header.
  ASSERT_TRUE(d.download(origin + "/echo", "bad.json", {{"user_agent", "A\r\nX-Injected: 1"}}).ok);
  const auto seen = d.server.requests().back().headers;
  EXPECT_FALSE(seen.contains("cookie"));
  // No user agent is sent when the given one is refused; none is filled in by default.
  EXPECT_FALSE(seen.contains("user-agent"));
  EXPECT_FALSE(seen.contains("x-injected"));
}

TEST(DownloadFile, ToastLanguageAndFolderSettings) {
  {
    Downloads d;
    ::setenv("LANG", "zh_CN.UTF-8", 1);
    // LANG is set after the fixture cleared it, so the command reads the locale when each download
    // runs.
    ASSERT_TRUE(d.download(d.server.url("/file/x?size=10"), "a.bin").ok);
    EXPECT_EQ(d.toasts(), (std::vector<std::string>{"开始下载中~", "下载成功，点击在文件夹中显示~ [reveal_download]"}));
    // An explicit "language" param overrides LANG for the toasts.
    ASSERT_TRUE(d.download(d.server.url("/file/x?size=10"), "b.bin", {{"language", "en-US"}}).ok);
    EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kSaved}));
    ::setenv("LANG", "", 1);
    ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
    // Error strings stay in English whatever the locale. With LANG empty and LC_ALL zh_CN the
    // toasts are the English ones too.
    EXPECT_EQ(d.download(d.server.url("/status/500"), "c.bin").error,
              "Download failed with HTTP status 500 Internal Server Error");
    EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kFailed}));
  }
  {
    // "~/a/b" resolves under the app's home directory, which here is the temp dir.
    Downloads d("~/a/b");
    ASSERT_TRUE(d.download(d.server.url("/file/x?size=10"), "in-home.bin").ok);
    EXPECT_TRUE(holds_body(d.home / "a/b/in-home.bin", 10));
  }
  {
    // A relative folder is refused before any request is made, with the "cannot save" toast.
    Downloads d("a/b");
    EXPECT_EQ(d.download(d.server.url("/file/x?size=10"), "x.bin").error,
              "Download directory must be an absolute path or ~/path");
    EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kCannotSave}));
    EXPECT_TRUE(d.server.requests().empty()) << "nothing is fetched without a folder";
  }
  {
    // No shared state at all: the command reports missing configuration and still shows start then
    // "cannot save".
    Downloads d(std::nullopt, false);
    EXPECT_EQ(d.download(d.server.url("/file/x?size=10"), "x.bin").error, "Missing app download configuration");
    EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kCannotSave}));
  }
}

TEST(DownloadFile, FiftyAtOnceUnderOneNameGiveFiftyWholeFiles) {
  Downloads d;
  std::vector<std::future<CommandResult>> answers;
  // All 50 start before any is awaited, so they race for the same reserved name.
  for (int i = 0; i < 50; ++i) {
    answers.push_back(d.start({{"url", d.server.url("/file/x?size=300000")}, {"filename", "same.bin"}}));
  }
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(120s), std::future_status::ready);
    auto r = answer.get();
    EXPECT_TRUE(r.ok) << r.error;
  }
  const auto files = d.files();
  EXPECT_EQ(files.size(), 50u);
  // Each of the 50 names holds a whole 300000-byte body, so no two downloads wrote into one file.
  for (const auto& name : files) EXPECT_TRUE(holds_body(d.home / ("downloads/" + name), 300000));

  // The last one finished is the one to reveal.
  auto last = norv::last_download_state(*d.app);
  // The last-download state is shared, so its path is read under its own mutex.
  std::lock_guard lock(last->mutex);
  ASSERT_TRUE(last->path);
  EXPECT_TRUE(files.contains(fs::path(*last->path).filename().string()));
}

TEST(DownloadFile, EachDownloadKeepsItsOwnFilesWhenItsReservedNameIsRemovedMeanwhile) {
  // What stands at "x.bin" once the first download's body has begun and its
  // empty file has been removed by the user.
  enum class Meanwhile { TakenByASecondDownload, LeftFree, TheUsersOwnFile };
  struct Case {
    Meanwhile meanwhile;
    std::string first_saved_as;
  };
  const Case cases[] = {
      {Meanwhile::TakenByASecondDownload, "x-1.bin"},
      {Meanwhile::LeftFree, "x.bin"},
      {Meanwhile::TheUsersOwnFile, "x-1.bin"},
  };
  // A fresh fixture per case, so the folder and the last-saved path start empty each time.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.meanwhile));
    Downloads d;
    const fs::path folder = d.home / "downloads";
    const auto last_saved = [&] {
      auto last = norv::last_download_state(*d.app);
      std::lock_guard lock(last->mutex);
      return last->path.value_or("");
    };
    // The hold endpoint sends 5000 bytes, then waits for release and completes the body.
    auto first = d.start({{"url", d.server.url("/hold?size=100000&send=5000")}, {"filename", "x.bin"}});
    const auto part_size = [&] {
      std::error_code ec;
      const auto size = fs::file_size(folder / "x.bin.part", ec);
      return ec ? 0 : size;
    };
    // Polls about 30 s for the held download's first 5000 bytes.
    for (int i = 0; i < 600 && part_size() < 5000; ++i) std::this_thread::sleep_for(50ms);
    ASSERT_EQ(part_size(), 5000u);
    // Removes the first download's reserved empty x.bin while its body still goes to x.bin.part.
    ASSERT_TRUE(fs::remove(folder / "x.bin"));

    // The second download reserves and completes x.bin while the first is still held.
    if (c.meanwhile == Meanwhile::TakenByASecondDownload) {
      auto second = d.download(d.server.url("/file/y?size=500"), "x.bin");
      ASSERT_TRUE(second.ok) << second.error;
      // The last-saved path follows whichever download finished most recently; here the second.
      EXPECT_EQ(last_saved(), folder / "x.bin") << "the second is shown where its body is";
      EXPECT_TRUE(holds_body(folder / "x.bin", 500));
    } else if (c.meanwhile == Meanwhile::TheUsersOwnFile) {
      // The user's non-empty x.bin takes the name, so the first download must not overwrite it.
      std::ofstream(folder / "x.bin") << "mine";
    }
    // The first download is still waiting on its held body at this point, whatever happened to
    // x.bin.
    EXPECT_EQ(first.wait_for(0s), std::future_status::timeout);

    // Releasing a held response lets its body complete, so the first download succeeds.
    d.server.release();
    ASSERT_EQ(first.wait_for(120s), std::future_status::ready);
    const auto answer = first.get();
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(last_saved(), folder / c.first_saved_as) << "the first is shown where its body is";
    EXPECT_TRUE(holds_body(folder / c.first_saved_as, 100000));
    switch (c.meanwhile) {
      case Meanwhile::TakenByASecondDownload:
        EXPECT_TRUE(holds_body(folder / "x.bin", 500));
        EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kStart, kSaved, kSaved}));
        break;
      case Meanwhile::LeftFree: break;
      case Meanwhile::TheUsersOwnFile: {
        std::ifstream mine(folder / "x.bin");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
        break;
      }
    }
    // No part file is left, and nothing else.
    std::set<std::string> expected{c.first_saved_as};
    // In every case but LeftFree, x.bin belongs to someone else and stays beside the first
    // download's file.
    if (c.meanwhile != Meanwhile::LeftFree) expected.insert("x.bin");
    EXPECT_EQ(d.files(), expected);
  }
}

namespace {

// Waits up to 30 s for the file to reach `size` bytes; its size then.
std::uintmax_t wait_for_size(const fs::path& path, std::uintmax_t size) {
  // A missing file counts as size 0, so polling works before the file is created.
  const auto size_now = [&] {
    std::error_code ec;
    const auto now = fs::file_size(path, ec);
    return ec ? 0 : now;
  };
  // Polls every 20 ms until the size is reached or 30 s pass; callers assert on the returned size.
  for (const auto deadline = std::chrono::steady_clock::now() + 30s;
       size_now() < size && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(20ms);
  return size_now();
}

// Empty when no download has been recorded as saved.
std::string last_saved(FakeApp& app) {
  auto last = norv::last_download_state(app);
  std::lock_guard lock(last->mutex);
  return last->path.value_or("");
}

// What stands at each name in the folder: "pipe", "link to <target>", "body
// <n>" for the server's body of n bytes, or the file's text.
std::map<std::string, std::string> folder_holds(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const fs::path path = entry.path();
    // symlink_status describes the link itself, so a link is reported, not followed.
    const auto status = fs::symlink_status(path);
    std::string what;
    if (fs::is_symlink(status)) {
      what = "link to " + fs::read_symlink(path).string();
    } else if (fs::is_fifo(status)) {
      what = "pipe";
    } else {
      std::ifstream file(path, std::ios::binary);
      what.assign(std::istreambuf_iterator<char>(file), {});
      // Only contents over 1000 bytes that match the server's body are shortened to "body n";
      // shorter text is shown literally.
      if (what.size() > 1000 && holds_body(path, what.size())) what = "body " + std::to_string(what.size());
    }
    out[path.filename().string()] = what;
  }
  return out;
}

}  // namespace

TEST(DownloadFile, APartFileTheUserRemovedFailsItsDownloadAndLeavesTheNextOfThatNameItsOwnFiles) {
  // The user removes both files of a download whose body is held, and a
  // second download of the same name makes its own; the first then finishes.
  Downloads d;
  const fs::path folder = d.home / "downloads";
  // The gate name lets release("first") free this response alone.
  auto first = d.start({{"url", d.server.url("/hold?size=100000&send=5000&gate=first")}, {"filename", "x.bin"}});
  ASSERT_EQ(wait_for_size(folder / "x.bin.part", 5000), 5000u);
  ASSERT_TRUE(fs::remove(folder / "x.bin"));
  // With both of the first download's files gone, the second is free to create x.bin and
  // x.bin.part afresh.
  ASSERT_TRUE(fs::remove(folder / "x.bin.part"));
  // The second download is gated separately and sends 7000 bytes, telling its part file apart from
  // the first's 5000.
  auto second = d.start({{"url", d.server.url("/hold?size=60000&send=7000&gate=second")}, {"filename", "x.bin"}});
  ASSERT_EQ(wait_for_size(folder / "x.bin.part", 7000), 7000u);

  // Only the first gate is released; the second stays held.
  d.server.release("first");
  ASSERT_EQ(first.wait_for(120s), std::future_status::ready);
  const auto answer = first.get();
  // The first download notices its part file is no longer its own and fails, instead of renaming
  // the second's file.
  EXPECT_EQ(answer.error, "Failed to finish writing file: the partial file " + (folder / "x.bin.part").string() +
                              " was removed or replaced meanwhile");
  EXPECT_EQ(last_saved(*d.app), "") << "nothing to reveal";
  // The second download's empty x.bin and its 7000-byte part are untouched by the first's failure.
  EXPECT_EQ(folder_holds(folder), (std::map<std::string, std::string>{{"x.bin", ""}, {"x.bin.part", "body 7000"}}))
      << "the second's files are untouched";

  d.server.release("second");
  ASSERT_EQ(second.wait_for(120s), std::future_status::ready);
  const auto other = second.get();
  ASSERT_TRUE(other.ok) << other.error;
  EXPECT_EQ(last_saved(*d.app), folder / "x.bin");
  EXPECT_EQ(folder_holds(folder), (std::map<std::string, std::string>{{"x.bin", "body 60000"}}));
  // The failed download's toast comes after both start toasts and before the second's success.
  EXPECT_EQ(d.toasts(), (std::vector<std::string>{kStart, kStart, kCannotSave, kSaved}));
}

TEST(DownloadFile, AFinishRenamesOnlyItsOwnPartFileAndOnlyOverItsOwnEmptyName) {
  // What the user does to report.pdf.part or report.pdf while the body is held.
  enum class Meanwhile { RemovesThePart, PutsAFile, PutsALink, PutsAPipe, WritesIntoTheName, WritesAndTheBodyBreaks };
  struct Case {
    Meanwhile meanwhile;
    // The "replaced" marker expands to the full part-file error text built from the case's path
    // below.
    std::string error;  // empty: saved; "replaced": the part file's own error
    std::map<std::string, std::string> after;
    std::vector<std::string> toasts;
  };
  const std::string replaced = "replaced";
  // The four cases that touch the part file fail with the "replaced" error and leave the user's
  // object as it is. Writing into the reserved name saves the body under report-1.pdf. When the
  // body breaks, only the user's file is left.
  const Case cases[] = {
      {Meanwhile::RemovesThePart, replaced, {}, {kStart, kCannotSave}},
      {Meanwhile::PutsAFile, replaced, {{"report.pdf.part", "user text"}}, {kStart, kCannotSave}},
      {Meanwhile::PutsALink, replaced, {{"report.pdf.part", "link to ../mine.txt"}}, {kStart, kCannotSave}},
      {Meanwhile::PutsAPipe, replaced, {{"report.pdf.part", "pipe"}}, {kStart, kCannotSave}},
      {Meanwhile::WritesIntoTheName,
       "",
       {{"report.pdf", "user text"}, {"report-1.pdf", "body 100000"}},
       {kStart, kSaved}},
      {Meanwhile::WritesAndTheBodyBreaks,
       "Failed to get chunk: transfer closed with 95000 bytes remaining to read",
       {{"report.pdf", "user text"}},
       {kStart}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.meanwhile));
    Downloads d;
    const fs::path folder = d.home / "downloads";
    const fs::path part = folder / "report.pdf.part";
    // The symlink case points report.pdf.part at this file; its text must still be "user text"
    // afterwards.
    std::ofstream(d.home / "mine.txt") << "user text";
    const bool breaks = c.meanwhile == Meanwhile::WritesAndTheBodyBreaks;
    // The stall endpoint breaks on release; the hold endpoint completes.
    auto download =
        d.start({{"url", d.server.url(breaks ? "/stall?size=100000&send=5000" : "/hold?size=100000&send=5000")},
                 {"filename", "report.pdf"}});
    ASSERT_EQ(wait_for_size(part, 5000), 5000u);
    switch (c.meanwhile) {
      case Meanwhile::RemovesThePart: fs::remove(part); break;
      case Meanwhile::PutsAFile:
        fs::remove(part);
        std::ofstream(part) << "user text";
        break;
      case Meanwhile::PutsALink:
        fs::remove(part);
        fs::create_symlink("../mine.txt", part);
        break;
      case Meanwhile::PutsAPipe:
        fs::remove(part);
        ASSERT_EQ(::mkfifo(part.c_str(), 0600), 0);
        break;
      // Appending makes the reserved report.pdf non-empty, so the finished body may not take that
      // name.
      case Meanwhile::WritesIntoTheName:
      case Meanwhile::WritesAndTheBodyBreaks: std::ofstream(folder / "report.pdf", std::ios::app) << "user text"; break;
    }
    // One release call covers both hold and stall responses.
    d.server.release();
    ASSERT_EQ(download.wait_for(120s), std::future_status::ready);
    const auto answer = download.get();
    if (c.error.empty()) {
      ASSERT_TRUE(answer.ok) << answer.error;
      EXPECT_EQ(last_saved(*d.app), folder / "report-1.pdf");
    } else {
      // The answer's error depends on the case: the part-file error when the case is marked
      // "replaced", and the case's own text otherwise.
      EXPECT_EQ(answer.error, c.error == replaced ? "Failed to finish writing file: the partial file " + part.string() +
                                                        " was removed or replaced meanwhile"
                                                  : c.error);
      EXPECT_EQ(last_saved(*d.app), "");
    }
    // Nothing beyond the case's listed names remains; in particular no .part file is left after a
    // successful save.
    EXPECT_EQ(folder_holds(folder), c.after);
    EXPECT_EQ(d.toasts(), c.toasts);
    // The link target outside the folder was never written through.
    std::ifstream mine(d.home / "mine.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "user text");
  }
}

TEST(DownloadFile, DownloadsBeyondTheirTurnsWaitAndTheProgramsEndLetsTheWaitingGo) {
  Downloads d;
  // Descriptors for one download at a time.
  d.take_turns_from(std::make_shared<norv::downloads::OpenDownloads>(1));
  const fs::path folder = d.home / "downloads";

  // Gated, so the single turn stays taken until release("first").
  auto first = d.start({{"url", d.server.url("/hold?size=100000&send=5000&gate=first")}, {"filename", "a.bin"}});
  ASSERT_EQ(wait_for_size(folder / "a.bin.part", 5000), 5000u);
  auto next = d.start({{"url", d.server.url("/file/b?size=3000")}, {"filename", "b.bin"}});
  // 500 ms with no answer shows the second download waits for the turn instead of failing at once.
  EXPECT_EQ(next.wait_for(500ms), std::future_status::timeout) << "the second waits its turn";
  // The waiting download has not even sent its request yet.
  EXPECT_EQ(d.server.requests().size(), 1u);
  d.server.release("first");
  for (auto* answer : {&first, &next}) {
    ASSERT_EQ(answer->wait_for(120s), std::future_status::ready);
    const auto r = answer->get();
    EXPECT_TRUE(r.ok) << r.error;
  }
  EXPECT_EQ(folder_holds(folder),
            (std::map<std::string, std::string>{{"a.bin", "body 100000"}, {"b.bin", "body 3000"}}));

  // Ending, the program stops the running one and lets the waiting one go unfetched.
  auto running = d.start({{"url", d.server.url("/stall?size=100000&send=5000")}, {"filename", "c.bin"}});
  ASSERT_EQ(wait_for_size(folder / "c.bin.part", 5000), 5000u);
  auto waiting = d.start({{"url", d.server.url("/file/w?size=3000")}, {"filename", "w.bin"}});
  // end() runs with one download in its body and one waiting for the turn.
  d.open_downloads->end();
  ASSERT_EQ(waiting.wait_for(30s), std::future_status::ready);
  // The waiting download is cancelled before fetching anything.
  EXPECT_EQ(waiting.get().error, "Download cancelled: the program is ending");
  ASSERT_EQ(running.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(running.get().error.rfind("Failed to get chunk: ", 0), 0u);
  // Three requests: a.bin, b.bin and c.bin; w.bin never reached the server.
  EXPECT_EQ(d.server.requests().size(), 3u) << "the waiting one never asked";
  EXPECT_EQ(d.files(), (std::set<std::string>{"a.bin", "b.bin"}));
}

TEST(DownloadFile, DownloadsWaitingForTheirTurnHoldUpNoTaskOfTheRunTime) {
  Downloads d;
  d.take_turns_from(std::make_shared<norv::downloads::OpenDownloads>(1));
  const fs::path folder = d.home / "downloads";

  auto first = d.start({{"url", d.server.url("/hold?size=100000&send=5000&gate=first")}, {"filename", "first.bin"}});
  ASSERT_EQ(wait_for_size(folder / "first.bin.part", 5000), 5000u);
  // More downloads wait for the one turn than the run time has workers.
  const std::size_t count = norv::shell::AsyncRuntime::kMaxWorkers + 88;
  std::vector<std::future<CommandResult>> waiting;
  for (std::size_t i = 0; i < count; ++i) {
    waiting.push_back(
        d.start({{"url", d.server.url("/file/w?size=1000")}, {"filename", "w" + std::to_string(i) + ".bin"}}));
  }
  std::promise<void> ran;
  // If waiting downloads held the workers, this task could not run within the 30 s.
  d.runtime->spawn([&] { ran.set_value(); });
  EXPECT_EQ(ran.get_future().wait_for(30s), std::future_status::ready) << "another task runs while they wait";
  // Still only the first download's request: the rest wait for the single turn.
  EXPECT_EQ(d.server.requests().size(), 1u) << "they still wait their turn";

  d.server.release("first");
  ASSERT_EQ(first.wait_for(120s), std::future_status::ready);
  EXPECT_TRUE(first.get().ok);
  for (auto& answer : waiting) {
    ASSERT_EQ(answer.wait_for(120s), std::future_status::ready);
    const auto r = answer.get();
    EXPECT_TRUE(r.ok) << r.error;
  }
  // Every waiting download was saved, plus the first.
  EXPECT_EQ(d.files().size(), count + 1);
}

TEST(DownloadFile, UnderAVeryLowDescriptorLimitADownloadBeyondAStalledOneRuns) {
  Downloads d;
  // Turns are counted for the limit as the downloads begin; far below the
  // reserve for the rest of the program.
  rlimit before;
  // The soft descriptor limit is lowered only while OpenDownloads is constructed, then restored.
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit low = before;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Created under a soft limit of 64 descriptors.
  d.take_turns_from(std::make_shared<norv::downloads::OpenDownloads>());
  ::setrlimit(RLIMIT_NOFILE, &before);

  // The stall takes one of the turns and keeps it until the server is released.
  auto stalled = d.start({{"url", d.server.url("/stall?size=100000&send=5000")}, {"filename", "stalled.bin"}});
  ASSERT_EQ(wait_for_size(d.home / "downloads/stalled.bin.part", 5000), 5000u);
  auto next = d.start({{"url", d.server.url("/file/x?size=3000")}, {"filename", "next.bin"}});
  // A second download still gets a turn while the first is stalled.
  ASSERT_EQ(next.wait_for(30s), std::future_status::ready) << "the next download is not held up by the stalled one";
  const auto r = next.get();
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(holds_body(d.home / "downloads/next.bin", 3000));
  d.server.release();
  ASSERT_EQ(stalled.wait_for(120s), std::future_status::ready);
}

TEST(DownloadFile, AFolderMovedOrReplacedMidBodyKeepsTheDownloadsFilesInIt) {
  // What becomes of the download folder while a body comes.
  enum class Meanwhile { Renamed, ReplacedByALink, RenamedAndTheBodyBreaks };
  struct Case {
    Meanwhile meanwhile;
    std::map<std::string, std::string> moved_holds;  // after the download
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {Meanwhile::Renamed, {{"f.bin", "body 100000"}}, {kStart, kSaved}},
      {Meanwhile::ReplacedByALink, {{"f.bin", "body 100000"}}, {kStart, kSaved}},
      {Meanwhile::RenamedAndTheBodyBreaks, {}, {kStart}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.meanwhile));
    Downloads d;
    const fs::path folder = d.home / "downloads";
    const fs::path moved = d.home / "moved";
    const fs::path elsewhere = d.home / "elsewhere";
    // Target of the link case; it must stay empty, so nothing is written through the new folder
    // path.
    fs::create_directory(elsewhere);
    const bool breaks = c.meanwhile == Meanwhile::RenamedAndTheBodyBreaks;
    auto download =
        d.start({{"url", d.server.url(breaks ? "/stall?size=100000&send=5000" : "/hold?size=100000&send=5000")},
                 {"filename", "f.bin"}});
    // The folder is moved only once the body is under way and its part file exists.
    ASSERT_EQ(wait_for_size(folder / "f.bin.part", 5000), 5000u);
    // After this rename the old folder path is missing, or in one case a link to elsewhere.
    fs::rename(folder, moved);
    // The link puts a different directory at the old folder path.
    if (c.meanwhile == Meanwhile::ReplacedByALink) fs::create_directory_symlink(elsewhere, folder);

    d.server.release();
    ASSERT_EQ(download.wait_for(120s), std::future_status::ready);
    const auto answer = download.get();
    if (breaks) {
      EXPECT_EQ(answer.error, "Failed to get chunk: transfer closed with 95000 bytes remaining to read");
      EXPECT_EQ(last_saved(*d.app), "");
    } else {
      EXPECT_TRUE(answer.ok) << answer.error;
      // The success is reported at the moved folder's path, where the file actually is.
      EXPECT_EQ(last_saved(*d.app), moved / "f.bin") << "the file is shown where it is";
    }
    EXPECT_EQ(folder_holds(moved), c.moved_holds);
    // Nothing went through the link into the other directory.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_EQ(d.toasts(), c.toasts);
  }
}
