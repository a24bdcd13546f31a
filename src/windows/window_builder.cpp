#include "windows/window_builder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "downloads/download_helpers.h"
#include "shell/exit_signals.h"
#include "state/shared_state.h"
#include "util/address.h"
#include "util/locale.h"
#include "util/log.h"
#include "windows/crash_recovery.h"
#include "windows/last_url.h"
#include "windows/popups.h"
#include "windows/webview_hooks.h"
#include "windows/window_rules.h"

namespace norv::windows {
namespace {

constexpr const char* kNoWindows = "norv.json must define at least one window configuration";

bool is_remote(const shell::WebAddress& address) {
  auto url = address::parse_url(address.text);
  return url && (url.value().scheme == "http" || url.value().scheme == "https");
}

}  // namespace

namespace {

// The name of the web view's folders: the product name, or "norv".
std::string web_view_folder_name(const AppConfig& app_config) {
  return app_config.product_name.empty() ? "norv" : app_config.product_name;
}

}  // namespace

Result<std::string> web_view_data_dir(const shell::App& app, const AppConfig& app_config) {
  auto roaming = app.roaming_data_dir();
  if (!roaming) return Result<std::string>::failure("Failed to resolve config dir: " + roaming.error());
  std::string folder = roaming.value() + "/" + web_view_folder_name(app_config);
  std::error_code ec;
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return Result<std::string>::failure("Can't create dir " + folder + ": " + ec.message());
  }
  return Result<std::string>::success(folder);
}

namespace {

// How long setup waits for the check's block before the loop runs: a disk
// that answers takes it in a moment, and a folder that has not answered by
// then is told if and when it fails.
constexpr auto kBlockWait = std::chrono::seconds(2);

// The check's own folder in the data folder, after the data folder's name,
// made by the first check there and kept. The check's file is made in it,
// not beside the engine's files: a file being added locks its folder
// against every lookup until the file system answers, and one that never
// answers (a hung network mount) would hold the engine's lookups in the
// data folder for as long as it stays so, this run's and every later one's.
constexpr const char* kCheckFolder = "/write-check";

// The name of the check's file where the file system has no unnamed files,
// after the check's folder's: a template for mkostemp.
constexpr const char* kNamedBlock = "/block-XXXXXX";

// The check's first half: a small block written to a new file of its own in
// `place`, the check's folder in `folder` (unnamed, or `named`, removed at
// once, where the file system has no unnamed files). The error number, or 0
// and the open file in `fd`. Only system calls: it also runs in the check's
// own process.
int write_data_folder_block(const char* folder, const char* place, char* named, int& fd) {
  // The check's folder, made on an earlier run, may still take files where
  // the data folder's own mode now bars them.
  if (::access(folder, W_OK) != 0) return errno;
  // An unnamed file leaves nothing behind.
  fd = ::open(place, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && errno == ENOENT) {
    if (::mkdir(place, 0700) != 0 && errno != EEXIST) return errno;
    fd = ::open(place, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  }
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    fd = ::mkostemp(named, O_CLOEXEC);
    if (fd >= 0) ::unlink(named);
  }
  if (fd < 0) return errno;
  // A full disk still makes a file: only data tells it.
  static constexpr char kBlock[4096] = {};
  for (std::size_t done = 0; done < sizeof kBlock;) {
    const ssize_t n = ::write(fd, kBlock + done, sizeof kBlock - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// The second half: syncs and closes the file; the error number, or 0.
int sync_data_folder_block(int fd) {
  // Some file systems refuse data no sooner than at the sync.
  int error = ::fsync(fd) != 0 ? errno : 0;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

// Starts the check in a process of its own, which reports on `report` the
// error number of the write (0 once the block is written) and, after a
// written block, that of the sync. A file system that has stopped answering
// (a hung network mount) holds whoever asks it until it answers again, past
// any signal: a thread of the program held so would keep the program from
// ending. The child's pid, or -1 with errno.
pid_t start_check_process(const char* folder, const char* place, char* named, int report) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  // Only system calls from here: the program has other threads. The child
  // ends with the program's process group as any process does, and holds
  // none of the program's files (its listening socket, its output) while a
  // folder holds it.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
  constexpr int kReport = 3;
  if (report != kReport) ::dup2(report, kReport);
  if (const int null = ::open("/dev/null", O_RDWR); null >= 0)
    for (int fd = 0; fd < kReport; ++fd) ::dup2(null, fd);
  ::close_range(kReport + 1, ~0U, 0);
  int fd = -1;
  int error = write_data_folder_block(folder, place, named, fd);
  (void)!::write(kReport, &error, sizeof error);
  if (error == 0) {
    error = sync_data_folder_block(fd);
    (void)!::write(kReport, &error, sizeof error);
  }
  ::_exit(0);
}

// The check's process's next report: an error number, or nothing where it
// ended without one.
std::optional<int> next_report(int report) {
  int error = 0;
  auto* bytes = reinterpret_cast<char*>(&error);
  for (std::size_t got = 0; got < sizeof error;) {
    const ssize_t n = ::read(report, bytes + got, sizeof error - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return error;
}

// Waits up to kBlockWait for the check's first report, and no longer once
// the program has been asked to end. Reads nothing.
void wait_for_the_block(int report) {
  const auto deadline = std::chrono::steady_clock::now() + kBlockWait;
  while (!shell::exit_signal_held()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    pollfd ready{report, POLLIN, 0};
    // A signal cuts the wait short (poll is never restarted).
    const int n = ::poll(&ready, 1, static_cast<int>(left));
    if (n > 0 || (n < 0 && errno != EINTR)) return;
  }
}

// The check setup began, kept in the App's state store until the main
// window's first page has loaded: its process and the read end of its
// reports.
struct DataFolderCheck {
  std::string folder;
  pid_t process = -1;
  int report = -1;
  DataFolderCheck() = default;
  DataFolderCheck(const DataFolderCheck&) = delete;
  DataFolderCheck& operator=(const DataFolderCheck&) = delete;
  ~DataFolderCheck() {
    if (report >= 0) ::close(report);
  }
};

}  // namespace

std::optional<std::string> data_folder_write_failure(const std::string& folder) {
  const std::string place = folder + kCheckFolder;
  std::string named = place + kNamedBlock;
  int fd = -1;
  int error = write_data_folder_block(folder.c_str(), place.c_str(), named.data(), fd);
  if (error == 0) error = sync_data_folder_block(fd);
  if (error != 0) return std::strerror(error);
  return std::nullopt;
}

void begin_data_folder_check(shell::App& app) {
  auto state = try_multi_window_state(app);
  if (!state || state->config.windows.empty() || state->config.windows.front().incognito) return;
  const std::string cannot_check = "Cannot check that the web view's data folder takes new data: ";
  auto folder = web_view_data_dir(app, state->app_config);
  if (!folder) return log_line(cannot_check + folder.error());
  auto check = std::make_shared<DataFolderCheck>();
  check->folder = folder.value();
  // Made here: the check's process only makes system calls.
  const std::string place = check->folder + kCheckFolder;
  std::string named = place + kNamedBlock;
  const auto cannot_start = [&](int error) { log_line(cannot_check + check->folder + ": " + std::strerror(error)); };
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return cannot_start(errno);
  check->process = start_check_process(check->folder.c_str(), place.c_str(), named.data(), ends[1]);
  const int error = errno;
  ::close(ends[1]);
  check->report = ends[0];
  if (check->process < 0) return cannot_start(error);
  // The block goes in before the loop runs, and so before the page can reach
  // its storage.
  wait_for_the_block(check->report);
  app.state().manage(std::move(check));
}

void tell_if_data_cannot_be_saved(shell::App& app, shell::Window& window,
                                  const std::shared_ptr<shell::AsyncRuntime>& runtime) {
  auto check = app.state().get<DataFolderCheck>();
  if (!check) return;  // none begun: a private web view, or none could start (logged)
  // The reports may wait on a busy disk, or on a folder that does not answer
  // at all: not on the event loop.
  runtime->spawn([runtime, check, label = window.label()] {
    std::optional<int> error = next_report(check->report);
    if (error == 0) error = next_report(check->report);
    ::waitpid(check->process, nullptr, 0);
    if (!error) {
      log_line("The check that the web view's data folder takes new data ended without an answer: " + check->folder);
      return;
    }
    if (*error == 0) return;
    log_line("The web view's data folder cannot be written, so nothing will be saved: " + check->folder + ": " +
             std::strerror(*error));
    runtime->post([label](shell::App& app) {
      shell::Window* window = app.window(label);
      if (!window) return;
      downloads::show_toast(*window, texts_in_chinese()
                                         ? "无法保存进度：数据目录无法写入~"
                                         : "Progress cannot be saved: the data folder cannot be written~");
    });
  });
}

std::optional<std::string> web_view_cache_dir(const shell::App& app, const AppConfig& app_config) {
  auto cache = app.cache_dir();
  if (!cache) {
    log_line("Could not locate the cache folder: " + cache.error());
    return std::nullopt;
  }
  return cache.value() + "/" + web_view_folder_name(app_config);
}

Result<shell::WindowSpec> window_spec_for(shell::App& app, const NorvConfig& config, const AppConfig& app_config,
                                          const WindowRequest& request, std::optional<std::string>* held_back_url) {
  using R = Result<shell::WindowSpec>;
  auto data_dir = web_view_data_dir(app, app_config);
  if (!data_dir) return R::failure(data_dir.error());
  if (config.windows.empty()) return R::failure(kNoWindows);
  const WindowConfig& entry = config.windows.front();

  shell::WebAddress target = request.address;
  if (request.label == "norv" && remembers_last_url(entry)) {
    auto folder = app.app_data_dir();
    if (!folder) {
      log_line("Could not locate the last URL: " + folder.error());
    } else if (auto last = read_last_url(folder.value())) {
      target = shell::WebAddress::url(*last);
    }
  }

  shell::WindowSpec spec;
  spec.label = request.label;
  if (is_remote(target)) {
    // Held back until the download handler stands.
    if (held_back_url) *held_back_url = address::parse_url(target.text).value().serialize();
    spec.address = shell::WebAddress::url("about:blank");
  } else {
    spec.address = target;
  }
  spec.title = window_title(entry, app_config);
  spec.visible = request.visible;
  spec.user_agent = config.user_agent.windows;
  spec.resizable = entry.resizable;
  spec.maximized = entry.maximize;
  spec.inner_size = inner_size_for(entry.width, entry.height, app.primary_monitor());
  spec.always_on_top = entry.always_on_top;
  spec.incognito = entry.incognito;
  spec.fullscreen = entry.fullscreen;
  spec.min_inner_size = minimum_inner_size(entry);
  spec.page_scripts = page_scripts(entry, request.popup_features.has_value());
  spec.data_dir = data_dir.value();
  spec.cache_dir = web_view_cache_dir(app, app_config).value_or("");
  spec.theme = entry.dark_mode ? shell::Theme::Dark : shell::Theme::System;
  // The main window on the program's own pages opens on the dark intro:
  // start-up shows it 3 s after setup however far its first load has come,
  // and on a busy machine that is before the intro is parsed, when the
  // engine's white would flash before it. Every other window, and every
  // later page, is white until its page says otherwise.
  spec.dark_until_first_page = request.label == "norv" && entry.url_type == "local";
  spec.decorations = !entry.hide_window_decorations;
  spec.browser_arguments = browser_arguments(entry, config.proxy_url);
  spec.ignore_certificate_errors = entry.ignore_certificate_errors;
  spec.webgpu = entry.enable_wasm;
  spec.proxy_url = web_view_proxy(config.proxy_url);
  const bool opener_gate = request.popup_features && request.popup_features->gate;
  spec.popup_gate = opener_gate ? request.popup_features->gate : popup_gate();
  spec.on_new_window =
      handle_new_window_request(app_config, clone_norv_config(config), entry.new_window, spec.popup_gate);
  if (request.popup_features) {
    if (request.popup_features->size) spec.inner_size = *request.popup_features->size;
    spec.position = request.popup_features->position;
    spec.popup_view = request.popup_features->view;
    spec.on_title_changed = update_popup_title;
  }
  return R::success(std::move(spec));
}

Result<shell::Window*> build_webview_window(shell::App& app, const NorvConfig& config, const AppConfig& app_config,
                                            const WindowRequest& request) {
  std::optional<std::string> held_back;
  auto spec = window_spec_for(app, config, app_config, request, &held_back);
  if (!spec) return Result<shell::Window*>::failure(spec.error());
  const WindowConfig& entry = config.windows.front();
  const bool popup = request.popup_features.has_value();
  auto built = app.build_window(std::move(spec.value()));
  if (!built) return built;
  shell::Window& window = *built.value();

  Status handed = window.with_web_view([&](shell::WebViewAccess& web_view) {
    configure_password_autosave(web_view, entry.password_autosave && !entry.incognito);
  });
  if (!handed) log_line("Failed to access WebView2 for password autosave: " + handed.error());
  // The remote first address opens only once the download handler stands.
  handed = window.with_web_view(
      [&](shell::WebViewAccess& web_view) { install_download_handler(app, web_view, window, held_back); });
  if (!handed) {
    window.close();  // nobody would hold this window
    return Result<shell::Window*>::failure(handed.error());
  }
  handed =
      window.with_web_view([&](shell::WebViewAccess& web_view) { windows::watch_renderer_crash(web_view, window); });
  if (!handed) log_line("Failed to access the web view for crash recovery: " + handed.error());
  if (popup) {
    handed = window.with_web_view([&](shell::WebViewAccess& web_view) { watch_popup_close(web_view, window); });
    if (!handed) log_line("Failed to access WebView2 for its popup close: " + handed.error());
  }
  return built;
}

Result<shell::Window*> create_app_window(shell::App& app, const NorvConfig& config, const AppConfig& app_config,
                                         const std::string& label) {
  if (config.windows.empty()) return Result<shell::Window*>::failure(kNoWindows);
  const WindowConfig& entry = config.windows.front();
  if (entry.url_type != "web" && entry.url_type != "local") {
    return Result<shell::Window*>::failure("url_type must be 'web' or 'local', got '" + entry.url_type + "'");
  }
  WindowRequest request{shell::WebAddress::local(entry.url), std::nullopt, label, false};
  return build_webview_window(app, config, app_config, request);
}

}  // namespace norv::windows
