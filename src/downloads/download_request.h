#pragma once
// One request of a download: the headers it carries, as the requesting page
// would send them, and its exchange with the server, as libcurl's callbacks
// see it.
#include <curl/curl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "downloads/http_client.h"
#include "downloads/open_downloads.h"
#include "shell/web_view.h"
#include "util/address.h"

namespace norv::downloads {

bool is_web_scheme(const std::string& scheme);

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

// One request and its response, as the curl callbacks see it.
struct Exchange {
  enum class Stop { None, Redirect, Status, CreateFailed, WriteFailed };

  std::string target;  // where the file goes
  OpenDownloads* open = nullptr;
  long status = 0;
  std::optional<std::string> location;
  Stop stop = Stop::None;
  std::string error;
  std::optional<PartialDownload> file;
  bool body_started = false;

  // At the end of a header block: decides whether the body is wanted.
  bool headers_done();

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self_ptr);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self_ptr);
  // Called by libcurl while the transfer runs, at least about once a second
  // while nothing arrives: a program that is ending stops its transfers.
  static int on_progress(void* self_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

// The scheme is http or https, the headers are set; the response is read
// into `exchange`. Gives libcurl's result and error text.
CURLcode send_request(CURL* easy, Client& client, const address::Url& hop, const DownloadHeaders& headers,
                      Exchange& exchange, std::string& error);

}  // namespace norv::downloads
