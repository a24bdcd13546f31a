/*
 * Builds the request headers for one hop and runs it as a single libcurl GET, with Exchange's
 * callbacks deciding how it stops. on_header collects each response's status and first Location,
 * and at the blank line that ends the response's headers, headers_done skips 1xx answers, stops on
 * a redirect or a non-2xx status, or creates the body file. on_body then writes each chunk to that
 * file, and on_progress aborts the transfer when the open downloads are ending. fetch reads
 * Exchange::stop afterwards to choose the next step.
 */
#include "downloads/download_request.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "downloads/download_helpers.h"

namespace norv::downloads {
namespace {

// Passed as CURLOPT_BUFFERSIZE, the receive buffer libcurl is asked to use for the chunks on_body
// gets.
constexpr long kReceiveBuffer = 256 * 1024;

// Visible ASCII, space and tab: what a header value may hold.
bool is_header_value(std::string_view value) {
  for (unsigned char c : value) {
    // Bytes 0x80 and up pass; only C0 controls other than tab, and DEL, fail, so CR and LF can
    // never start a new header line.
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return true;
}

struct CurlList {
  // Owns the list given to CURLOPT_HTTPHEADER; it is freed when send_request returns, after
  // curl_easy_perform is done with it.
  curl_slist* list = nullptr;
  ~CurlList() { curl_slist_free_all(list); }
  void add(const std::string& header) { list = curl_slist_append(list, header.c_str()); }
};

}  // namespace

bool is_web_scheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

std::optional<std::string> same_origin(const std::optional<std::string>& page_url,
                                       const std::optional<std::string>& current_url) {
  if (!page_url || !current_url) return std::nullopt;
  auto page = address::parse_url(*page_url);
  auto current = address::parse_url(*current_url);
  if (!page || !current || !is_web_scheme(current.value().scheme)) return std::nullopt;
  if (!address::same_origin(page.value(), current.value())) return std::nullopt;
  return page_url;
}

std::optional<std::string> cookie_header(const std::vector<shell::Cookie>& cookies) {
  // No cookies means no header, rather than an empty one.
  if (cookies.empty()) return std::nullopt;
  std::string value;
  for (const auto& cookie : cookies) {
    if (!value.empty()) value += "; ";
    value += cookie.name + "=" + cookie.value;
  }
  // One unsafe byte in any name or value drops the whole header, for example a value holding LF.
  if (!is_header_value(value)) return std::nullopt;
  return value;
}

DownloadHeaders download_headers(const std::optional<std::string>& cookie, const std::optional<std::string>& user_agent,
                                 const std::optional<std::string>& referrer, const address::Url& target) {
  DownloadHeaders headers;
  headers.cookie = cookie;
  // An unsafe user agent is left out entirely.
  if (user_agent && is_header_value(*user_agent)) headers.user_agent = user_agent;
  // Only an http(s) referrer going to an http(s) target is ever considered.
  if (!referrer || !is_web_scheme(target.scheme)) return headers;
  auto parsed = address::parse_url(*referrer);
  if (!parsed || !is_web_scheme(parsed.value().scheme)) return headers;
  // Credentials and the fragment are never sent.
  const address::Url clean = parsed.value().without_credentials_and_fragment();
  std::string value;
  if (address::same_origin(clean, target)) {
    value = clean.serialize();
  } else if (clean.scheme == "https" && target.scheme == "http") {
    return headers;
  } else {
    value = clean.origin() + "/";
  }
  if (is_header_value(value)) headers.referer = std::move(value);
  return headers;
}

bool Exchange::headers_done() {
  if (status >= 100 && status < 200) {  // an interim answer; the real one follows
    // Clearing both means only the final response's own status and Location are judged.
    status = 0;
    location.reset();
    return true;
  }
  const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  // A redirect status without a Location falls through to the status stop below.
  if (redirect && location) {
    stop = Stop::Redirect;
    // Returning false makes on_header return 0, which aborts the transfer; fetch then reads
    // `stop`.
    return false;
  }
  if (status < 200 || status > 299) {
    stop = Stop::Status;
    return false;
  }
  // The file is created only here, once a 2xx status is final, so a redirected or failed response
  // never leaves one.
  auto created = open->create(target);
  if (!created) {
    stop = Stop::CreateFailed;
    error = created.error();
    return false;
  }
  file.emplace(std::move(created.value()));
  // body_started tells fetch that a later transfer error must discard this file.
  body_started = true;
  return true;
}

std::size_t Exchange::on_header(char* data, std::size_t size, std::size_t count, void* self_ptr) {
  auto& self = *static_cast<Exchange*>(self_ptr);
  const std::size_t length = size * count;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Each status line starts a new response: for "HTTP/1.1 404 Not Found" the three bytes after the
  // first space give 404, while a line with no space gives 0, which headers_done treats as a
  // failed status. Any Location from an earlier response is dropped.
  if (line.starts_with("HTTP/")) {
    const std::size_t space = line.find(' ');
    self.status =
        space == std::string_view::npos ? 0 : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
    self.location.reset();
  } else if (line.empty()) {
    // The blank line ends a response's headers; headers_done decides whether the transfer goes on.
    if (!self.headers_done()) return 0;
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos && !self.location &&
                                                       colon == 8 && strncasecmp(line.data(), "location", 8) == 0) {
    // Reached only for a response's first Location whose name is exactly "location" in any case,
    // with no space before the colon at byte 8; spaces and tabs around the value are trimmed.
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    self.location = std::string(value);
  }
  return length;
}

std::size_t Exchange::on_body(char* data, std::size_t size, std::size_t count, void* self_ptr) {
  auto& self = *static_cast<Exchange*>(self_ptr);
  const std::size_t length = size * count;
  // A body chunk arriving with no file open aborts the transfer.
  if (!self.file) return 0;
  // Each chunk is written whole before the next is read.
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped and retries
  // on EINTR; zero bytes or an error marks WriteFailed and aborts.
  while (done < length) {
    const ssize_t n = ::write(self.file->part.fd(), data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      self.stop = Stop::WriteFailed;
      self.error = n < 0 ? error_text(errno) : "no bytes written";
      return 0;
    }
    done += static_cast<std::size_t>(n);
  }
  return length;
}

int Exchange::on_progress(void* self_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A nonzero return aborts the transfer, so a download stops soon after the program starts
  // ending; CURLOPT_NOPROGRESS 0 below turns this callback on.
  return static_cast<Exchange*>(self_ptr)->open->ending() ? 1 : 0;
}

CURLcode send_request(CURL* easy, Client& client, const address::Url& hop, const DownloadHeaders& headers,
                      Exchange& exchange, std::string& error) {
  char error_buffer[CURL_ERROR_SIZE] = {0};
  // The same handle is reused across hops, so the options from the previous hop are cleared first.
  curl_easy_reset(easy);
  CurlList list;
  if (headers.cookie) list.add("Cookie: " + *headers.cookie);
  if (headers.user_agent) list.add("User-Agent: " + *headers.user_agent);
  if (headers.referer) list.add("Referer: " + *headers.referer);
  const std::string url = hop.serialize();
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_SHARE, client.share);
  // Only http and https, and no automatic redirects: fetch checks, resolves and follows each
  // Location itself.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.list);
  // Keeps libcurl from using signals, which it needs when running on threads other than the main
  // one.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Without this, the headers of a proxy's CONNECT answer would reach on_header and read as the
  // response's own status line.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  // One connection kept at a time: a redirect to another host closes the
  // last, so a download's descriptors stay within its share.
  curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Exchange::on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Exchange::on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Exchange::on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  const CURLcode code = curl_easy_perform(easy);
  // The buffer's text is more specific when libcurl filled it; otherwise the generic text for the
  // code is used.
  error = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
  // The buffer lives in this stack frame, so the handle must not keep pointing at it for the next
  // hop.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  return code;
}

}  // namespace norv::downloads
