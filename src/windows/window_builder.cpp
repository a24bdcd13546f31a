#include "windows/window_builder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include "downloads/download_helpers.h"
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

// The check's first half: a small block written to a new file of its own in
// `folder` (unnamed, or removed at once where the file system has no unnamed
// files). The open file, or why the folder took no block.
Result<int> write_data_folder_block(const std::string& folder) {
  const auto failure = [] { return Result<int>::failure(std::strerror(errno)); };
  // An unnamed file leaves nothing behind.
  int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    // A file system without unnamed files: a named one, removed at once.
    std::string name = folder + "/.write-check-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) return failure();
  // A full disk still makes a file: only data tells it.
  static constexpr char kBlock[4096] = {};
  for (std::size_t done = 0; done < sizeof kBlock;) {
    const ssize_t n = ::write(fd, kBlock + done, sizeof kBlock - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      auto failed = failure();
      ::close(fd);
      return failed;
    }
    done += static_cast<std::size_t>(n);
  }
  return Result<int>::success(fd);
}

// The second half: syncs and closes the file; why that failed, or nothing.
std::optional<std::string> sync_data_folder_block(int fd) {
  // Some file systems refuse data no sooner than at the sync.
  std::optional<std::string> error;
  if (::fsync(fd) != 0) error = std::strerror(errno);
  if (::close(fd) != 0 && !error) error = std::strerror(errno);
  return error;
}

// The check setup began, kept in the App's state store until the main
// window's first page has loaded: why the folder took no block, or the
// file that holds it, still to be synced.
struct DataFolderCheck {
  std::string folder;
  std::optional<std::string> failure;
  int fd = -1;
  DataFolderCheck() = default;
  DataFolderCheck(const DataFolderCheck&) = delete;
  DataFolderCheck& operator=(const DataFolderCheck&) = delete;
  ~DataFolderCheck() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::string> data_folder_write_failure(const std::string& folder) {
  auto written = write_data_folder_block(folder);
  if (!written) return written.error();
  return sync_data_folder_block(written.value());
}

void begin_data_folder_check(shell::App& app) {
  auto state = try_multi_window_state(app);
  if (!state || state->config.windows.empty() || state->config.windows.front().incognito) return;
  auto folder = web_view_data_dir(app, state->app_config);
  if (!folder) return;  // the main window cannot be built without it, and says why
  auto check = std::make_shared<DataFolderCheck>();
  check->folder = folder.value();
  auto written = write_data_folder_block(check->folder);
  if (written) {
    check->fd = written.value();
  } else {
    check->failure = written.error();
  }
  app.state().manage(std::move(check));
}

void tell_if_data_cannot_be_saved(shell::App& app, shell::Window& window,
                                  const std::shared_ptr<shell::AsyncRuntime>& runtime) {
  auto check = app.state().get<DataFolderCheck>();
  if (!check) return;  // none begun: a private web view
  // The sync may take a while on a busy disk: not on the event loop.
  runtime->spawn([runtime, check, label = window.label()] {
    std::optional<std::string> failure = check->failure;
    if (check->fd >= 0) failure = sync_data_folder_block(std::exchange(check->fd, -1));
    if (!failure) return;
    log_line("The web view's data folder cannot be written, so nothing will be saved: " + check->folder + ": " +
             *failure);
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
