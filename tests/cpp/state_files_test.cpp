// The program's own files in its data folder, the window state and the last
// address, on a real disk: whatever stands in their place (a pipe, a device,
// a link, a folder), what stands beside them while they are written, and
// what the window-state file holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "fake_shell.h"
#include "shell/window_state.h"
#include "state/window_state_flags.h"
#include "temp_dir.h"
#include "windows/last_url.h"

namespace {

using norv::fakes::FakeApp;
using norv::fakes::FakeWindow;
namespace fs = std::filesystem;

std::unique_ptr<FakeApp> app_with_store(const std::string& home, unsigned restore_flags = 23) {
  norv::shell::AppSetup setup;
  setup.context.identifier = "com.test";
  setup.plugins.push_back(
      std::make_unique<norv::shell::WindowStateStore>(restore_flags, norv::is_state_tracked_window));
  return std::make_unique<FakeApp>(std::move(setup), home);
}

FakeWindow& build(FakeApp& app, const std::string& label) {
  norv::shell::WindowSpec spec;
  spec.label = label;
  return norv::fakes::as_fake(*app.build_window(spec).value());
}

std::string text_of(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Whether `work` ends within 5 s. One that waits on the pipe at `pipe` is
// freed by opening its other end, so that the fault fails the test instead
// of holding it for good: a reader is kept open for a writer that waits, and
// a writer opened and closed again wakes a reader that waits.
bool ends_promptly(const std::function<void()>& work, const std::string& pipe) {
  std::packaged_task<void()> task(work);
  auto done = task.get_future();
  std::thread runner(std::move(task));
  const bool prompt = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  int reader = -1;
  if (!prompt) {
    reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
  }
  runner.join();
  if (reader >= 0) ::close(reader);
  return prompt;
}

long open_descriptors() { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}); }

// The two files: their names, a content worth reading, the line a refused
// file is logged with, and how the program reads them (whether something
// was taken from the file) and writes them.
struct StateFile {
  std::string name;
  std::string good;
  std::function<std::string(const std::string& path)> logged;
  std::function<bool(const std::string& home)> read;
  std::function<norv::Status(const std::string& home)> write;
};

std::vector<StateFile> state_files() {
  return {
      {".window-state.json", R"({"norv": {"width": 900, "height": 600}})",
       [](const std::string& path) { return "[Norv] Ignoring the window state in " + path + ": "; },
       [](const std::string& home) {
         auto app = app_with_store(home);
         return !build(*app, "norv").calls.empty();
       },
       [](const std::string& home) {
         auto app = app_with_store(home);
         build(*app, "norv").size = {1000, 700};
         return static_cast<norv::shell::WindowStateStore*>(app->plugins().front())->save(*app, 31);
       }},
      {"last-url.txt", "https://site.test/page",
       [](const std::string&) { return "[Norv] Could not read the last URL: "; },
       [](const std::string& home) { return norv::windows::read_last_url(home + "/com.test").has_value(); },
       [](const std::string& home) {
         return norv::windows::write_last_url(home + "/com.test", "https://site.test/a");
       }},
  };
}

}  // namespace

TEST(StateFiles, AnythingButASmallPlainFileCountsAsNoneSaidInOneLineWithoutWaiting) {
  struct Case {
    std::string name;
    std::function<void(const std::string& path, const std::string& good)> plant;
    std::string why;
  };
  std::vector<Case> cases{
      {"a pipe", [](const std::string& path, const std::string&) { ::mkfifo(path.c_str(), 0600); },
       "not a regular file"},
      {"a folder", [](const std::string& path, const std::string&) { fs::create_directory(path); },
       "not a regular file"},
      {"a link to a good file",
       [](const std::string& path, const std::string& good) {
         std::ofstream(path + ".real") << good;
         fs::create_symlink(path + ".real", path);
       },
       "not a regular file"},
      {"a link to /dev/zero",
       [](const std::string& path, const std::string&) { fs::create_symlink("/dev/zero", path); },
       "not a regular file"},
      {"a file over 64 KiB",
       [](const std::string& path, const std::string& good) {
         std::ofstream(path) << good << std::string(64 * 1024, ' ');
       },
       "larger than 64 KiB"},
  };
  // The superuser reads a file of mode 000 all the same.
  if (::geteuid() != 0) {
    cases.push_back({"a file no one may read",
                     [](const std::string& path, const std::string& good) {
                       std::ofstream(path) << good;
                       ::chmod(path.c_str(), 0);
                     },
                     "Permission denied"});
  }
  for (const StateFile& file : state_files()) {
    for (const Case& c : cases) {
      norv::testing::TempDir home;
      fs::create_directories(home / "com.test");
      const std::string path = home / ("com.test/" + file.name);
      c.plant(path, file.good);
      bool read = true;
      ::testing::internal::CaptureStderr();
      const bool prompt = ends_promptly([&] { read = file.read(home.path()); }, path);
      const std::string logged = ::testing::internal::GetCapturedStderr();
      ASSERT_TRUE(prompt) << file.name << ", " << c.name << ": the read waits";
      EXPECT_FALSE(read) << file.name << ", " << c.name;
      EXPECT_EQ(logged, file.logged(path) + c.why + "\n") << file.name << ", " << c.name;
    }
    // A plain file is read, and a missing one silently counts as none.
    norv::testing::TempDir home;
    fs::create_directories(home / "com.test");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(file.read(home.path())) << file.name;
    std::ofstream(home / ("com.test/" + file.name)) << file.good;
    EXPECT_TRUE(file.read(home.path())) << file.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << file.name;
  }
}

TEST(StateFiles, AreWrittenUnderAFreshNameNeverThroughWhatStandsBesideThemAndLeaveNothingBehind) {
  struct Case {
    std::string name;
    std::function<void(const norv::testing::TempDir& home, const std::string& path)> plant;
    // The error of the write, none when it is written.
    std::string error;
    std::set<std::string> left;  // the folder's names afterwards, the file's own aside
  };
  const std::vector<Case> cases{
      {"a link to another file beside it",
       [](const auto& home, const std::string& path) { fs::create_symlink(home / "victim", path + ".tmp"); },
       "",
       {".tmp"}},
      {"a pipe beside it",
       [](const auto&, const std::string& path) { ::mkfifo((path + ".tmp").c_str(), 0600); },
       "",
       {".tmp"}},
      {"a folder in its place",
       [](const auto&, const std::string& path) { fs::create_directory(path); },
       "Is a directory",
       {}},
  };
  const long descriptors = open_descriptors();
  for (const StateFile& file : state_files()) {
    for (const Case& c : cases) {
      norv::testing::TempDir home;
      fs::create_directories(home / "com.test");
      std::ofstream(home / "victim") << "victim";
      const std::string path = home / ("com.test/" + file.name);
      c.plant(home, path);
      norv::Status written;
      // (The store says once that a folder in its file's place holds no state.)
      ::testing::internal::CaptureStderr();
      const bool prompt = ends_promptly([&] { written = file.write(home.path()); }, path + ".tmp");
      ::testing::internal::GetCapturedStderr();
      ASSERT_TRUE(prompt) << file.name << ", " << c.name << ": the write waits";
      EXPECT_EQ(text_of(home / "victim"), "victim") << file.name << ", " << c.name;
      std::set<std::string> expected{file.name};
      for (const std::string& suffix : c.left) expected.insert(file.name + suffix);
      EXPECT_EQ(home.names("com.test"), expected) << file.name << ", " << c.name;
      if (!c.error.empty()) {
        EXPECT_EQ(written.ok() ? "" : written.error(), c.error) << file.name << ", " << c.name;
        continue;
      }
      ASSERT_TRUE(written) << file.name << ", " << c.name << ": " << written.error();
      struct stat info {};
      ASSERT_EQ(::lstat(path.c_str(), &info), 0);
      EXPECT_TRUE(S_ISREG(info.st_mode)) << file.name << ", " << c.name;
      EXPECT_EQ(info.st_mode & 0777, 0600u) << file.name << ", " << c.name;
      EXPECT_TRUE(file.read(home.path())) << file.name << ", " << c.name;
    }
  }
  EXPECT_EQ(open_descriptors(), descriptors);
}

TEST(WindowStateStore, SizesAndPlacesNoScreenHoldsAreNeitherRestoredNorSavedBack) {
  using nlohmann::json;
  struct Case {
    json record;
    bool size_restored, place_restored;
    // What is written back for a window not opened this time.
    json kept;
    std::vector<norv::shell::Area> monitors{{0, 0, 1920, 1080}};
  };
  const json size{{"width", 1000}, {"height", 700}};
  const json wide{{"width", 3000}, {"height", 1000}};
  const auto with_place = [](json record, double x, double y) {
    record["x"] = x;
    record["y"] = y;
    return record;
  };
  const std::vector<Case> cases{
      {with_place(size, 40, 50), true, true, with_place(size, 40, 50)},
      {with_place({{"width", 1e12}, {"height", 700}}, 40, 50), false, true, {{"x", 40}, {"y", 50}}},
      {{{"width", 1e308}, {"height", 1e308}}, false, false, json::object()},
      {{{"width", 0.4}, {"height", 700}}, false, false, json::object()},
      {{{"width", 100000}, {"height", 700}}, false, false, json::object()},
      {with_place(size, 1e308, 50), true, false, size},
      {with_place(size, -1e12, 50), true, false, size},
      {with_place(size, 40, 1e9), true, false, size},
      // More than the desktop holds now: the configured size stands, and
      // the record stays for a desktop that does.
      {wide, false, false, wide},
      {wide, true, false, wide, {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}},
  };
  for (const Case& c : cases) {
    norv::testing::TempDir home;
    fs::create_directories(home / "com.test");
    const std::string path = home / "com.test/.window-state.json";
    std::ofstream(path) << json{{"norv", c.record}, {"norv-7", c.record}}.dump();
    auto app = app_with_store(home.path());
    app->areas = c.monitors;
    FakeWindow& main = build(*app, "norv");
    const auto called = [&](const char* call) { return std::count(main.calls.begin(), main.calls.end(), call) > 0; };
    EXPECT_EQ(called("set_inner_size"), c.size_restored) << c.record;
    EXPECT_EQ(called("set_outer_position"), c.place_restored) << c.record;
    app->plugins().front()->on_exit(*app);
    EXPECT_EQ(json::parse(text_of(path))["norv-7"], c.kept) << c.record;
  }
}

TEST(WindowStateStore, WritesWhatItReadsBackHoweverManyWindowsWereOpen) {
  norv::testing::TempDir home;
  const std::string path = home / "com.test/.window-state.json";
  {
    auto app = app_with_store(home.path());
    build(*app, "norv").size = {1000, 700};
    for (int n = 1; n <= 2000; ++n) {
      FakeWindow& numbered = build(*app, "norv-" + std::to_string(n));
      numbered.size = {900, 600};
      numbered.position = {n % 1000 * 1.5, n % 700 * 1.25};
    }
    app->plugins().front()->on_exit(*app);
  }
  EXPECT_LE(fs::file_size(path), 64u * 1024);
  auto app = app_with_store(home.path());
  ::testing::internal::CaptureStderr();
  FakeWindow& main = build(*app, "norv");
  FakeWindow& first = build(*app, "norv-1");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(main.size.width, 1000);
  EXPECT_EQ(first.position.x, 1.5);
  // The main window first, then the numbered ones by their number, as many as fit.
  EXPECT_EQ(text_of(path).rfind("{\"norv\":", 0), 0u);
  const auto saved = nlohmann::json::parse(text_of(path));
  EXPECT_TRUE(saved.contains("norv-500"));
  EXPECT_FALSE(saved.contains("norv-2000"));
}
