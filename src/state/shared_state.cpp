/*
 * Seeds the App's state store with a new, empty download state and with a window state that
 * carries the given app configuration and a cloned Norv configuration.
 */
#include "state/shared_state.h"

namespace norv {

void manage_shared_state(shell::App& app, const AppConfig& app_config, const NorvConfig& config) {
  app.state().manage(std::make_shared<LastDownloadState>());
  auto windows = std::make_shared<MultiWindowState>();
  windows->app_config = app_config;
  windows->config = clone_norv_config(config);
  app.state().manage(std::move(windows));
}

}  // namespace norv
