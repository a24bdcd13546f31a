#pragma once
// The shared state that setup puts into the App's state store, for the
// handlers and commands that run after it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "config/app_config.h"
#include "config/config.h"
#include "shell/app.h"

namespace norv {

// Copies of both configurations for what is built after setup (further
// windows, the download folder), and the number of the last further window
// or popup.
struct MultiWindowState {
  AppConfig app_config;
  NorvConfig config;
  std::atomic<std::uint32_t> window_counter{0};
};

// The last file a download command finished, for the reveal command.
struct LastDownloadState {
  std::mutex mutex;
  std::optional<std::string> path;
};

// Puts both states into the store: the download state empty, the window state
// with copies of the configurations.
void manage_shared_state(shell::App& app, const AppConfig& app_config, const NorvConfig& config);

// Null when setup has not put them in.
inline std::shared_ptr<MultiWindowState> try_multi_window_state(shell::App& app) {
  return app.state().get<MultiWindowState>();
}
inline std::shared_ptr<LastDownloadState> last_download_state(shell::App& app) {
  return app.state().get<LastDownloadState>();
}

}  // namespace norv
