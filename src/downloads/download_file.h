#pragma once
// The download command: fetches an http or https address as the requesting
// page would (its cookies, its user agent, a referrer), follows at most 10
// redirects itself, and streams a 2xx body into a new file in the download
// folder, telling the user through the page's toasts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// What the command takes from the event-loop thread when it starts.
struct DownloadCall {
  std::string label;                       // the calling window
  std::optional<std::string> current_url;  // its current page
  std::shared_ptr<LastDownloadState> last_download;
  DownloadFileParams params;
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
