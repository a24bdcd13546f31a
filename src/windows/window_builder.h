#pragma once
// Builds every window of the program and its web view from the first window
// entry of norv.json.
#include <memory>
#include <optional>
#include <string>

#include "config/app_config.h"
#include "config/config.h"
#include "shell/app.h"
#include "shell/async_runtime.h"

namespace norv::windows {

// Window features of a page's popup request.
struct PopupFeatures {
  std::optional<shell::Size> size;
  std::optional<shell::Point> position;
  // The web view the engine made for the page's popup.
  std::shared_ptr<shell::PopupView> view;
  // The opener's gate: a popup's requests count against the window that
  // opened it, and its refusals share that window's one log line.
  shell::PopupGate gate;
};

struct WindowRequest {
  shell::WebAddress address;
  std::optional<PopupFeatures> popup_features;  // present only for popups
  std::string label;
  bool visible = false;
};

// The web view's data folder: the roaming data folder joined with the
// product name (or "norv").
Result<std::string> web_view_data_dir(const shell::App& app, const AppConfig& app_config);

// Whether the web view's data folder takes new data: when it does not (a
// read-only or a full disk, say), the page would run and keep nothing it
// saves without a word, so this says so once in the log and in the main
// window's toast. Setup begins the check once the main window's web view is
// built, before the loop runs: a process of its own writes a block to a new
// file in the check's own folder there ("write-check") and syncs it, and
// setup waits up to 2 s (less once the program is asked to end) for the
// block. The engine, opening storage whose write-ahead log a killed run
// left, folds the log into its database and frees the log's space, so a
// disk that is full at start-up may take a new file by the time the first
// page has loaded; the page reaches its storage only once the loop runs. A
// folder that does not answer at all (a hung network mount) holds the
// process, never the program, and is told if and when it fails. A worker of
// `runtime` reads the process's reports once the main window's first page
// has loaded, and the log line and toast come then. A private web view
// keeps nothing anyway.
void begin_data_folder_check(shell::App& app);
void tell_if_data_cannot_be_saved(shell::App& app, shell::Window& window,
                                  const std::shared_ptr<shell::AsyncRuntime>& runtime);

// The whole check at once: why `folder` takes no new data, or nothing when
// it does. A small block is written to a new file of its own in the
// check's folder there, whatever else the folder holds, and synced, so a
// full disk is found as a read-only one is. Blocks on the disk; leaves
// nothing behind but the check's empty folder.
std::optional<std::string> data_folder_write_failure(const std::string& folder);

// The web view's cache folder: the same name in the user's cache folder, so
// what the engine can make again stays out of the data it keeps. Nothing
// when the cache folder is unknown (logged); the engine then keeps its own.
std::optional<std::string> web_view_cache_dir(const shell::App& app, const AppConfig& app_config);

// The full WindowSpec for a request (everything but building the window).
Result<shell::WindowSpec> window_spec_for(shell::App& app, const NorvConfig& config, const AppConfig& app_config,
                                          const WindowRequest& request,
                                          std::optional<std::string>* held_back_url = nullptr);

// Builds the window, then hands its web view the hooks in their order:
// password autosave, downloads (which then opens a held-back remote first
// address), crash recovery and, for popups, the page closing its window.
// A window whose download hook cannot be handed over is closed again.
Result<shell::Window*> build_webview_window(shell::App& app, const NorvConfig& config, const AppConfig& app_config,
                                            const WindowRequest& request);

// The window `label` on the first entry's address, created hidden.
Result<shell::Window*> create_app_window(shell::App& app, const NorvConfig& config, const AppConfig& app_config,
                                         const std::string& label);

}  // namespace norv::windows
