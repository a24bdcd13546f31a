#pragma once
// The download command: fetches an http or https address as the requesting
// page would (its cookies, its user agent, a referrer), follows at most 10
// redirects itself, and streams a 2xx body into a new file in the download
// folder, telling the user through the page's toasts.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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

// A download being written: its name, reserved by an empty file, and the
// hidden part file beside it that takes the body until it is whole. Until
// then nothing that looks finished stands under the name, even when the
// program is killed.
struct PartialDownload {
  std::string path;
  DownloadFile part;
};

// The files the download command is writing. When the program ends with
// downloads still running, their transfers stop and their files go: no
// partial file stays behind, as none does when a transfer breaks off.
class OpenDownloads {
 public:
  // Reserves a free name from `target` as create_download_file does, creates
  // its part file and holds both as being written; refused once the program
  // is ending.
  Result<PartialDownload> create(const std::string& target);
  // The body is whole and its part file closed: it takes the reserved name.
  // False when the end came first and removed both; a failed rename removes
  // both and gives the system's error text.
  Result<bool> keep(const std::string& path);
  // Removes both files of a download that could not finish (unless the end
  // already did).
  void discard(const std::string& path);
  // The program ends: every file still being written is removed, and no new
  // one is made. Call once the event loop has ended.
  void end();
  bool ending() const;

 private:
  mutable std::mutex mutex_;
  bool ending_ = false;
  std::map<std::string, std::string> writing_;  // reserved name -> its part file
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
