#pragma once
// The download command: fetches an http or https address as the requesting
// page would (its cookies, its user agent, a referrer), follows at most 10
// redirects itself, and streams a 2xx body into a new file in the download
// folder, telling the user through the page's toasts.
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "downloads/download_helpers.h"
#include "shell/async_runtime.h"
#include "shell/page_bridge.h"
#include "shell/web_view.h"
#include "state/shared_state.h"
#include "util/address.h"

namespace norv::downloads {

// The argument of download_file.
struct DownloadFileParams {
  std::string url;
  std::string filename;
  std::optional<std::string> language;
  std::optional<std::string> user_agent;
  std::optional<std::string> page_url;
};

// The files the download command is writing. When the program ends with
// downloads still running, their transfers stop and their files go: no
// partial file stays behind, as none does when a transfer breaks off.
class OpenDownloads {
 public:
  // Creates the file as create_download_file does and holds it as being
  // written; refused once the program is ending.
  Result<DownloadFile> create(const std::string& target);
  // The file is whole: it stays. False when the end came first and removed it.
  bool keep(const std::string& path);
  // Removes a file the download could not finish (unless the end already did).
  void discard(const std::string& path);
  // The program ends: every file still being written is removed, and no new
  // one is made. Call once the event loop has ended.
  void end();
  bool ending() const;

 private:
  mutable std::mutex mutex_;
  bool ending_ = false;
  std::set<std::string> writing_;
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

// The whole download, on a worker thread of `runtime` (it waits on the
// network and the disk); window operations go to the event-loop thread.
// Null when the file is saved, else the error text.
shell::CommandResult download_file(shell::AsyncRuntime& runtime, const DownloadCall& call);

// The page address, kept only when it has the origin of the window's current
// http or https page.
std::optional<std::string> same_origin(const std::optional<std::string>& page_url,
                                       const std::optional<std::string>& current_url);

// The cookies as "name=value; name=value", when that is a valid header value.
std::optional<std::string> cookie_header(const std::vector<shell::Cookie>& cookies);

struct DownloadHeaders {
  std::optional<std::string> cookie;
  std::optional<std::string> user_agent;
  std::optional<std::string> referer;
};

// The request headers: the referrer is the candidate without credentials and
// fragment for the same origin, its origin and "/" for another, none from an
// https page to an http address. Values that are no valid header values are
// left out.
DownloadHeaders download_headers(const std::optional<std::string>& cookie, const std::optional<std::string>& user_agent,
                                 const std::optional<std::string>& referrer, const address::Url& target);

// "404 Not Found"; "599 <unknown status code>" for a code without a reason.
std::string status_text(long code);

}  // namespace norv::downloads
