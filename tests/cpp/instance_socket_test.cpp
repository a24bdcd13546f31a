// Where the single-instance socket is kept, and the names it is made under:
// the launches of one user find one place whatever their folders are, and
// nothing of another user's is taken or followed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fake_shell.h"
#include "shell/instance_socket.h"
#include "shell/single_instance.h"
#include "temp_dir.h"

namespace {

constexpr const char* kIdentifier = "com.norv.a1b4b90";
constexpr const char* kSocketName = "/com.norv.a1b4b90.instance";
constexpr uid_t kOther = 65534;

// A user id that no account has, for a process of a user of its own.
uid_t unused_uid() {
  uid_t uid = 61000;
  while (::getpwuid(uid)) ++uid;
  return uid;
}

// Everything `fd` gives until its other end is closed.
std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// How two launches of a user went: whether each ran as the instance (or on
// its own) or ended with its code, whether the instance's socket stood at
// the place expected while it ran, and what both logged.
struct Launches {
  std::string first, second;
  bool socket_there = false;
  std::string said;
};

// Two launches in a process of their own, as `uid`, with `home` (its cache
// folder "<home>/.cache"), the temporary folder `temporary` and the runtime
// folder `runtime` (none where empty): the first starts and, while it runs,
// the second.
Launches two_launches(const std::string& home, const std::string& temporary, const std::string& socket, uid_t uid,
                      const std::string& runtime = {}) {
  int result[2], log[2];
  if (::pipe2(result, O_CLOEXEC) != 0 || ::pipe2(log, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipe: " << std::strerror(errno);
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(log[1], 2);
    if (uid != ::getuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(1);
    if (runtime.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    norv::shell::AppSetup first_setup, second_setup;
    first_setup.context.identifier = second_setup.context.identifier = kIdentifier;
    norv::fakes::FakeApp first_app(std::move(first_setup), home), second_app(std::move(second_setup), home);
    norv::shell::SingleInstanceGuard first(nullptr), second(nullptr);
    const auto outcome = [](std::optional<int> code) { return code ? "ended " + std::to_string(*code) : "runs"; };
    nlohmann::json said;
    said["first"] = outcome(first.on_start(first_app));
    struct stat there {};
    said["socket_there"] = ::lstat(socket.c_str(), &there) == 0 && S_ISSOCK(there.st_mode);
    said["second"] = outcome(second.on_start(second_app));
    first.on_exit(first_app);
    second.on_exit(second_app);
    const std::string text = said.dump();
    [[maybe_unused]] const ssize_t n = ::write(result[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(result[1]);
  ::close(log[1]);
  Launches launches;
  const auto said = nlohmann::json::parse(read_all(result[0]), nullptr, false);
  launches.said = read_all(log[0]);
  ::close(result[0]);
  ::close(log[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.is_object()) << "the launches did not run";
  if (!said.is_object()) return launches;
  launches.first = said["first"];
  launches.second = said["second"];
  launches.socket_there = said["socket_there"];
  return launches;
}

// Folders for a test's launches, whoever they run as: a home folder (of
// `home_length` characters), a temporary folder anyone can make things in,
// as the system's, and a runtime folder of `runtime_length` characters.
struct Folders {
  norv::testing::TempDir dir;
  std::string home, temporary, runtime;
  explicit Folders(std::size_t home_length = 0, std::size_t runtime_length = 0)
      : home(folder_of(home_length, 'h')), temporary(dir / "tmp"), runtime(folder_of(runtime_length, 'r')) {
    ::chmod(dir.path().c_str(), 0755);
    std::filesystem::create_directory(home);
    std::filesystem::create_directory(temporary);
    ::chmod(temporary.c_str(), 01777);
    std::filesystem::create_directory(runtime);
  }
  // The folder of `uid`'s own in the temporary folder.
  std::string own(uid_t uid) const { return temporary + "/" + kIdentifier + "-" + std::to_string(uid); }

 private:
  std::string folder_of(std::size_t length, char letter) const {
    return dir / std::string(std::max(length, dir.path().size() + 2) - dir.path().size() - 1, letter);
  }
};

}  // namespace

TEST(InstanceSocket, ALaunchFindsTheInstanceInTheFirstFolderThatCanHoldItsSocket) {
  // Each case makes its folders, says which user launches and where the socket is.
  struct Case {
    const char* what;
    bool needs_root;
    std::size_t home_length, runtime_length;
    std::function<uid_t(const Folders&)> make;
    std::function<std::string(const Folders&, uid_t)> folder;
  };
  const auto this_user = [](const Folders&) { return ::getuid(); };
  const auto runtime = [](const Folders& f, uid_t) { return f.runtime; };
  const auto cache = [](const Folders& f, uid_t) { return f.home + "/.cache"; };
  const auto own = [](const Folders& f, uid_t uid) { return f.own(uid); };
  const std::vector<Case> cases{
      {"a runtime folder", false, 0, 40, this_user, runtime},
      // The socket's name takes it past a socket address.
      {"a runtime folder of 82 characters", false, 0, 82, this_user, cache},
      {"no runtime folder", false, 0, 0, this_user, cache},
      {"a cache folder that is a file", false, 0, 0,
       [](const Folders& f) {
         std::ofstream(f.home + "/.cache") << "";
         return ::getuid();
       },
       own},
      {"a cache folder of 98 characters", false, 91, 0, this_user, own},
      {"a cache folder of another user's", true, 0, 0,
       [](const Folders& f) {
         std::filesystem::create_directory(f.home + "/.cache");
         EXPECT_EQ(::chown((f.home + "/.cache").c_str(), kOther, kOther), 0);
         return ::getuid();
       },
       own},
      // Its folder is root's, which the user may not write to.
      {"a home folder that cannot be made", true, 0, 0,
       [](const Folders& f) {
         std::filesystem::remove(f.home);
         return unused_uid();
       },
       own},
      {"a home folder that cannot be written", true, 0, 0, [](const Folders&) { return unused_uid(); }, own},
  };
  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    if (c.needs_root && ::geteuid() != 0) {
      skipped.emplace_back(c.what);
      continue;
    }
    Folders folders(c.home_length, c.runtime_length);
    const uid_t uid = c.make(folders);
    const std::string folder = c.folder(folders, uid);
    const Launches launches = two_launches(folders.home, folders.temporary, folder + kSocketName, uid,
                                           c.runtime_length ? folders.runtime : "");
    EXPECT_EQ(launches.first, "runs") << c.what;
    EXPECT_EQ(launches.second, "ended 0") << c.what << ": the second launch hands over";
    EXPECT_TRUE(launches.socket_there) << c.what << ": the socket is in " << folder;
    EXPECT_EQ(launches.said, "") << c.what;
    if (folder != folders.own(uid)) continue;
    struct stat made {};
    EXPECT_TRUE(::lstat(folder.c_str(), &made) == 0 && S_ISDIR(made.st_mode) && made.st_uid == uid &&
                (made.st_mode & 0777) == 0700)
        << c.what << ": the folder is the user's alone";
  }
  if (!skipped.empty())
    GTEST_SKIP() << "a folder or a launch of another user needs root: " << skipped.size() << " cases skipped";
}

TEST(InstanceSocket, WhatStandsAtTheFolderOfTheUsersOwnInTheTemporaryFolderIsNamedAndLeftAlone) {
  // Anyone can make things in the temporary folder: a folder taken only as a
  // real folder of the user's that no other user can write to.
  struct Case {
    const char* what;
    bool needs_root;
    std::function<void(const std::string& own, const std::string& elsewhere)> make;
    const char* named;
  };
  const std::vector<Case> cases{
      {"a symbolic link to a folder of the user's", false,
       [](const std::string& own, const std::string& elsewhere) {
         std::filesystem::create_directory_symlink(elsewhere, own);
       },
       "is a symbolic link, not a folder"},
      {"a file", false, [](const std::string& own, const std::string&) { std::ofstream(own) << "taken"; },
       "is a file, not a folder"},
      {"a folder of the user's that others can write to", false,
       [](const std::string& own, const std::string&) {
         std::filesystem::create_directory(own);
         ::chmod(own.c_str(), 0777);
       },
       "can be written by other users"},
      {"a folder of another user's", true,
       [](const std::string& own, const std::string&) {
         std::filesystem::create_directory(own);
         EXPECT_EQ(::chown(own.c_str(), kOther, kOther), 0);
       },
       "belongs to another user"},
  };
  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    if (c.needs_root && ::geteuid() != 0) {
      skipped.emplace_back(c.what);
      continue;
    }
    Folders folders;
    std::ofstream(folders.home + "/.cache") << "";  // it cannot hold the socket
    const std::string own = folders.own(::getuid()), elsewhere = folders.dir / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    c.make(own, elsewhere);
    struct stat before {};
    ::lstat(own.c_str(), &before);
    const Launches launches = two_launches(folders.home, folders.temporary, own + kSocketName, ::getuid());
    EXPECT_EQ(launches.first, "runs") << c.what;
    EXPECT_EQ(launches.second, "runs") << c.what << ": without the guard";
    const std::string line = "[Norv] Single-instance guard unavailable: " + folders.home +
                             "/.cache is a file, not a folder; " + own + " " + c.named + "\n";
    EXPECT_EQ(launches.said, line + line) << c.what;
    struct stat after {};
    EXPECT_TRUE(::lstat(own.c_str(), &after) == 0 && after.st_ino == before.st_ino && after.st_mode == before.st_mode &&
                after.st_uid == before.st_uid)
        << c.what << ": it is left as it was";
    EXPECT_EQ(folders.dir.names("elsewhere"), std::set<std::string>{}) << c.what << ": nothing is made through it";
  }
  if (!skipped.empty()) GTEST_SKIP() << "a folder of another user needs root: " << skipped.size() << " cases skipped";
}

TEST(InstanceSocket, EveryProcessMakesItsSocketUnderANameOfItsOwn) {
  // Process numbers of every length, among them two that read alike in
  // decimal and hexadecimal, on socket paths up to the longest an address holds.
  const std::vector<pid_t> pids{1, 9, 10, 99999, 123456, 0x123456, 4194304, std::numeric_limits<pid_t>::max()};
  for (std::size_t length = 20; length < 108; ++length) {
    const std::string socket = "/run/user/1000/" + std::string(length - 15, 's');
    std::set<std::string> names;
    for (const pid_t pid : pids) {
      const std::string name = norv::shell::fresh_socket_name(socket, pid);
      EXPECT_TRUE(name.size() < 108 && name.starts_with("/run/user/1000/") && name.find('/', 15) == std::string::npos &&
                  name != socket && name != socket + ".lock")
          << length << ", process " << pid << ": " << name;
      names.insert(name);
    }
    EXPECT_EQ(names.size(), pids.size()) << length << ": two processes share a name";
  }
}
