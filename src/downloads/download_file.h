#pragma once
// The download command: fetches an http or https address as the requesting
// page would (its cookies, its user agent, a referrer), follows at most 10
// redirects itself, and streams a 2xx body into a new file in the download
// folder, telling the user through the page's toasts.
#include <memory>
#include <optional>
#include <string>

#include "downloads/open_downloads.h"
#include "shell/async_runtime.h"
#include "shell/page_bridge.h"
#include "state/shared_state.h"

namespace norv::downloads {

// The argument of download_file.
struct DownloadFileParams {
  std::string url;
  std::string filename;
  std::optional<std::string> language;
  std::optional<std::string> user_agent;
  std::optional<std::string> page_url;
};

// What the command takes from the event-loop thread when it starts.
struct DownloadCall {
  std::string label;                       // the calling window
  std::optional<std::string> current_url;  // its current page
  std::shared_ptr<LastDownloadState> last_download;
  DownloadFileParams params;
  // The program's open downloads (a call of its own has its own).
  std::shared_ptr<OpenDownloads> open_downloads = std::make_shared<OpenDownloads>();
};

// The whole download: begun on a worker thread of `runtime` (the folder and
// the address), fetched and written once it has its turn; window operations
// go to the event-loop thread. `reply` gets null when the file is saved,
// else the error text.
void download_file(std::shared_ptr<shell::AsyncRuntime> runtime, DownloadCall call, shell::Reply reply);

}  // namespace norv::downloads
