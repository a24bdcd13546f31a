// The shell with a probe, for the real-window tests only: after every
// finished page load it evaluates the script in $NORV_PROBE_SCRIPT (a file)
// in that page and prints "probe <label> <url> <result JSON>" on standard
// output; page console messages go to standard output too. The first
// finished load also prints "load_finished_s <seconds since process start>",
// and every load start and finish "load started|finished <label> <url>
// visible=<bool>". With $NORV_PROBE_ORDER set, a marker script follows each
// page script and appends [script name, the page globals that stand] to
// window.__probeOrder, in every frame it runs in. SIGUSR2 asks every window
// to close, as its close button does. $NORV_PROBE_CONFIG names a norv.json
// file that replaces the embedded one; $NORV_PROBE_DRI_DIR the folder where
// it looks for GPU devices.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/process_clock.h"
#include "config/documents.h"
#include "shell/exit_signals.h"
#include "shell/gtk/gtk_backend.h"
#include "startup/run.h"

namespace {

std::string file_text(const char* path) {
  if (!path) return {};
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string probe_script() { return file_text(std::getenv("NORV_PROBE_SCRIPT")); }

// Page globals the markers look for, in the order the page scripts set them.
constexpr const char* kMarkedGlobals =
    "['__NORV_INTERNALS__', 'norvConfig', 'norvNativeDownloads', '__NORV_NATIVE__', '__NORV_INJECT_STYLE__', "
    "'__NORV_SHELL__']";

// The App as the setup hook sees it, with a marker after every page script of
// each window built; everything else goes to the real App.
class OrderMarkingApp final : public norv::shell::App {
 public:
  explicit OrderMarkingApp(norv::shell::App& real) : real_(real) {}

  norv::Result<norv::shell::Window*> build_window(norv::shell::WindowSpec spec) override {
    std::vector<norv::shell::PageScript> marked;
    for (auto& script : spec.page_scripts) {
      const std::string name = nlohmann::json(script.name).dump();
      norv::shell::PageScript marker{"marker",
                                     "(window.__probeOrder = window.__probeOrder || []).push([" + name + ", " +
                                         kMarkedGlobals + ".filter((k) => window[k] !== undefined)]);",
                                     script.acts_in};
      marked.push_back(std::move(script));
      marked.push_back(std::move(marker));
    }
    spec.page_scripts = std::move(marked);
    return real_.build_window(std::move(spec));
  }
  const norv::shell::ShellContext& context() const override { return real_.context(); }
  std::vector<norv::shell::Window*> windows() override { return real_.windows(); }
  norv::shell::Window* window(std::string_view label) override { return real_.window(label); }
  std::optional<norv::shell::Monitor> primary_monitor() const override { return real_.primary_monitor(); }
  std::vector<norv::shell::Area> monitor_areas() const override { return real_.monitor_areas(); }
  norv::Result<std::string> roaming_data_dir() const override { return real_.roaming_data_dir(); }
  norv::Result<std::string> app_data_dir() const override { return real_.app_data_dir(); }
  norv::Result<std::string> cache_dir() const override { return real_.cache_dir(); }
  norv::Result<std::string> downloads_dir() const override { return real_.downloads_dir(); }
  norv::Result<std::string> home_dir() const override { return real_.home_dir(); }
  norv::shell::StateStore& state() override { return real_.state(); }
  std::vector<norv::shell::Plugin*> plugins() override { return real_.plugins(); }
  norv::Status open_external(const std::string& url) override { return real_.open_external(url); }
  void notify(const norv::shell::Notification& n, std::function<void(norv::Status)> done) override {
    real_.notify(n, std::move(done));
  }
  void reveal_file(const std::string& path, std::function<void(norv::Status)> done) override {
    real_.reveal_file(path, std::move(done));
  }
  norv::Result<std::string> build_tray(norv::shell::TraySpec spec) override {
    return real_.build_tray(std::move(spec));
  }
  bool remove_tray(std::string_view id) override { return real_.remove_tray(id); }
  norv::Result<norv::shell::Picture> read_picture(const std::string& path) const override {
    return real_.read_picture(path);
  }
  norv::Status register_shortcut_handler(norv::shell::ShortcutHandler handler) override {
    return real_.register_shortcut_handler(std::move(handler));
  }
  norv::Status bind_shortcut(const norv::shell::Shortcut& shortcut) override { return real_.bind_shortcut(shortcut); }
  void run_after(std::chrono::milliseconds delay, std::function<void()> fn) override {
    real_.run_after(delay, std::move(fn));
  }
  void dispatch(std::function<void()> fn) override { real_.dispatch(std::move(fn)); }
  void exit(int code) override { real_.exit(code); }
  int run(norv::shell::RunEventHook on_run_event) override { return real_.run(std::move(on_run_event)); }

 private:
  norv::shell::App& real_;
};

// Set by the setup hook; read by the signal thread.
std::atomic<norv::shell::App*> running_app{nullptr};

int close_pipe[2] = {-1, -1};

// SIGUSR2 (WebKit keeps SIGUSR1 for itself) wakes a thread of our own, which
// asks for the close on the event loop.
void close_windows_on_usr2() {
  if (::pipe2(close_pipe, O_CLOEXEC) != 0) return;
  struct sigaction action {};
  action.sa_handler = [](int) {
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(close_pipe[1], &byte, 1);
  };
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR2, &action, nullptr);
  std::thread([] {
    char byte;
    while (::read(close_pipe[0], &byte, 1) == 1) {
      if (norv::shell::App* app = running_app.load()) {
        app->dispatch([app] {
          for (norv::shell::Window* window : app->windows()) window->close();
        });
      }
    }
  }).detach();
}

}  // namespace

int main() {
  norv::shell::hold_exit_signals();
  close_windows_on_usr2();
  const std::string script = probe_script();
  auto backend = [script](norv::shell::AppSetup setup) {
    setup.console_to_stdout = true;
    auto page_load = setup.hooks.page_load;
    setup.hooks.page_load = [script, page_load](norv::shell::App& app, norv::shell::Window& window,
                                                const norv::shell::PageLoad& load) {
      // Whether the window was visible as the shell saw the load, before its own hook ran.
      std::printf("load %s %s %s visible=%s\n", load.finished ? "finished" : "started", window.label().c_str(),
                  load.url.c_str(), window.is_visible() ? "true" : "false");
      if (page_load) page_load(app, window, load);
      static bool first = true;
      if (load.finished && first) {
        first = false;
        std::printf("load_finished_s %.3f\n", norv::bench::seconds_since_process_start());
        std::fflush(stdout);
      }
      if (!load.finished || script.empty()) return;
      std::string label = window.label(), url = load.url;
      window.evaluate_script(script, [label, url](norv::Result<std::string> result) {
        std::printf("probe %s %s %s\n", label.c_str(), url.c_str(),
                    result ? result.value().c_str()
                           : ("{\"probe_error\":" + nlohmann::json(result.error()).dump() + "}").c_str());
        std::fflush(stdout);
      });
    };
    if (setup.hooks.setup) {
      setup.hooks.setup = [setup_app = setup.hooks.setup](norv::shell::App& app) {
        running_app = &app;
        if (!std::getenv("NORV_PROBE_ORDER")) return setup_app(app);
        // Setup's handlers and timers keep the App they were given: it lives as long as the real one.
        static OrderMarkingApp marking(app);
        return setup_app(marking);
      };
    }
    // $NORV_PROBE_DRI_DIR names the folder to look for GPU devices in: one
    // with a render node takes the shell's path for a machine with a GPU.
    const char* dri_dir = std::getenv("NORV_PROBE_DRI_DIR");
    return norv::shell::gtk::build_app_for_devices(std::move(setup), dri_dir ? dri_dir : "/dev/dri");
  };
  // $NORV_PROBE_CONFIG names a norv.json to start with instead of the embedded one.
  const std::string config = file_text(std::getenv("NORV_PROBE_CONFIG"));
  return norv::run_startup(
      {config.empty() ? norv::norv_json_text() : std::string_view(config), norv::app_config_text()}, backend);
}
