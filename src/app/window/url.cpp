/*
 * Wraps libcurl's URL parser: a UrlHandle owns one CURLU handle for a single call, parse_into
 * trims the text and loads it, and each public function then reads or clears parts before the
 * handle is freed on return.
 */
#include "app/window/url.h"

#include <curl/curl.h>

#include <memory>

namespace norv::window {
namespace {

struct UrlHandle {
  CURLU* handle = curl_url();
  ~UrlHandle() { curl_url_cleanup(handle); }
  // Nothing when the part is absent or libcurl refuses it; libcurl's copy is freed once copied.
  std::optional<std::string> get(CURLUPart part, unsigned flags = 0) const {
    char* value = nullptr;
    if (curl_url_get(handle, part, &value, flags) != CURLUE_OK || !value) return std::nullopt;
    std::string out(value);
    curl_free(value);
    return out;
  }
};

std::string_view trimmed(std::string_view text) {
  // Bytes up to 0x20 are space and control characters; the unsigned cast keeps bytes of 0x80 and
  // above, as in UTF-8, from counting.
  auto is_trim = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_trim(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trim(text.back())) text.remove_suffix(1);
  return text;
}

bool parse_into(UrlHandle& url, std::string_view text) {
  const std::string clean(trimmed(text));
  // Text without "://", such as "example.com", is refused before libcurl sees it;
  // CURLU_NON_SUPPORT_SCHEME lets schemes libcurl cannot fetch parse too.
  if (clean.find("://") == std::string::npos) return false;
  return curl_url_set(url.handle, CURLUPART_URL, clean.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK;
}

}  // namespace

std::optional<ParsedUrl> parse_url(std::string_view text) {
  UrlHandle url;
  if (!parse_into(url, text)) return std::nullopt;
  ParsedUrl parsed;
  parsed.scheme = url.get(CURLUPART_SCHEME).value_or("");
  parsed.host = url.get(CURLUPART_HOST).value_or("");
  if (auto port = url.get(CURLUPART_PORT)) parsed.port = static_cast<unsigned>(std::stoul(*port));
  parsed.text = url.get(CURLUPART_URL).value_or("");
  return parsed;
}

std::optional<std::string> without_credentials_and_fragment(std::string_view text) {
  UrlHandle url;
  if (!parse_into(url, text)) return std::nullopt;
  // Setting a part to nullptr clears it; login options are cleared with user and password.
  curl_url_set(url.handle, CURLUPART_USER, nullptr, 0);
  curl_url_set(url.handle, CURLUPART_PASSWORD, nullptr, 0);
  curl_url_set(url.handle, CURLUPART_OPTIONS, nullptr, 0);
  curl_url_set(url.handle, CURLUPART_FRAGMENT, nullptr, 0);
  return url.get(CURLUPART_URL);
}

}  // namespace norv::window
