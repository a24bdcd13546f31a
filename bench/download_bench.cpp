// Download benchmark: one large body from the loopback test server, saved by
// the download command and by curl writing to a file, alternately in one
// run; prints the throughput of each, their ratio, and the peak memory of
// the command's process after a small and a large body (it should not grow
// with the size of the file).
//   cmake --build build --target download_bench norv_test_http_server
//   build/bench/download_bench [MiB=1024] [runs=3] [folder=/tmp]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "downloads/download_file.h"
#include "state/shared_state.h"
#include "tests/cpp/fake_shell.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The test server as its own process, so that its memory is not counted.
struct Server {
  pid_t pid = 0;
  int port = 0;
  int stdin_fd = -1;
  explicit Server(const std::string& program) {
    int in[2], out[2];
    // Close-on-exec, or the server keeps its own standard input open and
    // never sees it close.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) return;
    close(in[0]);
    close(out[1]);
    stdin_fd = in[1];
    FILE* line = fdopen(out[0], "r");
    if (std::fscanf(line, "port %d", &port) != 1) port = 0;
  }
  ~Server() {
    if (stdin_fd >= 0) close(stdin_fd);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
  }
  return 0;
}

void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Measure {
  double seconds = 0;
  long peak_kib = 0;  // the command's only: a spawned child starts with its parent's memory counted
  bool ok = false;
};

Measure with_curl(const std::string& url, const std::string& file) {
  Measure m;
  const auto start = Clock::now();
  pid_t pid;
  char* argv[] = {const_cast<char*>("curl"),       const_cast<char*>("-s"),        const_cast<char*>("-o"),
                  const_cast<char*>(file.c_str()), const_cast<char*>(url.c_str()), nullptr};
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) return m;
  int status = 0;
  waitpid(pid, &status, 0);
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

Measure with_command(const std::shared_ptr<norv::shell::AsyncRuntime>& runtime, const std::string& url,
                     const std::string& name) {
  Measure m;
  reset_peak_rss();
  norv::downloads::DownloadCall call;
  call.label = "norv";
  call.params.url = url;
  call.params.filename = name;
  call.params.language = "en";
  const auto start = Clock::now();
  std::promise<norv::shell::CommandResult> answer;
  runtime->spawn([&] {
    norv::downloads::download_file(runtime, call, [&](norv::shell::CommandResult r) { answer.set_value(r); });
  });
  const auto result = answer.get_future().get();
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  m.peak_kib = peak_rss_kib();
  m.ok = result.ok;
  if (!result.ok) std::fprintf(stderr, "download failed: %s\n", result.error.c_str());
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const long mib = argc > 1 ? std::stol(argv[1]) : 1024;
  const int runs = argc > 2 ? std::stoi(argv[2]) : 3;
  const fs::path base = argc > 3 ? argv[3] : fs::temp_directory_path();
  const fs::path folder = base / ("norv-download-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);

  Server server((fs::path(argv[0]).parent_path().parent_path() / "tests/norv_test_http_server").string());
  if (server.port == 0) {
    std::fprintf(stderr, "cannot start the test server\n");
    return 1;
  }
  const auto url = [&](long size_mib) {
    return "http://127.0.0.1:" + std::to_string(server.port) + "/file/x?size=" + std::to_string(size_mib << 20);
  };

  norv::fakes::FakeApp app(norv::shell::AppSetup{}, folder.string());
  norv::NorvConfig config;
  config.download_dir = folder.string();
  norv::manage_shared_state(app, norv::AppConfig{}, config);
  app.build_window({.label = "norv"});
  const auto runtime = std::make_shared<norv::shell::AsyncRuntime>();
  runtime->attach(app);

  // Memory: a small body first, then the large ones.
  const Measure small = with_command(runtime, url(16), "small.bin");
  if (!small.ok) return 1;
  fs::remove_all(folder);
  fs::create_directories(folder);

  double curl_total = 0, command_total = 0;
  long command_peak = 0;
  for (int run = 0; run < runs; ++run) {
    const Measure c = with_curl(url(mib), (folder / "curl.bin").string());
    fs::remove(folder / "curl.bin");
    const Measure d = with_command(runtime, url(mib), "command.bin");
    fs::remove(folder / "command.bin");
    if (!c.ok || !d.ok) {
      std::fprintf(stderr, "run %d failed (curl %d, command %d)\n", run, c.ok, d.ok);
      return 1;
    }
    std::printf("run %d: curl %.0f MiB/s, command %.0f MiB/s\n", run, mib / c.seconds, mib / d.seconds);
    curl_total += c.seconds;
    command_total += d.seconds;
    command_peak = std::max(command_peak, d.peak_kib);
  }
  std::printf("%ld MiB x %d: curl %.0f MiB/s, command %.0f MiB/s, ratio %.2f\n", mib, runs, mib * runs / curl_total,
              mib * runs / command_total, curl_total / command_total);
  std::printf("peak memory of the process: %ld KiB after 16 MiB, %ld KiB after %ld MiB\n", small.peak_kib, command_peak,
              mib);
  runtime->detach();
  fs::remove_all(folder);
  return 0;
}
